#pragma once

#include <array>
#include <string>

// The factory presets: the one table from which every preset file of every format is written and
// which the guide's measurements render. Values are the parameters' normalised values (0..1, in
// the parameters' steps of 0.001); the key is an index into the engine's note table (0 = C ...
// 11 = B), stored as the "mvKey" value that selects it.
namespace morvane::presets
{
struct FactoryPreset
{
    const char* name;     // as hosts list it
    const char* fileStem; // file names and URIs
    bool enable;
    double level, drive, hpf;
    int keyIndex;
    const char* purpose;
    const char* material; // what `morvane-demo material` synthesises to show it
};

extern const std::array<FactoryPreset, 7> factoryPresets;

// The "mvKey" value that selects the preset's key, as the plug-in's own key clicks set it.
double keyValue (const FactoryPreset& preset);

// The key as a producer reads it: note name and octave (B0 ... A#1) and its fundamental in Hz.
std::string keyName (int keyIndex);
double keyFrequency (int keyIndex);

// The preset's five values by parameter ID, in the plug-in's parameter order.
struct ParameterValue
{
    const char* id;   // as the LV2 port symbols and the saved state name it
    const char* name; // as a VST3 host lists it
    double value;
};
std::array<ParameterValue, 5> parameterValues (const FactoryPreset& preset);
} // namespace morvane::presets
