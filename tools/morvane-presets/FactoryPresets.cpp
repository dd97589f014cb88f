#include "FactoryPresets.h"

#include "DSP.h"
#include "ParameterIds.h"
#include "PluginProcessor.h"
#include "WindowLayout.h"

#include <cmath>

namespace morvane::presets
{
// Each was set by ear and by the level below 100 Hz on the material named (`./run guide` renders
// it and measures); the keys are the materials' keys.
const std::array<FactoryPreset, 7> factoryPresets { {
    { "Kick Deepener", "kick-deepener", true, 0.55, 0.10, 0.20, 4,
      "A round, tuned sub under a short kick: more weight without a longer kick.", "kick" },
    { "808 Tail", "808-tail", true, 0.65, 0.25, 0.00, 5,
      "Lengthens and thickens the tail of an 808 in F, following its decay.", "808" },
    { "Bass Guitar Floor", "bass-guitar-floor", true, 0.45, 0.05, 0.10, 9,
      "A clean floor an octave under a picked bass line in A, for small speakers to imply.", "bass" },
    { "Mix Lift", "mix-lift", true, 0.35, 0.00, 0.00, 4,
      "A subtle lift of the lowest octave of a full mix in E, the mix otherwise untouched.", "mix" },
    { "Club Weight", "club-weight", true, 0.70, 0.50, 0.30, 4,
      "Driven, dense sub for club systems: the dry lows below 37 Hz make room for it.", "groove" },
    { "Sub Swap", "sub-swap", true, 0.60, 0.00, 1.00, 4,
      "Replaces the dry signal's lows below 100 Hz with a clean sine in the key.", "groove" },
    { "Gritty Sub", "gritty-sub", true, 0.50, 0.85, 0.00, 9,
      "Heavy saturation: harmonics that let the sub speak on headphones and laptops.", "bass" },
} };

double keyValue (const FactoryPreset& preset)
{
    return static_cast<double> (MorvaneAudioProcessor::keyValueForIndex (preset.keyIndex));
}

std::string keyName (int keyIndex)
{
    // The note table's last key is the B below C: octave 0; the others sit in octave 1.
    const int octave = keyIndex == CDSP::numKeys - 1 ? 0 : 1;
    return std::string (WindowLayout::keys[static_cast<size_t> (keyIndex)].name) + std::to_string (octave);
}

double keyFrequency (int keyIndex)
{
    return CDSP::fundamentalForKey (keyIndex);
}

std::array<ParameterValue, 5> parameterValues (const FactoryPreset& preset)
{
    return { { { ParameterIds::enable, "Enable", preset.enable ? 1.0 : 0.0 },
               { ParameterIds::level, "Level", preset.level },
               { ParameterIds::drive, "Drive", preset.drive },
               { ParameterIds::hpf, "HPF", preset.hpf },
               { ParameterIds::key, "Key", keyValue (preset) } } };
}
} // namespace morvane::presets
