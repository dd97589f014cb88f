#pragma once

#include "Rig.h"
#include "Stimulus.h"

#include <vector>

namespace morvane::validate
{
// Block sizes a run uses: one fixed size, or sizes drawn anew for every block.
struct BlockSizes
{
    static constexpr int random = -1;
    static constexpr int largestRandom = 4096;

    int fixed = random;

    int next (juce::Random& generator) const;
    int maxBlockSize() const;
    juce::String describe() const;
};

struct RunPlan
{
    double sampleRate = 48000.0;
    juce::AudioChannelSet layout = juce::AudioChannelSet::stereo();
    BlockSizes sizes;
    bool injectFaults = true;
    // The framework's VST3 hosting also hands parameter changes to the plug-in's controller from the
    // message thread, late; while a message loop runs beside the audio thread (a window is open) an
    // old Enable value can land after a newer one, so the run cannot know the switch's state.
    bool toggleEnable = true;
};

// Drives one or more instances in lockstep: every block, each instance gets the same input,
// automation, MIDI and bypass state, and every output is checked. Instances of one plug-in given
// the same everything must answer alike, bit for bit, so two at once also prove they share nothing.
class LockstepRun
{
public:
    LockstepRun (std::vector<juce::AudioPluginInstance*> instances, juce::Random& random, Tally& tally,
                 juce::String context);

    void prepare (const RunPlan& plan);
    // prepareToPlay again, at another rate, without releasing first.
    void reprepareWithoutRelease (double sampleRate);
    void switchLayout (const juce::AudioChannelSet& layout);
    void processBlocks (int count);
    // Saves each instance's state, scrambles the parameters, processes, restores, and checks that
    // the parameters and the state read back are the saved ones.
    void checkStateRoundTrip();

    // A hash of every output sample so far (of the first instance; the others equal it).
    juce::uint64 digest() const { return outputDigest; }

private:
    void processBlock (bool mayToggleBypass = true);
    void automate();
    void checkOutput (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& input, bool passesThrough,
                      const juce::String& where);
    void addToDigest (const juce::AudioBuffer<float>& output);
    juce::String where() const;

    std::vector<juce::AudioPluginInstance*> instances;
    std::vector<Controls> controls;
    juce::Random& random;
    Tally& tally;
    juce::String context;
    Stimulus stimulus;
    RunPlan plan;
    bool bypassed = false;
    int blockIndex = 0;
    juce::uint64 outputDigest = 14695981039346656037ull; // FNV-1a offset basis
};
} // namespace morvane::validate
