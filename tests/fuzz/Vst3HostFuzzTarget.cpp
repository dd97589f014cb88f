// Arbitrary bytes as a sequence of calls a VST3 host makes on the bundle's component and controller:
// set-ups with odd rates and block sizes (zero, negative, huge), activation and processing switched
// in any order, buses activated and arranged at will, blocks of any length with notes and parameter
// points at any offset, parameter queries and conversions at any index, states saved and restored.
// The buffers themselves are always as long as the host says (no plug-in could check that); every
// count and size around them may lie.
// Nothing may crash, throw through the interface, hang or touch memory outside a buffer (the
// sanitizers' part); every call answers one of its documented codes; a block that was processed from
// finite input leaves finite output.
//
// Input: calls one after the other, each an opcode byte (modulo the number of calls) and its
// argument bytes; bytes past the end read as zero. A block is: its length (16 bits, little-endian;
// below -4 it stands for a length up to 5,000), bus counts (inputs % 3, outputs / 3 % 3), shape (input
// and output channels in bits 0-1 and 2-3, a process context in bit 4), the input's value, up to
// four notes (offset, pitch), up to three parameter points (parameter, offset, value) and the
// context's position.
#include "Vst3RawHost.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/vstspeaker.h>
#pragma GCC diagnostic pop

#include <cmath>
#include <cstdlib>
#include <limits>

using namespace morvane::test;

namespace
{
void require (bool condition)
{
    if (! condition)
        std::abort();
}

class Reader
{
public:
    Reader (const std::uint8_t* bytes, std::size_t count) : data (bytes), size (count) {}

    bool more() const { return position < size; }
    std::uint8_t byte() { return position < size ? data[position++] : 0; }
    std::int16_t int16()
    {
        const auto low = byte();
        return (std::int16_t) (std::uint16_t) (low | (std::uint16_t) (byte() << 8));
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position = 0;
};

class Queue final : public HostOwned<Vst::IParamValueQueue>
{
public:
    Vst::ParamID id = 0;
    std::vector<std::pair<int32, Vst::ParamValue>> points;

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return (int32) points.size(); }
    tresult PLUGIN_API getPoint (int32 index, int32& offset, Vst::ParamValue& value) override
    {
        if (index < 0 || index >= (int32) points.size())
            return kInvalidArgument;
        offset = points[(size_t) index].first;
        value = points[(size_t) index].second;
        return kResultOk;
    }
    tresult PLUGIN_API addPoint (int32 offset, Vst::ParamValue value, int32& index) override
    {
        index = (int32) points.size();
        points.emplace_back (offset, value);
        return kResultOk;
    }
};

class Changes final : public HostOwned<Vst::IParameterChanges>
{
public:
    std::vector<Queue> queues;

    Changes() { queues.reserve (64); }
    int32 PLUGIN_API getParameterCount() override { return (int32) queues.size(); }
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        return index >= 0 && index < (int32) queues.size() ? &queues[(size_t) index] : nullptr;
    }
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override
    {
        for (size_t i = 0; i < queues.size(); ++i)
            if (queues[i].id == id)
            {
                index = (int32) i;
                return &queues[i];
            }
        if (queues.size() == queues.capacity())
            return nullptr;
        index = (int32) queues.size();
        queues.emplace_back().id = id;
        return &queues.back();
    }
};

bool isOneOf (tresult result, std::initializer_list<tresult> allowed)
{
    return std::find (allowed.begin(), allowed.end(), result) != allowed.end();
}

struct Session
{
    RawInstance& instance;
    bool doublePrecision = false;

    Vst::ParamID parameter (std::uint8_t index)
    {
        const auto count = instance.controller->getParameterCount();
        Vst::ParameterInfo info {};
        if (count <= 0 || instance.controller->getParameterInfo (index % count, info) != kResultOk)
            return 0;
        return info.id;
    }

    static double valueFrom (std::uint8_t code)
    {
        switch (code)
        {
        case 255:
            return std::numeric_limits<double>::quiet_NaN();
        case 254:
            return std::numeric_limits<double>::infinity();
        case 253:
            return -1.0;
        case 252:
            return 2.0;
        default:
            return code / 251.0;
        }
    }

    void setUp (Reader& in)
    {
        const double rates[] = { 8000, 44100, 48000, 96000, 384000, 1, 0, -48000 };
        const auto flags = in.byte();
        const auto blockCode = in.int16();
        // Ordinary sizes and the edges: zero, negative, far beyond any host's.
        const int32 maxBlock =
            (flags & 0x80) != 0 ? (blockCode < 0 ? std::numeric_limits<int32>::max() : -blockCode) : blockCode;
        Vst::ProcessSetup setup { (flags & 0x10) != 0 ? Vst::kOffline : Vst::kRealtime,
                                  (flags & 0x08) != 0 ? Vst::kSample64 : Vst::kSample32, maxBlock, rates[flags & 7] };
        const auto result = instance.processor->setupProcessing (setup);
        require (isOneOf (result, { kResultOk, kResultFalse }));
        if (result == kResultOk)
            doublePrecision = setup.symbolicSampleSize == Vst::kSample64;
    }

    void arrange (Reader& in)
    {
        const Vst::SpeakerArrangement arrangements[] = { Vst::SpeakerArr::kEmpty, Vst::SpeakerArr::kMono,
                                                         Vst::SpeakerArr::kStereo, Vst::SpeakerArr::k30Cine };
        const auto code = in.byte();
        Vst::SpeakerArrangement inputs[2] = { arrangements[code & 3], arrangements[(code >> 2) & 3] };
        Vst::SpeakerArrangement outputs[2] = { arrangements[(code >> 4) & 3], arrangements[(code >> 6) & 3] };
        const auto counts = in.byte();
        const auto result = instance.processor->setBusArrangements (inputs, counts % 3, outputs, (counts / 3) % 3);
        require (isOneOf (result, { kResultOk, kResultFalse, kInvalidArgument }));
    }

    template <typename Sample>
    void processWith (Reader& in, int32 numSamples)
    {
        const auto busCounts = in.byte(), shape = in.byte();
        const int32 numInputs = busCounts % 3, numOutputs = (busCounts / 3) % 3;
        const int32 channels[2] = { shape & 3, (shape >> 2) & 3 };
        const auto samples = (size_t) std::max (numSamples, 0);

        std::vector<std::vector<Sample>> buffers;
        std::vector<std::vector<Sample*>> pointers (4);
        Vst::AudioBusBuffers buses[4];
        const auto fill = (Sample) ((int) in.byte() - 128) / (Sample) 128;
        for (int b = 0; b < 4; ++b)
        {
            const bool isInput = b < 2;
            buses[b].numChannels = channels[isInput ? 0 : 1];
            for (int32 c = 0; c < buses[b].numChannels; ++c)
            {
                buffers.emplace_back (samples, isInput ? fill : Sample (0));
                pointers[(size_t) b].push_back (buffers.back().data());
            }
            if constexpr (sizeof (Sample) == sizeof (Vst::Sample64))
                buses[b].channelBuffers64 = pointers[(size_t) b].data();
            else
                buses[b].channelBuffers32 = pointers[(size_t) b].data();
        }

        EventList events;
        Changes changes, outputChanges;
        for (auto count = in.byte() % 5; count > 0; --count)
        {
            Vst::Event event {};
            event.type = Vst::Event::kNoteOnEvent;
            event.sampleOffset = in.int16();
            event.noteOn = { 0, (int16) (in.byte() & 0x7f), 0.0f, 0.8f, 0, -1 };
            events.events.push_back (event);
        }
        for (auto count = in.byte() % 4; count > 0; --count)
        {
            int32 index = 0;
            if (auto* queue = changes.addParameterData (parameter (in.byte()), index))
            {
                const auto offset = in.int16();
                queue->addPoint (offset, valueFrom (in.byte()), index);
            }
        }

        Vst::ProcessContext context {};
        context.sampleRate = 48000;
        context.projectTimeSamples = in.int16();
        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = doublePrecision ? Vst::kSample64 : Vst::kSample32;
        data.numSamples = numSamples;
        data.numInputs = numInputs;
        data.numOutputs = numOutputs;
        data.inputs = buses;
        data.outputs = buses + 2;
        data.inputParameterChanges = &changes;
        data.outputParameterChanges = &outputChanges;
        data.inputEvents = &events;
        data.processContext = (shape & 16) != 0 ? &context : nullptr;

        const auto result = instance.processor->process (data);
        require (isOneOf (result, { kResultOk, kResultFalse, kInvalidArgument, kNotInitialized }));
        for (const auto& buffer : buffers)
            for (const auto sample : buffer)
                require (std::isfinite (sample));
    }

    void process (Reader& in)
    {
        const auto code = in.int16();
        // Mostly ordinary lengths, some longer than any set-up, a few negative.
        const int32 numSamples = code < -4 ? (-(int32) code) % 5000 : code;
        if (doublePrecision)
            processWith<Vst::Sample64> (in, numSamples);
        else
            processWith<Vst::Sample32> (in, numSamples);
    }

    void queryParameters (Reader& in)
    {
        const auto index = (int32) (std::int8_t) in.byte();
        Vst::ParameterInfo info {};
        const auto result = instance.controller->getParameterInfo (index, info);
        require (isOneOf (result, { kResultOk, kInvalidArgument }));

        const auto id = parameter (in.byte());
        Vst::String128 text {};
        if (instance.controller->getParamStringByValue (id, valueFrom (in.byte()), text) == kResultOk)
        {
            Vst::ParamValue value = 0;
            if (instance.controller->getParamValueByString (id, text, value) == kResultOk)
                require (std::isfinite (value));
        }
        // A value a host sets to not-a-number never sticks: what it reads back is finite.
        require (std::isfinite (instance.controller->getParamNormalized (id)));
    }

    void stateRoundTrip()
    {
        ByteStream saved;
        require (instance.component->getState (&saved) == kResultOk);
        require (instance.component->setState (&saved) == kResultOk);
        require (instance.controller->setComponentState (&saved) == kResultOk);
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // One long-lived instance, as in a host session; calls of earlier inputs shape what later ones
    // find. Never destroyed, like a host that exits with its plug-ins loaded.
    static OpenedBundle& bundle = *new OpenedBundle (MORVANE_VST3_BUNDLE);
    static RawInstance& instance = *new RawInstance (bundle);
    require (instance.isComplete());

    Session session { instance };
    Reader in (data, size);
    // Every input starts from a known set-up, inactive; the calls then go where they will.
    instance.processor->setProcessing (false);
    instance.component->setActive (false);
    Vst::ProcessSetup ordinary { Vst::kRealtime, Vst::kSample32, 512, 48000 };
    require (instance.processor->setupProcessing (ordinary) == kResultOk);

    constexpr int maxCalls = 64;
    for (int call = 0; call < maxCalls && in.more(); ++call)
    {
        switch (in.byte() % 9)
        {
        case 0:
            session.setUp (in);
            break;
        case 1:
            require (instance.component->setActive (in.byte() & 1) == kResultOk);
            break;
        case 2:
            require (isOneOf (instance.processor->setProcessing (in.byte() & 1), { kResultOk, kResultFalse }));
            break;
        case 3:
        {
            const auto code = in.byte();
            const auto result = instance.component->activateBus ((code & 1) != 0 ? Vst::kEvent : Vst::kAudio,
                                                                 (code & 2) != 0 ? Vst::kOutput : Vst::kInput,
                                                                 (int32) (std::int8_t) in.byte(), (code & 4) != 0);
            require (isOneOf (result, { kResultOk, kResultFalse, kInvalidArgument }));
            break;
        }
        case 4:
            session.arrange (in);
            break;
        case 5:
            session.process (in);
            break;
        case 6:
            session.queryParameters (in);
            break;
        case 7:
            instance.controller->setParamNormalized (session.parameter (in.byte()), Session::valueFrom (in.byte()));
            break;
        case 8:
            session.stateRoundTrip();
            break;
        }
    }
    return 0;
}
