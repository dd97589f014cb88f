#include "FactoryPresets.h"

#include "DSP.h"
#include "PluginProcessor.h"

#include <cmath>

namespace morvane::presets
{
namespace
{
// The Key column's value for a key of the note table.
constexpr double key (std::size_t keyIndex)
{
    return static_cast<double> (Parameters::scaleValue (Parameters::all[Parameters::key], keyIndex));
}
} // namespace

// Each was set by ear and by the level below 100 Hz on the material named (`./run guide` renders
// it and measures); the keys are the materials' keys. A row per preset, its values in the
// parameter table's order.
// clang-format off
const std::array<FactoryPreset, 7> factoryPresets { {
    { "Kick Deepener", "kick-deepener", { 1, 0.55, 0.10, 0.20, key (4) },
      "A round, tuned sub under a short kick: more weight without a longer kick.", "kick" },
    { "808 Tail", "808-tail", { 1, 0.65, 0.25, 0.00, key (5) },
      "Lengthens and thickens the tail of an 808 in F, following its decay.", "808" },
    { "Bass Guitar Floor", "bass-guitar-floor", { 1, 0.45, 0.05, 0.10, key (9) },
      "A clean floor an octave under a picked bass line in A, for small speakers to imply.", "bass" },
    { "Mix Lift", "mix-lift", { 1, 0.35, 0.00, 0.00, key (4) },
      "A subtle lift of the lowest octave of a full mix in E, the mix otherwise untouched.", "mix" },
    { "Club Weight", "club-weight", { 1, 0.70, 0.50, 0.30, key (4) },
      "Driven, dense sub for club systems: the dry lows below 37 Hz make room for it.", "groove" },
    { "Sub Swap", "sub-swap", { 1, 0.60, 0.00, 1.00, key (4) },
      "Replaces the dry signal's lows below 100 Hz with a clean sine in the key.", "groove" },
    { "Gritty Sub", "gritty-sub", { 1, 0.50, 0.85, 0.00, key (9) },
      "Heavy saturation: harmonics that let the sub speak on headphones and laptops.", "bass" },
} };
// clang-format on

int keyIndex (const FactoryPreset& preset)
{
    return MorvaneAudioProcessor::keyIndexForValue (static_cast<float> (preset.values[Parameters::key]));
}

std::string keyName (int keyIndex)
{
    // The note table's last key is the B below C: octave 0; the others sit in octave 1.
    const int octave = keyIndex == CDSP::numKeys - 1 ? 0 : 1;
    return std::string (Parameters::all[Parameters::key].scaleLabels[static_cast<size_t> (keyIndex)])
         + std::to_string (octave);
}

double keyFrequency (int keyIndex)
{
    return CDSP::fundamentalForKey (keyIndex);
}

std::array<ParameterValue, Parameters::count> parameterValues (const FactoryPreset& preset)
{
    std::array<ParameterValue, Parameters::count> values {};
    for (size_t i = 0; i < Parameters::count; ++i)
        values[i] = { Parameters::all[i].id, Parameters::all[i].name, preset.values[i] };
    return values;
}
} // namespace morvane::presets
