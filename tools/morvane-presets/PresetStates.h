#pragma once

#include "FactoryPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Preset states taken from the plug-in itself: an instance of the VST3 bundle, set as a host's
// automation would set it, writes them, so no preset can hold bytes the plug-in would not write.
namespace morvane::presets
{
struct WrittenPreset
{
    juce::MemoryBlock presetFile;     // the .vstpreset file, by the SDK's preset-file writer
    juce::MemoryBlock processorState; // the processor's blob inside its component state (the LV2 state)
};

class PresetStates
{
public:
    explicit PresetStates (const juce::File& vst3Bundle);

    // Throws std::runtime_error when the plug-in will not start or returns no state.
    WrittenPreset write (const FactoryPreset& preset);

    // Empty when `file` loads into a fresh instance as exactly the preset's values and its 'Comp'
    // chunk is the component state an instance set to them writes; otherwise what differs.
    juce::String check (const FactoryPreset& preset, const juce::File& file);

private:
    std::unique_ptr<juce::AudioPluginInstance> freshInstance();

    juce::VST3PluginFormat format;
    juce::PluginDescription description;
};

// The plug-in's LV2 URI, which the build hands the shared code.
juce::String lv2PluginUri();

// The dry signal's high-pass corner the preset's HPF value gives.
double hpfCutoffHz (const FactoryPreset& preset);
} // namespace morvane::presets
