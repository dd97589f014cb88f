#include <juce_core/juce_core.h>

#include "GuardedController.h"

#include "Vst3Forwarders.h"
#include "Vst3Objects.h"
#include "Vst3StateCheck.h"
#include "Vst3Streams.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wconversion", "-Wnon-virtual-dtor")
#include <pluginterfaces/base/iupdatehandler.h>
#include <pluginterfaces/vst/ivstchannelcontextinfo.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>
#include <pluginterfaces/vst/ivstunits.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace morvane::vst3
{
namespace
{
using namespace Steinberg;
using namespace Steinberg::Vst;

// Stands between the framework's controller and the host's component handler. Edits pass straight
// through; restarts only on the host's own thread and never from inside a state call.
class RestartGate final : public RefCounted<IComponentHandler>
{
public:
    void attach (IComponentHandler* newHost)
    {
        hostThread = std::this_thread::get_id();
        if (newHost != nullptr)
            newHost->addRef();
        if (auto* previous = host.exchange (newHost))
            previous->release();
    }

    // The framework asks the handler for the host's other handler interfaces (setDirty and the like);
    // they go to the host unchanged.
    tresult PLUGIN_API queryInterface (const TUID asked, void** result) override
    {
        if (answer<FUnknown> (asked, this, result) || answer<IComponentHandler> (asked, this, result))
            return kResultOk;
        if (auto* current = host.load())
            return current->queryInterface (asked, result);
        *result = nullptr;
        return kNoInterface;
    }

    tresult PLUGIN_API beginEdit (ParamID id) override { return forward (&IComponentHandler::beginEdit, id); }
    tresult PLUGIN_API endEdit (ParamID id) override { return forward (&IComponentHandler::endEdit, id); }
    tresult PLUGIN_API performEdit (ParamID id, ParamValue value) override
    {
        return forward (&IComponentHandler::performEdit, id, value);
    }

    // Inside setComponentState the restart is what the call's answer already says. Elsewhere the
    // framework asks for restarts only when the processor's latency or parameter list changes,
    // which this processor never does, and from whatever thread noticed; only the host's own thread
    // may pass one on.
    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        if (std::this_thread::get_id() != hostThread.load() || inStateCall)
            return kResultFalse;
        return forward (&IComponentHandler::restartComponent, flags);
    }

    // While the host is inside setComponentState.
    std::atomic<bool> inStateCall { false };

private:
    ~RestartGate() override { attach (nullptr); }

    template <typename... Parameters, typename... Arguments>
    tresult forward (tresult (PLUGIN_API IComponentHandler::*call) (Parameters...), Arguments... arguments)
    {
        if (auto* current = host.load())
            return (current->*call) (arguments...);
        return kResultFalse;
    }

    std::atomic<IComponentHandler*> host { nullptr };
    std::atomic<std::thread::id> hostThread {};
};

class GuardedController final
    : public RefCounted<IEditController, IEditController2, ForwardedConnectionPoint, IMidiMapping, ForwardedUnitInfo,
                        ChannelContext::IInfoListener, IDependent>
{
public:
    explicit GuardedController (IEditController* frameworkController)
        : framework (frameworkController), framework2 (frameworkInterface<IEditController2> (frameworkController)),
          midiMapping (frameworkInterface<IMidiMapping> (frameworkController)),
          infoListener (frameworkInterface<ChannelContext::IInfoListener> (frameworkController)),
          dependent (frameworkInterface<IDependent> (frameworkController))
    {
        connection = frameworkInterface<IConnectionPoint> (frameworkController);
        units = frameworkInterface<IUnitInfo> (frameworkController);
    }

    // The framework's private interfaces (by which its controller and component find each other)
    // still reach its objects; every public one is ours, so that whichever the host holds, asking it
    // for the controller gives this one.
    tresult PLUGIN_API queryInterface (const TUID asked, void** result) override
    {
        if (answer<FUnknown> (asked, static_cast<IEditController*> (this), result)
            || answer<IPluginBase> (asked, static_cast<IEditController*> (this), result)
            || answer<IEditController> (asked, this, result)
            || (framework2 != nullptr && answer<IEditController2> (asked, this, result))
            || (connection != nullptr && answer<IConnectionPoint> (asked, this, result))
            || (midiMapping != nullptr && answer<IMidiMapping> (asked, this, result))
            || (units != nullptr && answer<IUnitInfo> (asked, this, result))
            || (infoListener != nullptr && answer<ChannelContext::IInfoListener> (asked, this, result))
            || (dependent != nullptr && answer<IDependent> (asked, this, result)))
            return kResultOk;
        return framework->queryInterface (asked, result);
    }

    // IPluginBase
    tresult PLUGIN_API initialize (FUnknown* context) override { return framework->initialize (context); }
    tresult PLUGIN_API terminate() override
    {
        gate->attach (nullptr);
        return framework->terminate();
    }

    // IEditController
    // The framework's controller takes every value from the restored processor (not from the bytes)
    // and then answers with its base class's kNotImplemented. A host that believes it (Ardour 7.3)
    // does not re-read the values after the state call; worse, it later writes its stale copies back
    // into the controller, which sets them on the processor and undoes the state. The answer says
    // what happened instead: the bytes are those the component was given, checked the same way.
    tresult PLUGIN_API setComponentState (IBStream* state) override
    {
        if (state == nullptr)
            return kInvalidArgument;
        const auto bytes = readWholeStream (*state, maxStateBytes);
        if (! bytes.has_value() || checkState (bytes->data(), bytes->size()) == StateBytes::damaged)
            return kResultFalse;

        auto* copy = new ReadOnlyStream (*bytes);
        gate->inStateCall = true;
        const auto result = framework->setComponentState (copy);
        gate->inStateCall = false;
        copy->release();
        return result == kNotImplemented ? kResultOk : result;
    }

    // The controller keeps no state of its own (getState writes nothing), so only an empty one is
    // its own.
    tresult PLUGIN_API setState (IBStream* state) override
    {
        if (state == nullptr)
            return kInvalidArgument;
        const auto bytes = readWholeStream (*state, maxStateBytes);
        return bytes.has_value() && bytes->empty() ? kResultOk : kResultFalse;
    }
    tresult PLUGIN_API getState (IBStream* state) override
    {
        return state != nullptr ? framework->getState (state) : kInvalidArgument;
    }

    tresult PLUGIN_API setComponentHandler (IComponentHandler* host) override
    {
        gate->attach (host);
        return framework->setComponentHandler (host != nullptr ? gate.get() : nullptr);
    }

    int32 PLUGIN_API getParameterCount() override { return framework->getParameterCount(); }
    // The framework looks the index up with a checked access that throws.
    tresult PLUGIN_API getParameterInfo (int32 index, ParameterInfo& info) override
    {
        if (index < 0 || index >= framework->getParameterCount())
            return kInvalidArgument;
        return framework->getParameterInfo (index, info);
    }
    tresult PLUGIN_API getParamStringByValue (ParamID id, ParamValue value, String128 text) override
    {
        if (text == nullptr || ! std::isfinite (value))
            return kInvalidArgument;
        return framework->getParamStringByValue (id, value, text);
    }
    tresult PLUGIN_API getParamValueByString (ParamID id, TChar* text, ParamValue& value) override
    {
        if (text == nullptr)
            return kInvalidArgument;
        return framework->getParamValueByString (id, text, value);
    }
    ParamValue PLUGIN_API normalizedParamToPlain (ParamID id, ParamValue value) override
    {
        return framework->normalizedParamToPlain (id, value);
    }
    ParamValue PLUGIN_API plainParamToNormalized (ParamID id, ParamValue value) override
    {
        return framework->plainParamToNormalized (id, value);
    }
    ParamValue PLUGIN_API getParamNormalized (ParamID id) override { return framework->getParamNormalized (id); }
    // The framework keeps what a host sets here as the value it reports back, clamped to 0..1 but
    // not-a-number as it came, whatever the parameter itself made of it: a host would then read,
    // show and save not-a-number. It is refused, and the value stays as it was.
    tresult PLUGIN_API setParamNormalized (ParamID id, ParamValue value) override
    {
        if (std::isnan (value))
            return kInvalidArgument;
        return framework->setParamNormalized (id, value);
    }
    IPlugView* PLUGIN_API createView (FIDString name) override { return framework->createView (name); }

    // IEditController2
    tresult PLUGIN_API setKnobMode (KnobMode mode) override { return framework2->setKnobMode (mode); }
    tresult PLUGIN_API openHelp (TBool onlyCheck) override { return framework2->openHelp (onlyCheck); }
    tresult PLUGIN_API openAboutBox (TBool onlyCheck) override { return framework2->openAboutBox (onlyCheck); }

    // IMidiMapping
    tresult PLUGIN_API getMidiControllerAssignment (int32 busIndex, int16 channel, CtrlNumber midiControllerNumber,
                                                    ParamID& id) override
    {
        return midiMapping->getMidiControllerAssignment (busIndex, channel, midiControllerNumber, id);
    }

    // ChannelContext::IInfoListener
    tresult PLUGIN_API setChannelContextInfos (IAttributeList* list) override
    {
        return infoListener->setChannelContextInfos (list);
    }

    // IDependent
    void PLUGIN_API update (FUnknown* changedUnknown, int32 message) override
    {
        dependent->update (changedUnknown, message);
    }

private:
    ~GuardedController() override
    {
        for (FUnknown* held : { static_cast<FUnknown*> (dependent), static_cast<FUnknown*> (infoListener),
                                static_cast<FUnknown*> (units), static_cast<FUnknown*> (midiMapping),
                                static_cast<FUnknown*> (connection), static_cast<FUnknown*> (framework2),
                                static_cast<FUnknown*> (framework) })
            if (held != nullptr)
                held->release();
    }

    IEditController* framework;
    IEditController2* framework2;
    IMidiMapping* midiMapping;
    ChannelContext::IInfoListener* infoListener;
    IDependent* dependent;
    const std::unique_ptr<RestartGate, void (*) (RestartGate*)> gate { new RestartGate,
                                                                       [] (RestartGate* g) { g->release(); } };
};
} // namespace

IEditController* guardedController (IEditController* framework)
{
    return new GuardedController (framework);
}
} // namespace morvane::vst3
