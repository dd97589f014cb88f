#pragma once

#include "Parameters.h"
#include "Tally.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <vector>

namespace morvane::validate
{
struct SetupError : std::runtime_error
{
    explicit SetupError (const juce::String& message) : std::runtime_error (message.toStdString()) {}
};

// The plug-in's own parameters as the host sees them, looked up once per instance by the names
// the parameter table gives them.
struct Controls
{
    explicit Controls (juce::AudioPluginInstance& plugin);

    // In the table's order.
    std::array<juce::AudioProcessorParameter*, Parameters::count> parameters;
    juce::AudioProcessorParameter& enable;
    juce::AudioProcessorParameter& level;
    juce::AudioProcessorParameter& drive;

    bool isEnabled() const { return enable.getValue() >= 0.5f; }
    std::vector<juce::AudioProcessorParameter*> continuous() const;
    // Key is left out: notes change it on the audio thread, and the framework's VST3 host passes
    // such changes to the plug-in's edit controller but not to its own view of the parameter.
    std::vector<juce::AudioProcessorParameter*> setByHostOnly() const;
};

// Loads the bundle's description once and creates instances from it, as a host does.
class Rig
{
public:
    explicit Rig (const juce::File& bundle);

    std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate, int blockSize, Tally& tally);

private:
    juce::VST3PluginFormat format;
    juce::PluginDescription description;
};

// Releases the instance, asks for the layout (same set in and out) and prepares it. Returns
// whether the instance took the layout.
bool prepareWithLayout (juce::AudioPluginInstance& plugin, const juce::AudioChannelSet& layout, double sampleRate,
                        int maxBlockSize);

juce::String layoutName (const juce::AudioChannelSet& layout);
} // namespace morvane::validate
