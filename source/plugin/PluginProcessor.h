#pragma once

#include "DSP.h"
#include "Parameters.h"
#include "UpdateCheck.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

// The object a host works with for each instance: the parameters of Parameters.h, the engine, and the few values
// the window shares with the audio thread. Everything sound-related happens in CDSP.
class MorvaneAudioProcessor : public juce::AudioProcessor
{
public:
    MorvaneAudioProcessor();
    ~MorvaneAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    void processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midiMessages) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Nearest integer of value × 11 with halves to even (5.5 → 6), as the window and the engine agree;
    // a value outside 0..1 counts as the nearer end, not-a-number as 0.
    static int keyIndexForValue (float keyValue) noexcept;
    // The "mvKey" value that selects key index k (0 = C … 11 = B), as notes and key clicks assign it.
    static float keyValueForIndex (int keyIndex) noexcept;
    // Assigns like the parameter's own assignment would if it compared approximately: nothing
    // happens (and no host is notified) when the new value is within float rounding of the old one.
    static void assignApproximately (juce::AudioParameterFloat& parameter, float newValue);
    // The output high-pass's cut-off for an "mvHPF" value: 10 Hz at 0 to 100 Hz at 1, in double precision.
    static double outputCutoffHz (float hpfValue) noexcept;
    // The processor most recently made on the calling thread: a format's entry point that wraps the
    // framework's finds the instance the framework just made for it.
    static MorvaneAudioProcessor* lastCreatedOnThisThread() noexcept;

    // The table's parameters by index, in the order hosts see them, and their plain values.
    juce::RangedAudioParameter& parameter (Parameters::Index index) const;
    float plainValue (Parameters::Index index) const;

    juce::AudioParameterBool* enableParam = nullptr;
    juce::AudioParameterFloat* levelParam = nullptr;
    juce::AudioParameterFloat* driveParam = nullptr;
    juce::AudioParameterFloat* hpfParam = nullptr;
    juce::AudioParameterFloat* keyParam = nullptr;

    std::unique_ptr<CDSP> engine;

    // What the window shares with the processor, and keeps here because windows come and go while
    // the instance lives. meterLevel is written by the audio thread once per block; the rest is
    // touched on the message thread only.
    std::atomic<float> meterLevel { 0.0f };
    float displayDrive = 0.0f;
    float displayLevel = 0.0f;
    float displayHPF = 0.0f;
    bool introPlayed = false;
    // The windows' update checks, cancelled when the processor goes.
    UpdateChecker updateChecks;

private:
    // A parameter as the audio thread reads it: a host can write not-a-number into any parameter,
    // which would silence the dry signal, the sub or the whole output. The parameters undo such a
    // write as it lands, but another thread may read it in the instant between; the engine then
    // gets the last finite value read instead, from the start the default.
    class FiniteReading
    {
    public:
        explicit FiniteReading (float initial = 0.0f) noexcept : last (initial) {}

        float operator() (float value) noexcept
        {
            if (std::isfinite (value))
                last = value;
            return last;
        }

    private:
        float last;
    };

    static juce::RangedAudioParameter* makeParameter (const Parameters::Parameter& declared);
    void handleNoteOns (const juce::MidiBuffer& midiMessages);
    void prepareEngine (int largestBlock);

    // The host's float block is processed in double precision in this buffer. It is sized in
    // prepareToPlay and only grows if a host sends more than it announced.
    juce::AudioBuffer<double> doublePrecisionBlock;
    // Level and Drive for each sample of a block, and the engine's stages, sized in prepareToPlay;
    // longer blocks are processed in pieces of that size.
    std::vector<double> levelPerSample, drivePerSample;
    bool engineRanInLastBlock = false;
    std::array<FiniteReading, Parameters::count> readings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MorvaneAudioProcessor)
};
