#pragma once

#include "FactoryPresets.h"

#include <juce_core/juce_core.h>

#include <set>
#include <string>
#include <vector>

// The factory presets as an LV2 preset bundle of their own (manifest.ttl and one file per preset),
// installed beside the plug-in's bundle, whose manifest the build writes.
namespace morvane::presets
{
struct Lv2Preset
{
    const FactoryPreset& preset;
    juce::MemoryBlock processorState; // the processor's blob, as the LV2 state holds it
};

// The symbols of the LV2 bundle's control input ports, read with lilv.
std::set<std::string> lv2ControlInputSymbols (const juce::File& lv2Bundle, const juce::String& pluginUri);

// The value an LV2 control port of this parameter takes: the ports share the parameters' 0..1 ranges.
double lv2PortValue (const ParameterValue& value);

// Writes the bundle into `directory` (created; files it holds are replaced); false when a file
// cannot be written.
bool writeLv2PresetBundle (const juce::File& directory, const juce::String& pluginUri,
                           const std::vector<Lv2Preset>& presets);

// The preset's URI, as hosts and jalv --preset name it.
juce::String lv2PresetUri (const juce::String& pluginUri, const FactoryPreset& preset);
} // namespace morvane::presets
