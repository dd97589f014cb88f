#include "DemoMaterial.h"

#include <array>
#include <cmath>

namespace morvane::demo
{
namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;
constexpr double beatSeconds = 60.0 / materialTempo;

// E1 root with a simple walk, one note per beat.
constexpr double grooveBassLine[] = { 41.20, 41.20, 49.00, 55.00, 41.20, 41.20, 61.74, 55.00 };

double kick (double t)
{
    if (t < 0.0 || t > 0.4)
        return 0.0;
    // The pitch falls from 170 Hz to 50 Hz: the integral of that sweep gives the phase.
    const double phase = twoPi * (50.0 * t + 120.0 / 30.0 * (1.0 - std::exp (-t * 30.0)));
    return 0.9 * std::exp (-t * 9.0) * std::sin (phase);
}

double grooveBass (double t)
{
    const int beat = (int) (t / beatSeconds);
    const double inBeat = t - beat * beatSeconds;
    const double f = grooveBassLine[(size_t) beat % std::size (grooveBassLine)] * 2.0; // played an octave up
    const double envelope = std::min (1.0, inBeat * 200.0) * std::exp (-inBeat * 2.5);
    return 0.3 * envelope * (std::sin (twoPi * f * t) + 0.3 * std::sin (twoPi * 2.0 * f * t));
}

// An 808 in F1 (43.65 Hz) on the one and the "and" of three, each hit choking the one before:
// a glide down from an octave up, then a long decay, lightly saturated.
double eightOhEight (double t)
{
    constexpr double barSeconds = 4 * beatSeconds;
    constexpr double hits[] = { 0.0, 2.5 * beatSeconds };
    const double inBar = std::fmod (t, barSeconds);
    double since = inBar - hits[0];
    for (const double hit : hits)
        if (inBar >= hit)
            since = inBar - hit;
    constexpr double f = 43.65;
    const double phase = twoPi * (f * since + f / 25.0 * (1.0 - std::exp (-since * 25.0)));
    const double envelope = std::min (1.0, since * 500.0) * std::exp (-since * 1.4);
    return 0.8 * std::tanh (1.5 * envelope * std::sin (phase));
}

// A picked bass line in A, one note per beat: eight harmonics, the higher ones dying sooner.
double bassGuitar (double t)
{
    constexpr double line[] = { 55.00, 55.00, 82.41, 73.42, 55.00, 65.41, 49.00, 41.20 };
    const int beat = (int) (t / beatSeconds);
    const double inBeat = t - beat * beatSeconds;
    const double f = line[(size_t) beat % std::size (line)];
    double sum = 0.0;
    for (int n = 1; n <= 8; ++n)
        sum += std::sin (twoPi * n * f * t) / n * std::exp (-inBeat * (1.5 + 1.2 * n));
    const double release = inBeat > beatSeconds - 0.02 ? (beatSeconds - inBeat) / 0.02 : 1.0;
    return 0.35 * std::min (1.0, inBeat * 400.0) * release * sum;
}

// The groove with a snare on two and four, closed hats on the eighths and a quiet E minor chord.
struct MixExtras
{
    juce::Random noise { 21 };
    double hatHistory = 0.0;

    double operator() (double t)
    {
        const double white = noise.nextDouble() * 2.0 - 1.0;
        const double inBeat = std::fmod (t, beatSeconds);
        const int beat = (int) (t / beatSeconds);
        const double snare =
            beat % 2 == 1 ? std::exp (-inBeat * 25.0) * (0.25 * white + 0.2 * std::sin (twoPi * 185.0 * inBeat)) : 0.0;
        // A first difference takes the lows out of the hats' noise.
        const double hatNoise = white - hatHistory;
        hatHistory = white;
        const double inEighth = std::fmod (t, beatSeconds / 2.0);
        const double hats = 0.06 * std::exp (-inEighth * 60.0) * hatNoise;
        constexpr double chord[] = { 164.81, 196.00, 246.94 };
        double pad = 0.0;
        for (const double f : chord)
            pad += std::sin (twoPi * f * t) + 0.3 * std::sin (twoPi * 2.0 * f * t);
        return snare + hats + 0.03 * pad;
    }
};
} // namespace

std::optional<Material> materialNamed (const juce::String& name)
{
    const std::pair<const char*, Material> names[] = { { "groove", Material::groove },
                                                       { "kick", Material::kick },
                                                       { "808", Material::eightOhEight },
                                                       { "bass", Material::bassGuitar },
                                                       { "mix", Material::mix } };
    for (const auto& [text, material] : names)
        if (name == text)
            return material;
    return std::nullopt;
}

juce::AudioBuffer<float> synthesise (Material material, double seconds)
{
    const int numSamples = (int) (seconds * materialRate);
    juce::AudioBuffer<float> audio (2, numSamples);
    MixExtras extras;
    for (int i = 0; i < numSamples; ++i)
    {
        const double t = i / materialRate;
        const double k = kick (std::fmod (t, beatSeconds));
        double centre = 0.0, bass = 0.0;
        switch (material)
        {
        case Material::groove:
            centre = k;
            bass = grooveBass (t);
            break;
        case Material::kick:
            centre = k;
            break;
        case Material::eightOhEight:
            centre = eightOhEight (t);
            break;
        case Material::bassGuitar:
            centre = bassGuitar (t);
            break;
        case Material::mix:
            centre = 0.8 * k + extras (t);
            bass = 0.8 * grooveBass (t);
            break;
        }
        // The bass sits a little left of centre, as in the demo groove.
        audio.setSample (0, i, (float) (centre + bass));
        audio.setSample (1, i, (float) (centre + 0.9 * bass));
    }
    return audio;
}
} // namespace morvane::demo
