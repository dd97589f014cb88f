#include <juce_core/juce_core.h>

#include "GuardedComponent.h"

#include "BlockLimits.h"
#include "Vst3Forwarders.h"
#include "Vst3Objects.h"
#include "Vst3StateCheck.h"
#include "Vst3Streams.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wconversion", "-Wnon-virtual-dtor")
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#include <pluginterfaces/vst/ivstunits.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <algorithm>
#include <array>
#include <atomic>

namespace morvane::vst3
{
namespace
{
using namespace Steinberg;
using namespace Steinberg::Vst;

// More than any arrangement the processor takes (mono or stereo, one bus each way); a host that
// claims more hands over counts we cannot trust.
constexpr int32 maxBuses = 4;
constexpr int32 maxChannelsPerBus = 32;
// The framework's MIDI buffer is made for about this many events in a block.
constexpr int32 maxEventsPerPiece = 2048;
// The framework prepares its buffers for this block size until the host sets processing up.
constexpr int32 frameworkDefaultBlock = 1024;

// The events of one piece of an over-long block, at offsets from the piece's start. The first piece
// also takes events stamped before the block, the last those stamped after it, as the whole block
// would have.
class EventSlice final : public IEventList
{
public:
    void select (IEventList& all, int32 pieceStart, int32 pieceLength, bool first, bool last)
    {
        source = &all;
        start = pieceStart;
        count = 0;
        const auto total = all.getEventCount();
        for (int32 i = 0; i < total && count < maxEventsPerPiece; ++i)
        {
            Event event {};
            if (all.getEvent (i, event) != kResultOk)
                continue;
            const auto offset = event.sampleOffset;
            if ((first || offset >= pieceStart) && (last || offset - pieceStart < pieceLength))
                indices[(size_t) count++] = i;
        }
    }

    int32 PLUGIN_API getEventCount() override { return count; }
    tresult PLUGIN_API getEvent (int32 index, Event& event) override
    {
        if (index < 0 || index >= count)
            return kInvalidArgument;
        const auto result = source->getEvent (indices[(size_t) index], event);
        if (result == kResultOk)
            event.sampleOffset -= start;
        return result;
    }
    tresult PLUGIN_API addEvent (Event&) override { return kResultFalse; }

    tresult PLUGIN_API queryInterface (const TUID asked, void** result) override
    {
        if (answer<FUnknown> (asked, this, result) || answer<IEventList> (asked, this, result))
            return kResultOk;
        *result = nullptr;
        return kNoInterface;
    }
    // Lives as long as the component that hands it to the framework for one call.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    IEventList* source = nullptr;
    int32 start = 0, count = 0;
    std::array<int32, (size_t) maxEventsPerPiece> indices {};
};

// The host's buses for one piece: the same buffers, from the piece's first sample.
template <typename Sample>
class BusPieces
{
public:
    AudioBusBuffers* select (const AudioBusBuffers* host, int32 numBuses, int64 offset)
    {
        for (int32 b = 0; b < numBuses; ++b)
        {
            auto& bus = buses[(size_t) b];
            bus = host[b];
            auto** hostChannels = channelsOf (host[b]);
            if (hostChannels == nullptr)
                continue;
            auto& channels = pointers[(size_t) b];
            for (int32 c = 0; c < host[b].numChannels; ++c)
                channels[(size_t) c] = hostChannels[c] != nullptr ? hostChannels[c] + offset : nullptr;
            channelsOf (bus) = channels.data();
        }
        return buses.data();
    }

private:
    static Sample**& channelsOf (AudioBusBuffers& bus)
    {
        if constexpr (sizeof (Sample) == sizeof (Sample64))
            return bus.channelBuffers64;
        else
            return bus.channelBuffers32;
    }
    static Sample** channelsOf (const AudioBusBuffers& bus) { return channelsOf (const_cast<AudioBusBuffers&> (bus)); }

    std::array<AudioBusBuffers, (size_t) maxBuses> buses {};
    std::array<std::array<Sample*, (size_t) maxChannelsPerBus>, (size_t) maxBuses> pointers {};
};

class GuardedComponent final : public RefCounted<IComponent, IAudioProcessor, ForwardedUnitInfo,
                                                 ForwardedConnectionPoint, IProcessContextRequirements>
{
public:
    explicit GuardedComponent (IComponent* frameworkComponent)
        : framework (frameworkComponent), processor (frameworkInterface<IAudioProcessor> (frameworkComponent)),
          requirements (frameworkInterface<IProcessContextRequirements> (frameworkComponent))
    {
        units = frameworkInterface<IUnitInfo> (frameworkComponent);
        connection = frameworkInterface<IConnectionPoint> (frameworkComponent);
    }

    // The framework's private interfaces (by which its component and controller find each other)
    // still reach its objects; every public one is ours.
    tresult PLUGIN_API queryInterface (const TUID asked, void** result) override
    {
        if (answer<FUnknown> (asked, static_cast<IComponent*> (this), result)
            || answer<IPluginBase> (asked, static_cast<IComponent*> (this), result)
            || answer<IComponent> (asked, this, result)
            || (processor != nullptr && answer<IAudioProcessor> (asked, this, result))
            || (units != nullptr && answer<IUnitInfo> (asked, this, result))
            || (connection != nullptr && answer<IConnectionPoint> (asked, this, result))
            || (requirements != nullptr && answer<IProcessContextRequirements> (asked, this, result)))
            return kResultOk;
        return framework->queryInterface (asked, result);
    }

    // IPluginBase, IComponent
    tresult PLUGIN_API initialize (FUnknown* context) override
    {
        const auto result = framework->initialize (context);
        if (result == kResultOk)
        {
            inputBuses = std::clamp (framework->getBusCount (kAudio, kInput), 0, maxBuses);
            outputBuses = std::clamp (framework->getBusCount (kAudio, kOutput), 0, maxBuses);
            activateDefaultBuses();
            initialized.store (true, std::memory_order_release);
        }
        return result;
    }
    tresult PLUGIN_API terminate() override { return framework->terminate(); }
    tresult PLUGIN_API getControllerClassId (TUID classId) override
    {
        return classId != nullptr ? framework->getControllerClassId (classId) : kInvalidArgument;
    }
    tresult PLUGIN_API setIoMode (IoMode mode) override { return framework->setIoMode (mode); }
    int32 PLUGIN_API getBusCount (MediaType type, BusDirection dir) override
    {
        return framework->getBusCount (type, dir);
    }
    tresult PLUGIN_API getBusInfo (MediaType type, BusDirection dir, int32 index, BusInfo& bus) override
    {
        return framework->getBusInfo (type, dir, index, bus);
    }
    tresult PLUGIN_API getRoutingInfo (RoutingInfo& inInfo, RoutingInfo& outInfo) override
    {
        return framework->getRoutingInfo (inInfo, outInfo);
    }
    tresult PLUGIN_API activateBus (MediaType type, BusDirection dir, int32 index, TBool state) override
    {
        return framework->activateBus (type, dir, index, state);
    }
    tresult PLUGIN_API setActive (TBool state) override
    {
        const auto result = framework->setActive (state);
        if (result == kResultOk)
            active = state != 0;
        return result;
    }

    // A damaged state answers so and changes nothing; the framework only ever reads a copy of bytes
    // that passed the check. An empty stream, which some hosts hand a fresh instance, leaves the
    // values as they are.
    tresult PLUGIN_API setState (IBStream* state) override
    {
        if (state == nullptr)
            return kInvalidArgument;
        const auto bytes = readWholeStream (*state, maxStateBytes);
        if (! bytes.has_value())
            return kResultFalse;
        switch (checkState (bytes->data(), bytes->size()))
        {
        case StateBytes::empty:
            return kResultOk;
        case StateBytes::damaged:
            return kResultFalse;
        case StateBytes::loadable:
            break;
        }
        auto* copy = new ReadOnlyStream (*bytes);
        const auto result = framework->setState (copy);
        copy->release();
        return result;
    }
    tresult PLUGIN_API getState (IBStream* state) override
    {
        return state != nullptr ? framework->getState (state) : kInvalidArgument;
    }

    // IAudioProcessor
    tresult PLUGIN_API setBusArrangements (SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                           int32 numOuts) override
    {
        if (numIns < 0 || numOuts < 0 || (numIns > 0 && inputs == nullptr) || (numOuts > 0 && outputs == nullptr))
            return kInvalidArgument;
        // The framework answers more buses than it has with a success code.
        if (numIns > framework->getBusCount (kAudio, kInput) || numOuts > framework->getBusCount (kAudio, kOutput))
            return kResultFalse;
        const auto result = processor->setBusArrangements (inputs, numIns, outputs, numOuts);
        // The framework takes the new channel counts (or the nearest it supports, even when it
        // answers kResultFalse) but makes its buffers for them only when set up or activated again;
        // a block before that would be copied into buffers with too few channels.
        if (! active)
            processor->setupProcessing (preparedSetup);
        return result;
    }
    tresult PLUGIN_API getBusArrangement (BusDirection dir, int32 index, SpeakerArrangement& arr) override
    {
        return processor->getBusArrangement (dir, index, arr);
    }
    tresult PLUGIN_API canProcessSampleSize (int32 symbolicSampleSize) override
    {
        return processor->canProcessSampleSize (symbolicSampleSize);
    }
    uint32 PLUGIN_API getLatencySamples() override { return processor->getLatencySamples(); }

    // The framework allocates its buffers for the announced block size here; a size of nothing or
    // beyond any host's would leave it without buffers or throw out of its allocation.
    tresult PLUGIN_API setupProcessing (ProcessSetup& setup) override
    {
        if (setup.maxSamplesPerBlock < 1 || setup.maxSamplesPerBlock > BlockLimits::largestBlockLength)
            return kResultFalse;
        const auto result = processor->setupProcessing (setup);
        if (result == kResultOk)
        {
            preparedSetup = setup;
            preparedBlock = setup.maxSamplesPerBlock;
            doublePrecision = setup.symbolicSampleSize == kSample64;
        }
        return result;
    }
    tresult PLUGIN_API setProcessing (TBool state) override { return processor->setProcessing (state); }

    // The framework copies each block into buffers made for the prepared size, so a longer block
    // would be written past their end: it goes to the framework in pieces of that size instead.
    tresult PLUGIN_API process (ProcessData& data) override
    {
        if (! initialized.load (std::memory_order_acquire))
            return kNotInitialized;
        if (data.numSamples < 0 || data.numInputs < 0 || data.numInputs > inputBuses || data.numOutputs < 0
            || data.numOutputs > outputBuses || (data.numInputs > 0 && data.inputs == nullptr)
            || (data.numOutputs > 0 && data.outputs == nullptr))
            return kInvalidArgument;
        const std::pair<const AudioBusBuffers*, int32> sides[] = { { data.inputs, data.numInputs },
                                                                   { data.outputs, data.numOutputs } };
        for (const auto& [buses, count] : sides)
            for (int32 b = 0; b < count; ++b)
                if (buses[b].numChannels < 0 || buses[b].numChannels > maxChannelsPerBus)
                    return kInvalidArgument;

        const auto pieceLength = preparedBlock.load (std::memory_order_relaxed);
        if (data.numSamples <= pieceLength)
            return processor->process (data);
        return processInPieces (data, pieceLength);
    }

    uint32 PLUGIN_API getTailSamples() override { return processor->getTailSamples(); }

    // IProcessContextRequirements
    uint32 PLUGIN_API getProcessContextRequirements() override { return requirements->getProcessContextRequirements(); }

private:
    ~GuardedComponent() override
    {
        for (FUnknown* held :
             { static_cast<FUnknown*> (requirements), static_cast<FUnknown*> (connection),
               static_cast<FUnknown*> (units), static_cast<FUnknown*> (processor), static_cast<FUnknown*> (framework) })
            if (held != nullptr)
                held->release();
    }

    // The buses say they are active by default, and a host may take them at their word without
    // calling activateBus; the framework, though, neither reads an inactive bus's input nor writes
    // its output, so such a host would hear whatever its output buffers held. The framework is told
    // what the buses announce; a host that deactivates a bus still can.
    void activateDefaultBuses()
    {
        for (const auto& [direction, count] : { std::pair<BusDirection, int32> { kInput, inputBuses },
                                                std::pair<BusDirection, int32> { kOutput, outputBuses } })
            for (int32 index = 0; index < count; ++index)
            {
                BusInfo info {};
                if (framework->getBusInfo (kAudio, direction, index, info) == kResultOk
                    && (info.flags & BusInfo::kDefaultActive) != 0)
                    framework->activateBus (kAudio, direction, index, true);
            }
    }

    // Parameter changes go with the first piece: the framework applies each parameter's last point
    // at the start of a block, as it would have for the whole block. Changes the framework reports
    // go back with the last piece.
    tresult processInPieces (ProcessData& data, int32 pieceLength)
    {
        ProcessData piece = data;
        for (int64 start = 0; start < data.numSamples; start += pieceLength)
        {
            const auto remaining = (int64) data.numSamples - start;
            const bool first = start == 0, last = remaining <= pieceLength;
            piece.numSamples = (int32) std::min<int64> (pieceLength, remaining);
            if (doublePrecision)
            {
                piece.inputs = inputs64.select (data.inputs, data.numInputs, start);
                piece.outputs = outputs64.select (data.outputs, data.numOutputs, start);
            }
            else
            {
                piece.inputs = inputs32.select (data.inputs, data.numInputs, start);
                piece.outputs = outputs32.select (data.outputs, data.numOutputs, start);
            }
            piece.inputParameterChanges = first ? data.inputParameterChanges : nullptr;
            piece.outputParameterChanges = last ? data.outputParameterChanges : nullptr;
            piece.outputEvents = last ? data.outputEvents : nullptr;
            if (data.inputEvents != nullptr)
            {
                events.select (*data.inputEvents, (int32) start, piece.numSamples, first, last);
                piece.inputEvents = &events;
            }
            if (data.processContext != nullptr)
            {
                pieceContext = *data.processContext;
                pieceContext.projectTimeSamples += start;
                pieceContext.continousTimeSamples += start;
                piece.processContext = &pieceContext;
            }
            const auto result = processor->process (piece);
            if (result != kResultOk)
                return result;
        }
        return kResultOk;
    }

    IComponent* framework;
    IAudioProcessor* processor;
    IProcessContextRequirements* requirements;

    std::atomic<bool> initialized { false };
    // On the host's thread: what the framework was last set up with (its own defaults before the
    // host sets it up), and whether it is active.
    ProcessSetup preparedSetup { kRealtime, kSample32, frameworkDefaultBlock, 44100.0 };
    bool active = false;
    int32 inputBuses = 0, outputBuses = 0;
    std::atomic<int32> preparedBlock { frameworkDefaultBlock };
    std::atomic<bool> doublePrecision { false };

    // The pieces' buffers, events and context, made once: the audio thread allocates nothing.
    BusPieces<Sample32> inputs32, outputs32;
    BusPieces<Sample64> inputs64, outputs64;
    EventSlice events;
    ProcessContext pieceContext {};
};
} // namespace

IComponent* guardedComponent (IComponent* framework)
{
    return new GuardedComponent (framework);
}
} // namespace morvane::vst3
