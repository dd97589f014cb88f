#pragma once

#include "Parameters.h"

#include <array>
#include <string>

// The factory presets: the one table from which every preset file of every format is written and
// which the guide's measurements render. Each row has a column per parameter, in the parameter
// table's order: plain values in the parameters' steps, the key as the value of its scale point
// (the engine's note table: 0 = C ... 11 = B), as the plug-in's own key clicks set it.
namespace morvane::presets
{
struct FactoryPreset
{
    const char* name;     // as hosts list it
    const char* fileStem; // file names and URIs
    std::array<double, Parameters::count> values;
    const char* purpose;
    const char* material; // what `morvane-demo material` synthesises to show it
};

extern const std::array<FactoryPreset, 7> factoryPresets;

// The preset's key: an index into the engine's note table.
int keyIndex (const FactoryPreset& preset);

// The key as a producer reads it: note name and octave (B0 ... A#1) and its fundamental in Hz.
std::string keyName (int keyIndex);
double keyFrequency (int keyIndex);

// The preset's values by parameter, in the plug-in's parameter order.
struct ParameterValue
{
    const char* id;   // as the LV2 port symbols and the saved state name it
    const char* name; // as a VST3 host lists it
    double value;
};
std::array<ParameterValue, Parameters::count> parameterValues (const FactoryPreset& preset);
} // namespace morvane::presets
