#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <stdexcept>

namespace morvane::host
{
// Every user-facing failure: a one-line message and a non-zero exit.
struct UsageError : std::runtime_error
{
    explicit UsageError (const juce::String& message) : std::runtime_error (message.toStdString()) {}
};

// Owns the plug-in instance and everything it needs (message manager, format) for its lifetime.
class LoadedPlugin
{
public:
    LoadedPlugin (const juce::String& bundlePath, double sampleRate, int blockSize);
    ~LoadedPlugin();

    juce::AudioPluginInstance& instance() { return *plugin; }
    const juce::PluginDescription& description() const { return desc; }

private:
    juce::VST3PluginFormat format;
    juce::PluginDescription desc;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

// Parameters are addressed by display name or by the host-side parameter ID.
juce::AudioProcessorParameter& findParameter (juce::AudioPluginInstance& plugin, const juce::String& nameOrId);

// Applies "NAME=VALUE" assignments of normalised values, as a host's automation would.
void applySettings (juce::AudioPluginInstance& plugin, const juce::StringArray& assignments);

juce::File bundleFile (const juce::String& path);

// The plug-in's own editor in a window of its own at the top left of the screen, its view asked for
// `scale` as a host on a high-density screen asks (IPlugViewContentScaleSupport).
std::unique_ptr<juce::AudioProcessorEditor> openEditorWindow (juce::AudioPluginInstance& plugin, float scale);

// The raw VST3 factory of the bundle's binary, printed class by class.
void printFactory (const juce::File& bundle);

int runInfo (const juce::StringArray& args);
int runRender (const juce::StringArray& args);
int runState (const juce::StringArray& args);
int runSnapshot (const juce::StringArray& args);
int runIdle (const juce::StringArray& args);
} // namespace morvane::host
