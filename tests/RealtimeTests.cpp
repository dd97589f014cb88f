// The audio thread may not touch the heap once prepareToPlay has run for the block size it uses.
#include "AllocationCounter.h"
#include "TestSupport.h"

using namespace morvane::test;

namespace
{
struct RealtimeFixture : testing::Test
{
    juce::ScopedJuceInitialiser_GUI framework;
    MorvaneAudioProcessor processor;
    juce::MidiBuffer midi;

    void SetUp() override
    {
        midi.ensureSize (1024);
        useLayout (processor, 2);
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
    }

    HeapCalls processCounted (juce::AudioBuffer<float>& audio)
    {
        CountedScope scope;
        processor.processBlock (audio, midi);
        return scope.calls();
    }
};
} // namespace

TEST_F (RealtimeFixture, CounterSeesEveryKindOfHeapCall)
{
    // Called through volatile pointers so that the compiler cannot elide a matched pair.
    void* (*volatile allocate) (size_t) = std::malloc;
    void* (*volatile reallocate) (void*, size_t) = std::realloc;
    void* (*volatile allocateZeroed) (size_t, size_t) = std::calloc;
    void (*volatile release) (void*) = std::free;
    CountedScope scope;
    void* a = allocate (16);
    a = reallocate (a, 64);
    void* b = allocateZeroed (4, 4);
    release (a);
    release (b);
    auto* volatile number = new int (3);
    delete number;
    const auto calls = scope.calls();
    EXPECT_EQ (calls.allocations, 4u);
    EXPECT_EQ (calls.frees, 3u);
}

TEST_F (RealtimeFixture, ProcessBlockDoesNotTouchTheHeap)
{
    auto audio = makeTestSignal (2, 512, 48000.0);
    for (int note : { 64, 69, 71 })
    {
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 3);
        midi.addEvent (juce::MidiMessage::noteOff (1, note), 9);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 11);

        EXPECT_EQ (processCounted (audio).allocations, 0u);
        EXPECT_EQ (processCounted (audio).frees, 0u);
    }

    juce::AudioBuffer<float> shorter (2, 17);
    shorter.clear();
    EXPECT_EQ (processCounted (shorter).allocations, 0u) << "smaller blocks reuse the prepared buffer";

    *processor.enableParam = false;
    EXPECT_EQ (processCounted (audio).allocations, 0u);
}

// The one permitted allocation: a host that sends more than it announced makes the buffer grow,
// once. This also proves the counter sees the framework's own buffer allocation.
TEST_F (RealtimeFixture, OversizedBlockGrowsTheBufferOnceAndOnlyOnce)
{
    auto larger = makeTestSignal (2, 2048, 48000.0);
    EXPECT_GT (processCounted (larger).allocations, 0u);
    EXPECT_EQ (processCounted (larger).allocations, 0u);
}
