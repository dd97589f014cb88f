#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

// Material to hear and measure the plug-in on, synthesised the same on every machine: 48 kHz
// stereo at 120 bpm.
namespace morvane::demo
{
constexpr double materialRate = 48000.0;
constexpr double materialTempo = 120.0;
// Four bars of four beats.
constexpr double materialSeconds = 4 * 4 * 60.0 / materialTempo;

enum class Material
{
    groove,       // kick drum and a bass line in E: the demo's input
    kick,         // the groove's kick alone
    eightOhEight, // a long, gliding 808 in F
    bassGuitar,   // a picked bass line in A with its harmonics
    mix           // the groove with snare, hats and a chord in E minor
};

// Nothing for a name that is none of "groove", "kick", "808", "bass" or "mix".
std::optional<Material> materialNamed (const juce::String& name);

juce::AudioBuffer<float> synthesise (Material material, double seconds);
} // namespace morvane::demo
