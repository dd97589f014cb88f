// The built bundle's component and controller seen through the raw VST3 interfaces: the state calls
// of a host that, like Ardour 7.3, holds a lock across them and takes the same lock in
// restartComponent; damaged states, which the framework would read past their end; and one object
// behind every interface.
#include "SavedState.h"
#include "TestSupport.h"
#include "Vst3RawHost.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wconversion", "-Wnon-virtual-dtor")
#include <pluginterfaces/base/iupdatehandler.h>
#include <pluginterfaces/vst/ivstchannelcontextinfo.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>
#include <pluginterfaces/vst/ivstunits.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

namespace
{
using namespace Steinberg;
using namespace morvane::test;

// Counts restart requests, telling those that came while the host was inside a state call and
// those that came on a thread other than the host's.
class LockingHost final : public Vst::IComponentHandler
{
public:
    const std::thread::id hostThread = std::this_thread::get_id();
    std::atomic<bool> inStateCall { false };
    std::atomic<int> restartsInside { 0 }, restartsOnOtherThreads { 0 };

    tresult PLUGIN_API restartComponent (int32) override
    {
        if (inStateCall)
            ++restartsInside;
        if (std::this_thread::get_id() != hostThread)
            ++restartsOnOtherThreads;
        return kResultOk;
    }
    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API queryInterface (const TUID asked, void** result) override
    {
        if (FUnknownPrivate::iidEqual (asked, FUnknown::iid) || FUnknownPrivate::iidEqual (asked, iid))
        {
            *result = this;
            return kResultOk;
        }
        *result = nullptr;
        return kNoInterface;
    }
    // The host owns it, as Ardour owns its handler.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

std::vector<std::uint8_t> componentState (RawInstance& instance)
{
    ByteStream stream;
    EXPECT_EQ (instance.component->getState (&stream), kResultOk);
    return stream.bytes;
}

// An instance with Level moved away from its default, whose saved state the cases below damage.
struct Vst3State : ::testing::Test
{
    OpenedBundle bundle { MORVANE_VST3_BUNDLE };
    RawInstance instance { bundle };
    Vst::ParamID level = Vst::kNoParamId;

    void SetUp() override
    {
        ASSERT_NE (bundle.factory.ptr, nullptr) << "the bundle's VST3 entry points";
        ASSERT_TRUE (instance.isComplete());
        level = parameterNamed (*instance.controller.ptr, "Level");
        ASSERT_NE (level, Vst::kNoParamId);
    }

    std::vector<std::uint8_t> stateWithLevel (double value)
    {
        instance.controller->setParamNormalized (level, value);
        return componentState (instance);
    }
};

// The tail the framework appends to the processor's blob: eight zero bytes, its private data, the
// private data's length (64 bits, little-endian) and its tag.
constexpr size_t tagBytes = 15, lengthBytes = 8;
// Where the framework's header ends and the processor's blob begins: 'VstW' and three 32-bit
// fields, then a VST2 bank header whose last field, at 0xAC, is the blob's size.
constexpr size_t chunkSizeOffset = 0xAC, blobOffset = 0xB0;

struct Damage
{
    const char* what;
    std::function<void (std::vector<std::uint8_t>&)> apply;
};

void putBigEndian32 (std::vector<std::uint8_t>& bytes, size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + (size_t) i] = (std::uint8_t) (value >> (24 - 8 * i));
}

const Damage damages[] = {
    // In the Ardour session that crashed on opening, this byte was the state's byte 363.
    { "the private data's length, its top byte 0x00 -> 0xFF", [] (auto& s) { s[s.size() - tagBytes - 1] = 0xff; } },
    { "the private data's length one more than the state holds",
      [] (auto& s)
      {
          // The private data follows the processor's blob and eight zero bytes.
          const auto tooLong = (std::uint64_t) (s.size() - tagBytes - lengthBytes - lengthBytes + 1);
          for (size_t i = 0; i < lengthBytes; ++i)
              s[s.size() - tagBytes - lengthBytes + i] = (std::uint8_t) (tooLong >> (8 * i));
      } },
    { "the chunk's size 0x80000000", [] (auto& s) { putBigEndian32 (s, chunkSizeOffset, 0x80000000u); } },
    { "cut short after the bank header (176 bytes)", [] (auto& s) { s.resize (blobOffset); } },
    { "cut short inside the header", [] (auto& s) { s.resize (10); } },
    { "the 'VstW' header's length beyond the data", [] (auto& s) { putBigEndian32 (s, 4, 0x7ffffff0u); } },
    { "a private property's value claiming the rest of the data",
      [] (auto& s)
      {
          // "Bypass\0", then the value's length: one byte giving its size, then the size.
          const auto at = std::search (s.begin(), s.end(), "Bypass", "Bypass" + 6) - s.begin() + 7;
          s[(size_t) at] = 1;
          s[(size_t) at + 1] = 0x7f;
      } },
    { "a child count in the private data", [] (auto& s) { s[s.size() - tagBytes - lengthBytes - 1] = 0x01; } },
    { "a UTF-8 lead byte as the last byte", [] (auto& s) { s.back() = 0xf0; } },
    { "the processor's text cut by its length field", [] (auto& s) { s[blobOffset + 4] = 0x08; } },
    { "37 bytes of garbage", [] (auto& s) { s.assign (37, 0x5a); } },
    { "a preset file whose chunk list lies beyond it",
      [] (auto& s)
      {
          s.assign (48, 0);
          std::memcpy (s.data(), "VST3", 4);
          s[40] = 0xff;
          s[41] = 0xff;
      } },
};

std::vector<std::uint8_t> withoutPrivateData (const std::vector<std::uint8_t>& state)
{
    std::uint64_t privateBytes = 0;
    for (size_t i = 0; i < lengthBytes; ++i)
        privateBytes |= (std::uint64_t) state[state.size() - tagBytes - lengthBytes + i] << (8 * i);
    std::vector<std::uint8_t> shorter (state.begin(),
                                       state.end() - (long) (tagBytes + lengthBytes + privateBytes + lengthBytes));
    putBigEndian32 (shorter, chunkSizeOffset, (std::uint32_t) (shorter.size() - blobOffset));
    return shorter;
}
} // namespace

TEST (Vst3StateCalls, APresetLoadReturnsAndTheControllerHoldsItsValuesAtOnce)
{
    OpenedBundle bundle { MORVANE_VST3_BUNDLE };
    ASSERT_NE (bundle.factory.ptr, nullptr) << "the bundle's VST3 entry points";
    RawInstance instance { bundle };
    ASSERT_TRUE (instance.isComplete());
    auto& controller = *instance.controller.ptr;

    LockingHost host;
    ASSERT_EQ (controller.setComponentHandler (&host), kResultOk);
    const auto level = parameterNamed (controller, "Level");
    ASSERT_NE (level, Vst::kNoParamId);

    // The preset: Level 0.8. Then the user moves Level away before loading it.
    controller.setParamNormalized (level, 0.8);
    ByteStream preset { componentState (instance) };
    controller.setParamNormalized (level, 0.3);

    host.inStateCall = true;
    EXPECT_EQ (instance.component->setState (&preset), kResultOk);
    EXPECT_EQ (controller.setComponentState (&preset), kResultOk)
        << "a host that reads the answer re-reads the values only when the state was taken";
    host.inStateCall = false;

    EXPECT_EQ (host.restartsInside, 0) << "no restart request inside the state call";
    EXPECT_NEAR (controller.getParamNormalized (level), 0.8, 1e-6) << "the preset's value, right after the call";
    EXPECT_EQ (host.restartsOnOtherThreads, 0) << "the host is called on its own thread only";

    controller.setComponentHandler (nullptr);
}

// Each damaged state answers kResultFalse to the component and to the controller and changes no
// value; under AddressSanitizer, no byte outside the state is read.
TEST_F (Vst3State, ADamagedStateIsRefusedAndChangesNothing)
{
    const auto good = stateWithLevel (0.8);
    ASSERT_EQ (good[chunkSizeOffset + 3], good.size() - blobOffset) << "the layout these cases damage";
    ASSERT_EQ (good[good.size() - tagBytes - 1], 0) << "the length's top byte";
    instance.controller->setParamNormalized (level, 0.3);
    const auto before = componentState (instance);

    for (const auto& damage : damages)
    {
        SCOPED_TRACE (damage.what);
        ByteStream damaged { good };
        damage.apply (damaged.bytes);
        EXPECT_EQ (instance.component->setState (&damaged), kResultFalse);
        EXPECT_EQ (instance.controller->setComponentState (&damaged), kResultFalse);
        EXPECT_EQ (componentState (instance), before);
        EXPECT_NEAR (instance.controller->getParamNormalized (level), 0.3, 1e-6);
    }
}

// Good states in every framing the framework reads load as before: as written today, without the
// framework's private data (older versions), the bank alone, and the processor's blob alone.
TEST_F (Vst3State, GoodStatesInEachFramingLoad)
{
    const auto good = stateWithLevel (0.8);
    const auto older = withoutPrivateData (good);
    const struct
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } framings[] = {
        { "as written", good },
        { "without the private data", older },
        { "the bank without its header", { good.begin() + 16, good.end() } },
        { "the processor's blob alone", { older.begin() + (long) blobOffset, older.end() } },
    };

    for (const auto& framing : framings)
    {
        SCOPED_TRACE (framing.what);
        instance.controller->setParamNormalized (level, 0.3);
        ByteStream stream { framing.bytes };
        EXPECT_EQ (instance.component->setState (&stream), kResultOk);
        EXPECT_EQ (instance.controller->setComponentState (&stream), kResultOk);
        EXPECT_NEAR (instance.controller->getParamNormalized (level), 0.8, 1e-6);
        EXPECT_EQ (componentState (instance), good) << "the same state saved again";
    }
}

// No stream is an argument error; an empty one (some hosts hand one to a fresh instance) is taken
// and changes nothing. The controller keeps no state of its own: only an empty one is its.
TEST_F (Vst3State, NullAndEmptyStreams)
{
    const auto before = stateWithLevel (0.3);
    ByteStream empty, garbage { std::vector<std::uint8_t> (37, 0x5a) };

    EXPECT_EQ (instance.component->setState (nullptr), kInvalidArgument);
    EXPECT_EQ (instance.controller->setComponentState (nullptr), kInvalidArgument);
    EXPECT_EQ (instance.controller->setState (nullptr), kInvalidArgument);

    EXPECT_EQ (instance.component->setState (&empty), kResultOk);
    EXPECT_EQ (instance.controller->setComponentState (&empty), kResultOk);
    EXPECT_EQ (instance.controller->setState (&empty), kResultOk);
    EXPECT_EQ (instance.controller->setState (&garbage), kResultFalse);

    EXPECT_EQ (componentState (instance), before);
    EXPECT_NEAR (instance.controller->getParamNormalized (level), 0.3, 1e-6);
}

// Whichever interface a host holds, asking it for another gives the same object: the controller's
// connection point leads back to our controller, not to the framework's behind it.
TEST_F (Vst3State, EveryInterfaceLeadsBackToOneObject)
{
    const auto identity = [] (FUnknown* object)
    {
        Held<FUnknown> unknown { queried<FUnknown> (object) };
        return unknown.ptr;
    };
    auto* controllerIdentity = identity (instance.controller.ptr);
    auto* componentIdentity = identity (instance.component.ptr);
    ASSERT_NE (controllerIdentity, nullptr);
    ASSERT_NE (componentIdentity, nullptr);

    Held<Vst::IEditController2> controller2 { queried<Vst::IEditController2> (instance.controller.ptr) };
    Held<Vst::IMidiMapping> midiMapping { queried<Vst::IMidiMapping> (instance.controller.ptr) };
    Held<Vst::IUnitInfo> controllerUnits { queried<Vst::IUnitInfo> (instance.controller.ptr) };
    Held<Vst::ChannelContext::IInfoListener> listener { queried<Vst::ChannelContext::IInfoListener> (
        instance.controller.ptr) };
    Held<IDependent> dependent { queried<IDependent> (instance.controller.ptr) };
    Held<Vst::IUnitInfo> componentUnits { queried<Vst::IUnitInfo> (instance.component.ptr) };
    Held<Vst::IProcessContextRequirements> requirements { queried<Vst::IProcessContextRequirements> (
        instance.component.ptr) };

    const struct
    {
        const char* what;
        FUnknown* object;
        FUnknown* expected;
    } views[] = {
        { "controller", instance.controller.ptr, controllerIdentity },
        { "controller's connection point", instance.controllerPoint.ptr, controllerIdentity },
        { "controller's IEditController2", controller2.ptr, controllerIdentity },
        { "controller's MIDI mapping", midiMapping.ptr, controllerIdentity },
        { "controller's units", controllerUnits.ptr, controllerIdentity },
        { "controller's channel context listener", listener.ptr, controllerIdentity },
        { "controller's IDependent", dependent.ptr, controllerIdentity },
        { "component", instance.component.ptr, componentIdentity },
        { "component's audio processor", instance.processor.ptr, componentIdentity },
        { "component's connection point", instance.componentPoint.ptr, componentIdentity },
        { "component's units", componentUnits.ptr, componentIdentity },
        { "component's context requirements", requirements.ptr, componentIdentity },
    };

    for (const auto& view : views)
    {
        SCOPED_TRACE (view.what);
        ASSERT_NE (view.object, nullptr);
        EXPECT_EQ (identity (view.object), view.expected);
        if (view.expected == controllerIdentity)
        {
            Held<Vst::IEditController> controller { queried<Vst::IEditController> (view.object) };
            EXPECT_EQ (controller.ptr, instance.controller.ptr);
        }
        else
        {
            Held<Vst::IComponent> component { queried<Vst::IComponent> (view.object) };
            EXPECT_EQ (component.ptr, instance.component.ptr);
        }
    }
}

// Every blob of the saved-state corpus (states of every version, and damaged ones) handed to the
// bundle's component and controller, as a host hands a state to both, gives the values the
// processor takes from it directly, and is refused exactly when the processor would ignore it.
TEST_F (Vst3State, TheStateCorpusLoadsAsTheProcessorLoadsIt)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    int files = 0;
    for (const auto& entry :
         juce::RangedDirectoryIterator (juce::File (MORVANE_STATE_CORPUS), false, "*", juce::File::findFiles))
    {
        SCOPED_TRACE (entry.getFile().getFileName());
        juce::MemoryBlock blob;
        entry.getFile().loadFileAsData (blob);
        const auto* bytes = static_cast<const std::uint8_t*> (blob.getData());

        MorvaneAudioProcessor direct;
        direct.setStateInformation (blob.getData(), (int) blob.getSize());
        RawInstance fresh { bundle };
        ASSERT_TRUE (fresh.isComplete());
        ByteStream stream { std::vector<std::uint8_t> (bytes, bytes + blob.getSize()) };
        const bool readable = SavedState::read (blob.getData(), (int) blob.getSize()).has_value();
        EXPECT_EQ (fresh.component->setState (&stream), readable ? kResultOk : kResultFalse);
        EXPECT_EQ (fresh.controller->setComponentState (&stream), readable ? kResultOk : kResultFalse);

        const auto& parameters = direct.getParameters();
        for (int i = 0; i < parameters.size(); ++i)
        {
            Vst::ParameterInfo info {};
            ASSERT_EQ (fresh.controller->getParameterInfo (i, info), kResultOk);
            EXPECT_EQ ((float) fresh.controller->getParamNormalized (info.id), parameters[i]->getValue())
                << parameters[i]->getName (32);
        }
        ++files;
    }
    EXPECT_GT (files, 20);
}
