// The built bundle driven by a careless host through the raw VST3 interfaces: blocks longer than it
// announced, sizes that cannot be, set-ups no buffer can be made for, parameter indices outside the
// list, and buses left at their announced default. Whatever it calls, the host lives: the call fails
// or is handled, nothing is thrown through the interface, and (under AddressSanitizer) nothing is
// written out of bounds.
#include "TestSupport.h"
#include "Vst3RawHost.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wconversion", "-Wnon-virtual-dtor")
#include <pluginterfaces/vst/ivstevents.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

#include <malloc.h>

namespace
{
using namespace Steinberg;
using namespace morvane::test;

constexpr double sampleRate = 48000.0;
constexpr float untouched = 7.0f;

// A stereo 40 Hz tone from a given sample on, with its buses as a host hands them over.
struct StereoBlock
{
    std::vector<float> input[2], output[2];
    float* inputs[2] {};
    float* outputs[2] {};
    Vst::AudioBusBuffers inputBus, outputBus;
    Vst::ProcessData data;

    StereoBlock (int32 length, int64 firstSample)
    {
        for (int c = 0; c < 2; ++c)
        {
            input[c].resize ((size_t) length);
            output[c].assign ((size_t) length, untouched);
            for (int32 i = 0; i < length; ++i)
                input[c][(size_t) i] = 0.5f
                                     * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 40.0
                                                         * (double) (firstSample + i) / sampleRate);
            inputs[c] = input[c].data();
            outputs[c] = output[c].data();
        }
        inputBus.numChannels = outputBus.numChannels = 2;
        inputBus.channelBuffers32 = inputs;
        outputBus.channelBuffers32 = outputs;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = length;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inputBus;
        data.outputs = &outputBus;
    }
};

// Note-ons a host sends with a block.
class NoteList final : public EventList
{
public:
    void noteOn (int32 offset, int16 pitch)
    {
        Vst::Event event {};
        event.type = Vst::Event::kNoteOnEvent;
        event.sampleOffset = offset;
        event.noteOn = { 0, pitch, 0.0f, 0.8f, 0, -1 };
        events.push_back (event);
    }
};

struct Vst3CarelessHost : ::testing::Test
{
    OpenedBundle bundle { MORVANE_VST3_BUNDLE };

    void SetUp() override { ASSERT_NE (bundle.factory.ptr, nullptr) << "the bundle's VST3 entry points"; }

    // Set up for this largest block (none: the host never sets processing up), buses activated as
    // a careful host does unless told otherwise, active and processing.
    static void start (RawInstance& instance, std::optional<int32> maxBlock, bool activateBuses = true)
    {
        ASSERT_TRUE (instance.isComplete());
        if (maxBlock.has_value())
        {
            Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, *maxBlock, sampleRate };
            ASSERT_EQ (instance.processor->setupProcessing (setup), kResultOk);
        }
        for (auto direction : { Vst::kInput, Vst::kOutput })
        {
            if (activateBuses)
            {
                ASSERT_EQ (instance.component->activateBus (Vst::kAudio, direction, 0, true), kResultOk);
            }
        }
        if (maxBlock.has_value())
        {
            ASSERT_EQ (instance.component->setActive (true), kResultOk);
            ASSERT_EQ (instance.processor->setProcessing (true), kResultOk);
        }
    }

    // One block of `length` samples from `firstSample`, with these notes; the output's two channels.
    static std::vector<float> process (RawInstance& instance, int32 length, int64 firstSample, NoteList* notes,
                                       tresult expected = kResultOk)
    {
        StereoBlock block (length, firstSample);
        block.data.inputEvents = notes;
        EXPECT_EQ (instance.processor->process (block.data), expected);
        auto both = block.output[0];
        both.insert (both.end(), block.output[1].begin(), block.output[1].end());
        return both;
    }
};
} // namespace

// The framework's buffers hold the prepared block size; a longer block reaches it in pieces of
// that size and sounds exactly as if the host had sent those pieces, notes at their places.
TEST_F (Vst3CarelessHost, ABlockLongerThanPreparedIsProcessedInPieces)
{
    const struct
    {
        const char* what;
        std::optional<int32> maxBlock;
        int32 length;
        std::vector<int32> pieces;
        int32 noteAt;
    } cases[] = {
        { "521 samples after 512 were announced", 512, 521, { 512, 9 }, 515 },
        { "600 samples after 512 were announced", 512, 600, { 512, 88 }, 100 },
        { "1,033 samples before any set-up (the framework's 1,024)", std::nullopt, 1033, { 1024, 9 }, 1030 },
        { "four pieces, the last of one sample", 64, 193, { 64, 64, 64, 1 }, 130 },
        { "a note stamped after the block's end", 512, 700, { 512, 188 }, 900 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RawInstance whole { bundle }, pieces { bundle };
        start (whole, c.maxBlock);
        start (pieces, c.maxBlock);

        NoteList notes;
        notes.noteOn (c.noteAt, 40);
        const auto heard = process (whole, c.length, 0, &notes);

        std::vector<float> expected[2];
        int32 first = 0;
        for (const auto length : c.pieces)
        {
            NoteList pieceNotes;
            const bool last = first + length == c.length;
            if (c.noteAt >= first && (c.noteAt < first + length || last))
                pieceNotes.noteOn (c.noteAt - first, 40);
            const auto piece = process (pieces, length, first, &pieceNotes);
            for (size_t channel = 0; channel < 2; ++channel)
                expected[channel].insert (expected[channel].end(), piece.begin() + (long) (channel * (size_t) length),
                                          piece.begin() + (long) ((channel + 1) * (size_t) length));
            first += length;
        }
        expected[0].insert (expected[0].end(), expected[1].begin(), expected[1].end());
        EXPECT_EQ (heard, expected[0]);
        EXPECT_TRUE (
            std::all_of (heard.begin(), heard.end(), [] (float s) { return std::isfinite (s) && s != untouched; }));
    }
}

// Sizes no block can have, and bus counts the plug-in does not have, are refused before the
// framework reads the buffers; the output is left as the host gave it, and the next good block
// is processed.
TEST_F (Vst3CarelessHost, ImpossibleBlocksAreRefused)
{
    const struct
    {
        const char* what;
        void (*spoil) (Vst::ProcessData&);
    } cases[] = {
        { "-1 samples", [] (Vst::ProcessData& d) { d.numSamples = -1; } },
        { "the lowest sample count", [] (Vst::ProcessData& d) { d.numSamples = std::numeric_limits<int32>::min(); } },
        { "-1 input buses", [] (Vst::ProcessData& d) { d.numInputs = -1; } },
        { "five output buses", [] (Vst::ProcessData& d) { d.numOutputs = 5; } },
        { "an input bus of -1 channels", [] (Vst::ProcessData& d) { d.inputs[0].numChannels = -1; } },
        { "an output bus of 1,000 channels", [] (Vst::ProcessData& d) { d.outputs[0].numChannels = 1000; } },
        { "one input bus and no buses", [] (Vst::ProcessData& d) { d.inputs = nullptr; } },
    };

    RawInstance instance { bundle };
    start (instance, 512);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        StereoBlock block (256, 0);
        c.spoil (block.data);
        EXPECT_EQ (instance.processor->process (block.data), kInvalidArgument);
        EXPECT_TRUE (
            std::all_of (block.output[0].begin(), block.output[0].end(), [] (float s) { return s == untouched; }));

        const auto next = process (instance, 256, 0, nullptr);
        EXPECT_TRUE (
            std::none_of (next.begin(), next.end(), [] (float s) { return s == untouched || ! std::isfinite (s); }));
    }
}

// A set-up whose buffers cannot be made (or would hold nothing) fails, and the one before it stays.
TEST_F (Vst3CarelessHost, ASetUpWithNoPossibleBuffersFails)
{
    RawInstance instance { bundle };
    start (instance, 512);
    ASSERT_EQ (instance.component->setActive (false), kResultOk);

    for (const int32 maxBlock : { std::numeric_limits<int32>::max(), (int32) (1 << 20) + 1, 0, -1 })
    {
        SCOPED_TRACE (maxBlock);
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maxBlock, sampleRate };
        EXPECT_EQ (instance.processor->setupProcessing (setup), kResultFalse);
    }

    ASSERT_EQ (instance.component->setActive (true), kResultOk);
    const auto heard = process (instance, 512, 0, nullptr);
    EXPECT_TRUE (
        std::none_of (heard.begin(), heard.end(), [] (float s) { return s == untouched || ! std::isfinite (s); }));
}

// A host that sets a parameter to not-a-number is refused, while processing or not, and reads back
// the value it had; other values out of 0..1 are taken at the nearer end, as before.
TEST_F (Vst3CarelessHost, NotANumberSetOnTheControllerIsRefused)
{
    RawInstance instance { bundle };
    start (instance, 512);
    auto& controller = *instance.controller.ptr;
    for (int32 index = 0; index < controller.getParameterCount(); ++index)
    {
        Vst::ParameterInfo info {};
        ASSERT_EQ (controller.getParameterInfo (index, info), kResultOk);
        SCOPED_TRACE (index);
        ASSERT_EQ (controller.setParamNormalized (info.id, 1.0), kResultOk);
        EXPECT_EQ (controller.setParamNormalized (info.id, std::numeric_limits<double>::quiet_NaN()), kInvalidArgument);
        EXPECT_EQ (controller.getParamNormalized (info.id), 1.0);
        EXPECT_EQ (controller.setParamNormalized (info.id, -std::numeric_limits<double>::infinity()), kResultOk);
        EXPECT_EQ (controller.getParamNormalized (info.id), 0.0);
    }
}

// Indices outside the parameter list, and texts or values a conversion cannot take, are refused.
TEST_F (Vst3CarelessHost, ParameterQueriesOutsideTheListAreRefused)
{
    RawInstance instance { bundle };
    ASSERT_TRUE (instance.isComplete());
    auto& controller = *instance.controller.ptr;
    const auto count = controller.getParameterCount();
    ASSERT_GT (count, 0);

    for (const int32 index :
         { -1, count, count + 1, std::numeric_limits<int32>::min(), std::numeric_limits<int32>::max() })
    {
        SCOPED_TRACE (index);
        Vst::ParameterInfo info {};
        EXPECT_EQ (controller.getParameterInfo (index, info), kInvalidArgument);
    }

    const auto level = parameterNamed (controller, "Level");
    Vst::String128 text {};
    Vst::ParamValue value = 0;
    EXPECT_EQ (controller.getParamStringByValue (level, std::numeric_limits<double>::quiet_NaN(), text),
               kInvalidArgument);
    EXPECT_EQ (controller.getParamStringByValue (level, 0.5, nullptr), kInvalidArgument);
    EXPECT_EQ (controller.getParamValueByString (level, nullptr, value), kInvalidArgument);
    EXPECT_EQ (controller.getParamStringByValue (level, 0.5, text), kResultOk);
}

// The main buses are announced active by default; a host that relies on that, and never calls
// activateBus, hears the same processed signal as one that activates them.
TEST_F (Vst3CarelessHost, DefaultActiveBusesAreHeardWithoutActivation)
{
    RawInstance relying { bundle }, activating { bundle };
    start (relying, 512, false);
    start (activating, 512, true);

    Vst::BusInfo info {};
    ASSERT_EQ (relying.component->getBusInfo (Vst::kAudio, Vst::kOutput, 0, info), kResultOk);
    ASSERT_NE (info.flags & Vst::BusInfo::kDefaultActive, 0u);

    const auto heard = process (relying, 512, 0, nullptr);
    EXPECT_EQ (heard, process (activating, 512, 0, nullptr));
    EXPECT_TRUE (std::none_of (heard.begin(), heard.end(), [] (float s) { return s == untouched; }));
}

// Class indices outside the factory's list and missing arguments are refused; the framework's
// factory would index its list with them.
TEST_F (Vst3CarelessHost, FactoryQueriesOutsideItsClassesAreRefused)
{
    auto& factory = *bundle.factory.ptr;
    Held<IPluginFactory3> factory3 { queried<IPluginFactory3> (&factory) };
    ASSERT_NE (factory3.ptr, nullptr);
    const auto count = factory.countClasses();
    ASSERT_GT (count, 0);

    for (const int32 index : { -1, count, std::numeric_limits<int32>::min(), std::numeric_limits<int32>::max() })
    {
        SCOPED_TRACE (index);
        PClassInfo info {};
        PClassInfo2 info2 {};
        PClassInfoW infoW {};
        EXPECT_EQ (factory.getClassInfo (index, &info), kInvalidArgument);
        EXPECT_EQ (factory3->getClassInfo2 (index, &info2), kInvalidArgument);
        EXPECT_EQ (factory3->getClassInfoUnicode (index, &infoW), kInvalidArgument);
    }
    EXPECT_EQ (factory.getClassInfo (0, nullptr), kInvalidArgument);
    EXPECT_EQ (factory.getFactoryInfo (nullptr), kInvalidArgument);

    PClassInfo first {};
    ASSERT_EQ (factory.getClassInfo (0, &first), kResultOk);
    void* made = &made;
    EXPECT_EQ (factory.createInstance (nullptr, Vst::IComponent::iid, &made), kInvalidArgument);
    EXPECT_EQ (made, nullptr);
    EXPECT_EQ (factory.createInstance (first.cid, nullptr, &made), kInvalidArgument);
    EXPECT_EQ (factory.createInstance (first.cid, Vst::IComponent::iid, nullptr), kInvalidArgument);
}

// The framework makes its buffers for the channels of the arrangement it was set up with; a host
// that arranges more channels afterwards and processes before activating (which would make them
// again) had the framework copy the block into channels it never made.
TEST_F (Vst3CarelessHost, ChannelsArrangedAfterSetUpAreProcessed)
{
    RawInstance instance { bundle };
    ASSERT_TRUE (instance.isComplete());
    Vst::SpeakerArrangement mono = Vst::SpeakerArr::kMono, stereo = Vst::SpeakerArr::kStereo;
    ASSERT_EQ (instance.processor->setBusArrangements (&mono, 1, &mono, 1), kResultOk);
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, 512, sampleRate };
    ASSERT_EQ (instance.processor->setupProcessing (setup), kResultOk);
    ASSERT_EQ (instance.processor->setBusArrangements (&stereo, 1, &stereo, 1), kResultOk);

    for (const int32 length : { 300, 600 })
    {
        SCOPED_TRACE (length);
        const auto heard = process (instance, length, 0, nullptr);
        EXPECT_TRUE (std::all_of (heard.begin(), heard.end(), [] (float s) { return std::isfinite (s); }));
    }
}

// A host that makes and releases instances over and over (a session reopened again and again, a
// plug-in scanned) keeps nothing of them: after a warm-up, which leaves what is made once per
// process (the factory's class list, the thread arena of the framework's message thread), hundreds
// more instances, each set up, processing, saving and restoring, leave the heap as it was.
TEST_F (Vst3CarelessHost, MakingAndReleasingInstancesKeepsNoMemory)
{
    const char* tunables = std::getenv ("GLIBC_TUNABLES");
    if (tunables == nullptr || std::strstr (tunables, "glibc.malloc.tcache_count=0") == nullptr)
        GTEST_SKIP() << "counts the heap exactly only with glibc's thread cache off (ctest sets GLIBC_TUNABLES)";

    const auto makeUseAndRelease = [this]
    {
        RawInstance instance { bundle };
        start (instance, 512);
        process (instance, 256, 0, nullptr);
        ByteStream saved;
        ASSERT_EQ (instance.component->getState (&saved), kResultOk);
        ByteStream restored { saved.bytes };
        ASSERT_EQ (instance.component->setState (&restored), kResultOk);
        ByteStream forController { saved.bytes };
        ASSERT_EQ (instance.controller->setComponentState (&forController), kResultOk);
    };
    constexpr int warmUp = 100, measured = 400;
    for (int i = 0; i < warmUp; ++i)
        makeUseAndRelease();
    const auto before = mallinfo2().uordblks;
    for (int i = 0; i < measured; ++i)
        makeUseAndRelease();
    const auto after = mallinfo2().uordblks;
    // Less than a byte per instance: a leak of any object at all would show many times over.
    EXPECT_LT (after > before ? after - before : 0, static_cast<size_t> (measured))
        << "bytes kept by " << measured << " instances";
}
