#pragma once

#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace morvane::test
{
// Records every value change and gesture a parameter reports, as a host's listener would see them.
struct ParameterLog : juce::AudioProcessorParameter::Listener
{
    struct Event
    {
        int index;
        float value;
    };
    std::vector<Event> changes;
    int gestureBegins = 0, gestureEnds = 0;

    explicit ParameterLog (juce::AudioProcessor& processor) : target (processor)
    {
        for (auto* parameter : target.getParameters())
            parameter->addListener (this);
    }
    ~ParameterLog() override
    {
        for (auto* parameter : target.getParameters())
            parameter->removeListener (this);
    }

    void parameterValueChanged (int index, float value) override { changes.push_back ({ index, value }); }
    void parameterGestureChanged (int, bool starting) override { ++(starting ? gestureBegins : gestureEnds); }

    std::vector<int> changedIndices() const
    {
        std::vector<int> indices;
        for (const auto& change : changes)
            indices.push_back (change.index);
        return indices;
    }

private:
    juce::AudioProcessor& target;
};

// Runs the message loop until `done` holds. The machine may be as busy as it likes: the deadline
// only ends a test that would otherwise hang.
inline ::testing::AssertionResult dispatchUntil (const std::function<bool()>& done, int deadlineMs = 30000)
{
    const auto start = juce::Time::getMillisecondCounter();
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() - start > (juce::uint32) deadlineMs)
            return ::testing::AssertionFailure() << "still waiting after " << deadlineMs << " ms";
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return ::testing::AssertionSuccess();
}

// Runs the message loop until every message posted so far has been handled, then again for the
// messages those posted, `rounds` deep (a click posts one, the modal state it ends another).
inline void dispatchPosted (int rounds = 3)
{
    for (int round = 0; round < rounds; ++round)
    {
        const auto handled = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([handled] { handled->store (true); });
        EXPECT_TRUE (dispatchUntil ([&] { return handled->load(); }));
    }
}

// A program's exit code and everything it printed.
struct ProgramRun
{
    int exitCode;
    juce::String output;
};

inline ProgramRun runProgram (const juce::StringArray& command)
{
    juce::ChildProcess child;
    if (! child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return { -1, "could not start " + command.joinIntoString (" ") };
    auto output = child.readAllProcessOutput();
    child.waitForProcessToFinish (60000);
    return { (int) child.getExitCode(), output };
}

inline void useLayout (juce::AudioProcessor& processor, int channels)
{
    const auto set = juce::AudioChannelSet::canonicalChannelSet (channels);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    ASSERT_TRUE (processor.setBusesLayout (layout));
}

// Deterministic low-heavy test material: thumps, a bass line and a little hiss.
inline juce::AudioBuffer<float> makeTestSignal (int channels, int numSamples, double sampleRate)
{
    juce::AudioBuffer<float> audio (channels, numSamples);
    juce::Random random (4711);
    for (int i = 0; i < numSamples; ++i)
    {
        const double t = i / sampleRate;
        const double beat = std::fmod (t, 0.5);
        const double thump =
            0.8 * std::exp (-beat * 12.0) * std::sin (juce::MathConstants<double>::twoPi * 50.0 * beat);
        const double bass = 0.25 * std::sin (juce::MathConstants<double>::twoPi * 41.2 * t);
        for (int c = 0; c < channels; ++c)
            audio.setSample (c, i, (float) (thump + bass * (c == 0 ? 1.0 : 0.8) + (random.nextFloat() - 0.5f) * 0.01f));
    }
    return audio;
}

inline bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}
} // namespace morvane::test
