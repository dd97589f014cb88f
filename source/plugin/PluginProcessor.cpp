#include "PluginProcessor.h"

#include "NumberText.h"
#include "PluginEditor.h"
#include "SavedState.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Room for blocks before a host's first prepareToPlay says how large they will be.
constexpr int defaultBlockSize = 512;
constexpr double outputCutoffMinHz = 10.0;
constexpr double outputCutoffSpanHz = 90.0;
constexpr int highestKeyIndex = CDSP::numKeys - 1;

// The framework's newer float comparison: equal within the smallest normal float, or within one
// float epsilon relative to the larger magnitude; non-finite values only equal themselves.
bool approximatelyEqual (float a, float b) noexcept
{
    if (! (std::isfinite (a) && std::isfinite (b)))
        return a == b;

    const float difference = std::abs (a - b);
    return difference <= std::numeric_limits<float>::min()
        || difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
}

thread_local MorvaneAudioProcessor* lastCreated = nullptr;

// A host can write not-a-number into any parameter, and an infinity into the switch, which the
// framework stores as it comes: the saved state would then say "nan" and a reload would not give
// back what was heard. Such a write is undone as it lands (with the atomic stores the framework
// uses, so on the audio thread too): not-a-number leaves the last finite value, an infinity on the
// switch counts as the nearer end, as the continuous parameters' range already clamps it.
class FiniteFloatParameter final : public juce::AudioParameterFloat
{
public:
    FiniteFloatParameter (const juce::String& id, const juce::String& displayName,
                          juce::NormalisableRange<float> valueRange, float defaultValue,
                          const juce::AudioParameterFloatAttributes& attributes)
        : AudioParameterFloat (juce::ParameterID (id), displayName, valueRange, defaultValue, attributes),
          lastFinite (get())
    {
    }

private:
    void valueChanged (float newValue) override
    {
        if (std::isfinite (newValue))
            lastFinite.store (newValue, std::memory_order_relaxed);
        else
            static_cast<juce::AudioProcessorParameter&> (*this).setValue (
                convertTo0to1 (lastFinite.load (std::memory_order_relaxed)));
    }

    std::atomic<float> lastFinite;
};

class FiniteBoolParameter final : public juce::AudioParameterBool
{
public:
    FiniteBoolParameter (const juce::String& id, const juce::String& displayName, bool defaultValue)
        : AudioParameterBool (juce::ParameterID (id), displayName, defaultValue),
          lastFinite (defaultValue ? 1.0f : 0.0f)
    {
    }

private:
    void valueChanged (bool) override
    {
        auto& parameter = static_cast<juce::AudioProcessorParameter&> (*this);
        const float stored = parameter.getValue();
        if (std::isfinite (stored))
            lastFinite.store (stored, std::memory_order_relaxed);
        else
            parameter.setValue (std::isnan (stored) ? lastFinite.load (std::memory_order_relaxed)
                                                    : (stored > 0.0f ? 1.0f : 0.0f));
    }

    std::atomic<float> lastFinite;
};

// The switch's stored value as the host wrote it (its own getValue is private to the framework).
float storedValue (const juce::AudioProcessorParameter& parameter) noexcept
{
    return parameter.getValue();
}

bool isNoteOnWithVelocity (const juce::MidiMessageMetadata& event) noexcept
{
    return event.numBytes >= 3 && (event.data[0] & 0xf0) == 0x90 && event.data[2] != 0;
}

// The engine's resonant low-pass needs rates well above its 576 Hz corner; below that (and for
// nonsense rates) its feedback divides by zero or turns negative.
bool isUsableSampleRate (double sampleRate) noexcept
{
    return std::isfinite (sampleRate) && sampleRate > CDSP::lowPassCornerRate;
}
} // namespace

// The members the rest of the plug-in names the parameters by are bound to the table's entries;
// their kinds decide which framework class each one is.
static_assert (Parameters::all[Parameters::enable].kind == Parameters::Kind::onOff);
static_assert (Parameters::all[Parameters::level].kind == Parameters::Kind::continuous);
static_assert (Parameters::all[Parameters::drive].kind == Parameters::Kind::continuous);
static_assert (Parameters::all[Parameters::hpf].kind == Parameters::Kind::continuous);
static_assert (Parameters::all[Parameters::key].kind == Parameters::Kind::continuous);
static_assert (Parameters::all[Parameters::key].scaleLabelCount == CDSP::numKeys);

MorvaneAudioProcessor::MorvaneAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      engine (std::make_unique<CDSP>())
{
    for (const auto& parameter : Parameters::all)
        addParameter (makeParameter (parameter));
    enableParam = static_cast<juce::AudioParameterBool*> (&parameter (Parameters::enable));
    levelParam = static_cast<juce::AudioParameterFloat*> (&parameter (Parameters::level));
    driveParam = static_cast<juce::AudioParameterFloat*> (&parameter (Parameters::drive));
    hpfParam = static_cast<juce::AudioParameterFloat*> (&parameter (Parameters::hpf));
    keyParam = static_cast<juce::AudioParameterFloat*> (&parameter (Parameters::key));
    for (size_t i = 0; i < Parameters::count; ++i)
        readings[i] = FiniteReading (plainValue (static_cast<Parameters::Index> (i)));
    prepareEngine (defaultBlockSize);
    lastCreated = this;
}

MorvaneAudioProcessor::~MorvaneAudioProcessor()
{
    if (lastCreated == this)
        lastCreated = nullptr;
}

MorvaneAudioProcessor* MorvaneAudioProcessor::lastCreatedOnThisThread() noexcept
{
    return lastCreated;
}

juce::RangedAudioParameter* MorvaneAudioProcessor::makeParameter (const Parameters::Parameter& declared)
{
    if (declared.kind == Parameters::Kind::onOff)
        return new FiniteBoolParameter (declared.id, declared.name, declared.defaultValue >= 0.5f);

    // Values snap to their step but read with two decimals, as the framework writes a 0.01 step,
    // in the C locale's form whatever locale the host runs in.
    const auto attributes = juce::AudioParameterFloatAttributes().withStringFromValueFunction (
        [] (float value, int maximumLength)
        {
            const juce::String text (NumberText::fixed (static_cast<double> (value), Parameters::textDecimals));
            return maximumLength > 0 ? text.substring (0, maximumLength) : text;
        });
    return new FiniteFloatParameter (declared.id, declared.name,
                                     juce::NormalisableRange<float> (declared.minimum, declared.maximum, declared.step),
                                     declared.defaultValue, attributes);
}

juce::RangedAudioParameter& MorvaneAudioProcessor::parameter (Parameters::Index index) const
{
    return *static_cast<juce::RangedAudioParameter*> (getParameters()[static_cast<int> (index)]);
}

float MorvaneAudioProcessor::plainValue (Parameters::Index index) const
{
    // The switch's stored value as the host wrote it: the framework's own reading of it rounds.
    if (Parameters::all[index].kind == Parameters::Kind::onOff)
        return storedValue (parameter (index));
    return static_cast<const juce::AudioParameterFloat&> (parameter (index)).get();
}

const juce::String MorvaneAudioProcessor::getName() const
{
    return JucePlugin_Name;
}

void MorvaneAudioProcessor::prepareToPlay (double, int maximumExpectedSamplesPerBlock)
{
    const int channels = juce::jmax (2, getTotalNumInputChannels(), getTotalNumOutputChannels());
    const int largestBlock = juce::jmax (1, maximumExpectedSamplesPerBlock);
    doublePrecisionBlock.setSize (channels, largestBlock, false, false, true);
    prepareEngine (largestBlock);
}

void MorvaneAudioProcessor::prepareEngine (int largestBlock)
{
    engine->prepare (largestBlock);
    levelPerSample.assign (static_cast<size_t> (largestBlock), 0.0);
    drivePerSample.assign (static_cast<size_t> (largestBlock), 0.0);
}

void MorvaneAudioProcessor::releaseResources() {}

void MorvaneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    doublePrecisionBlock.makeCopyOf (buffer, true);
    processBlock (doublePrecisionBlock, midiMessages);

    // What the engine produced can round to a subnormal float (below about -758 dBFS), which
    // would slow down whatever processes it next; that is flushed to zero. Audio the effect left
    // alone goes back exactly as it came, subnormals included.
    const bool flushSubnormals = engineRanInLastBlock;
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const double* source = doublePrecisionBlock.getReadPointer (channel);
        float* destination = buffer.getWritePointer (channel);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto sample = static_cast<float> (source[i]);
            destination[i] = flushSubnormals && std::fpclassify (sample) == FP_SUBNORMAL ? 0.0f : sample;
        }
    }
}

void MorvaneAudioProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midiMessages)
{
    const int numIn = getTotalNumInputChannels();
    const int numOut = getTotalNumOutputChannels();
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    engineRanInLastBlock = false;

    for (int channel = numIn; channel < juce::jmin (numOut, numChannels); ++channel)
        buffer.clear (channel, 0, numSamples);

    double* left = numChannels > 0 ? buffer.getWritePointer (0) : nullptr;
    double* right = numIn > 1 ? (numChannels > 1 ? buffer.getWritePointer (1) : nullptr) : left;
    const bool isMono = numIn < 2;
    const double sampleRate = getSampleRate();

    const bool enabled = readings[Parameters::enable](storedValue (*enableParam)) >= 0.5f;
    if (! enabled || ! isUsableSampleRate (sampleRate))
    {
        meterLevel.store (0.0f, std::memory_order_relaxed);
        return;
    }

    if (left == nullptr || right == nullptr)
        return;

    handleNoteOns (midiMessages);
    const int keyIndex = keyIndexForValue (readings[Parameters::key](keyParam->get()));

    engine->dofilter (sampleRate, isMono, CDSP::detectorPosition, CDSP::detectorCutoffHz);
    engine->dofilter (sampleRate, isMono, CDSP::outputPosition,
                      outputCutoffHz (readings[Parameters::hpf](hpfParam->get())));

    // Level and Drive are read anew for every sample, a prepared block's worth at a time.
    const int piece = static_cast<int> (levelPerSample.size());
    for (int start = 0; start < numSamples; start += piece)
    {
        const int n = juce::jmin (piece, numSamples - start);
        for (size_t i = 0; i < static_cast<size_t> (n); ++i)
        {
            levelPerSample[i] = static_cast<double> (readings[Parameters::level](levelParam->get()));
            drivePerSample[i] = static_cast<double> (readings[Parameters::drive](driveParam->get()));
        }
        engine->processBlock (left + start, right + start, n, sampleRate, levelPerSample.data(), drivePerSample.data(),
                              keyIndex, isMono);
    }

    engineRanInLastBlock = true;
    meterLevel.store (engine->meterValue, std::memory_order_relaxed);
}

void MorvaneAudioProcessor::handleNoteOns (const juce::MidiBuffer& midiMessages)
{
    for (const auto event : midiMessages)
        if (isNoteOnWithVelocity (event))
            assignApproximately (*keyParam, keyValueForIndex (event.data[1] % CDSP::numKeys));
}

double MorvaneAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}
bool MorvaneAudioProcessor::acceptsMidi() const
{
    return true;
}
bool MorvaneAudioProcessor::producesMidi() const
{
    return false;
}
bool MorvaneAudioProcessor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorEditor* MorvaneAudioProcessor::createEditor()
{
    return new MorvaneAudioProcessorEditor (*this);
}

bool MorvaneAudioProcessor::hasEditor() const
{
    return true;
}
int MorvaneAudioProcessor::getNumPrograms()
{
    return 1;
}
int MorvaneAudioProcessor::getCurrentProgram()
{
    return 0;
}
void MorvaneAudioProcessor::setCurrentProgram (int) {}
const juce::String MorvaneAudioProcessor::getProgramName (int)
{
    return {};
}
void MorvaneAudioProcessor::changeProgramName (int, const juce::String&) {}

void MorvaneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    SavedState::Values values {};
    for (size_t i = 0; i < Parameters::count; ++i)
    {
        const auto index = static_cast<Parameters::Index> (i);
        // The switch is saved as what it plays: on or off.
        values[i] = Parameters::all[i].kind == Parameters::Kind::onOff
                      ? (static_cast<const juce::AudioParameterBool&> (parameter (index)).get() ? 1.0f : 0.0f)
                      : plainValue (index);
    }
    SavedState::write (values, destData);
}

void MorvaneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto reading = SavedState::read (data, sizeInBytes);
    if (! reading.has_value())
        return;

    for (size_t i = 0; i < Parameters::count; ++i)
    {
        const auto& value = (*reading)[i];
        auto& target = parameter (static_cast<Parameters::Index> (i));
        if (Parameters::all[i].kind == Parameters::Kind::onOff)
        {
            auto& onOff = static_cast<juce::AudioParameterBool&> (target);
            const bool isOn = value.value_or (onOff.get() ? 1.0 : 0.0) != 0.0;
            if (isOn != onOff.get())
                onOff = isOn;
        }
        else if (value.has_value())
            assignApproximately (static_cast<juce::AudioParameterFloat&> (target), static_cast<float> (*value));
    }
}

bool MorvaneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

int MorvaneAudioProcessor::keyIndexForValue (float keyValue) noexcept
{
    // Only a host that writes not-a-number or infinity gets a value outside 0..1 into the parameter;
    // it maps to the nearest end of the octave (not-a-number to C) rather than to an undefined cast.
    const double value = std::isnan (keyValue) ? 0.0 : std::clamp (static_cast<double> (keyValue), 0.0, 1.0);
    return static_cast<int> (std::nearbyint (value * highestKeyIndex));
}

double MorvaneAudioProcessor::outputCutoffHz (float hpfValue) noexcept
{
    return outputCutoffMinHz + outputCutoffSpanHz * static_cast<double> (hpfValue);
}

float MorvaneAudioProcessor::keyValueForIndex (int keyIndex) noexcept
{
    return static_cast<float> (keyIndex) / static_cast<float> (highestKeyIndex);
}

void MorvaneAudioProcessor::assignApproximately (juce::AudioParameterFloat& parameter, float newValue)
{
    if (! approximatelyEqual (parameter.get(), newValue))
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (newValue));
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new MorvaneAudioProcessor();
}
