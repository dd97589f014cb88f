/*
 * Generates test audio and MIDI from one shared random generator. fill now and then picks one of
 * five signal kinds through use, which also redraws the DC level, tone frequency and amplitude.
 * nextSample produces each sample from the current kind, and the tone phase carries over between
 * blocks. injectNonFinite and randomMidi draw from the same generator, so their call order fixes
 * what a seed replays.
 */
#include "Stimulus.h"

#include <cmath>
#include <limits>

namespace morvane::validate
{
namespace
{
// Must equal the number of Kind values, because fill casts nextInt(numKinds) straight to Kind.
constexpr int numKinds = 5;
constexpr float switchKindProbability = 0.1f;
constexpr double lowestToneHz = 25.0;
// Tones fall between 25 Hz and just under 95 Hz.
constexpr double toneSpanHz = 70.0;
constexpr int maxBurstLength = 64;
constexpr int maxMidiEvents = 6;
// Subnormal floats lie below 2^-126; scaled by 2^-130 every value of [-1, 1) lands there.
constexpr int subnormalExponent = -130;

float signedUnit (juce::Random& random)
{
    return random.nextFloat() * 2.0f - 1.0f;
}

// Case 0 gives a note-on with velocity 0; case 6 gives a note-on with velocity 1 to 127.
juce::MidiMessage randomMessage (juce::Random& random)
{
    const int channel = 1 + random.nextInt (16);
    const int number = random.nextInt (128);
    switch (random.nextInt (7))
    {
    case 0:
        return juce::MidiMessage::noteOn (channel, number, (juce::uint8) 0);
    case 1:
        return juce::MidiMessage::noteOff (channel, number, (juce::uint8) random.nextInt (128));
    case 2:
        return juce::MidiMessage::controllerEvent (channel, number, random.nextInt (128));
    case 3:
        return juce::MidiMessage::pitchWheel (channel, random.nextInt (16384));
    case 4:
        return juce::MidiMessage::programChange (channel, number);
    case 5:
        return juce::MidiMessage::channelPressureChange (channel, number);
    default:
        return juce::MidiMessage::noteOn (channel, number, (juce::uint8) (1 + random.nextInt (127)));
    }
}
} // namespace

Stimulus::Stimulus (juce::Random& r) : random (r) {}

void Stimulus::use (Kind newKind)
{
    kind = newKind;
    dcLevel = signedUnit (random);
    toneHz = lowestToneHz + toneSpanHz * random.nextDouble();
    // Amplitude lies in [0.05, 1).
    toneAmplitude = 0.05f + 0.95f * random.nextFloat();
}

void Stimulus::fill (juce::AudioBuffer<float>& block, double sampleRate)
{
    if (random.nextFloat() < switchKindProbability)
        use (static_cast<Kind> (random.nextInt (numKinds)));

    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            block.setSample (channel, i, nextSample (channel));
        // Phase advances once per sample frame rather than per channel, and is wrapped to [0, 1);
        // channels differ by a one-radian offset inside nextSample.
        phase += toneHz / sampleRate;
        phase -= std::floor (phase);
    }
}

float Stimulus::nextSample (int channel)
{
    switch (kind)
    {
    case Kind::noise:
        // About one sample in 64 is a full-scale +1 or -1; the rest are uniform in [-1, 1).
        return random.nextInt (64) == 0 ? (random.nextBool() ? 1.0f : -1.0f) : signedUnit (random);
    case Kind::dc:
        return dcLevel;
    case Kind::silence:
        return 0.0f;
    case Kind::subnormal:
        return std::ldexp (signedUnit (random), subnormalExponent);
    case Kind::lowTone:
    default:
        return toneAmplitude * (float) std::sin (juce::MathConstants<double>::twoPi * phase + channel);
    }
}

bool Stimulus::injectNonFinite (juce::AudioBuffer<float>& block)
{
    const int numSamples = block.getNumSamples();
    if (numSamples == 0)
        return false;

    constexpr float inf = std::numeric_limits<float>::infinity();
    const float values[] = { std::numeric_limits<float>::quiet_NaN(), inf, -inf };
    const float value = values[random.nextInt (3)];
    const int channel = random.nextInt (block.getNumChannels());
    const int start = random.nextInt (numSamples);
    // The run is 1 to 64 samples long, cut at the end of the block.
    const int end = juce::jmin (numSamples, start + 1 + random.nextInt (maxBurstLength));
    for (int i = start; i < end; ++i)
        block.setSample (channel, i, value);
    return true;
}

juce::MidiBuffer Stimulus::randomMidi (int numSamples)
{
    juce::MidiBuffer midi;
    if (numSamples == 0)
        return midi;

    // Adds 0 to 6 events, each at a position below numSamples, which is why an empty block returns
    // none.
    const int count = random.nextInt (maxMidiEvents + 1);
    for (int i = 0; i < count; ++i)
        midi.addEvent (randomMessage (random), random.nextInt (numSamples));
    return midi;
}
} // namespace morvane::validate
