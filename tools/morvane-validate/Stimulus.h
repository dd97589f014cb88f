#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace morvane::validate
{
// What a host might feed the plug-in: program material and the garbage that reaches real
// plug-ins (runs of subnormals, NaN and infinity bursts), driven by one random generator so that
// a seed replays the exact same input.
class Stimulus
{
public:
    enum class Kind
    {
        noise,
        dc,
        silence,
        subnormal,
        lowTone
    };

    explicit Stimulus (juce::Random& random);

    // Fills every channel of the block, now and then switching to another kind of signal.
    void fill (juce::AudioBuffer<float>& block, double sampleRate);
    void use (Kind newKind);

    // Overwrites a short run of one channel with NaN, +Inf or -Inf. Returns false when the block
    // is empty and nothing was injected.
    bool injectNonFinite (juce::AudioBuffer<float>& block);

    // Note-ons (velocity 0 among them), note-offs and other channel messages at random positions.
    juce::MidiBuffer randomMidi (int numSamples);

private:
    float nextSample (int channel);

    juce::Random& random;
    Kind kind = Kind::lowTone;
    float dcLevel = 0.5f;
    double toneHz = 45.0;
    float toneAmplitude = 0.5f;
    double phase = 0.0;
};
} // namespace morvane::validate
