#include <juce_events/juce_events.h>

#include "DeferredRestartController.h"
#include "Vst3Objects.h"

#include <memory>
#include <mutex>

namespace morvane::vst3
{
namespace
{
using namespace Steinberg;
using namespace Steinberg::Vst;

// Stands between the framework's controller and the host's component handler. Edits pass straight
// through; restarts are held while the host is inside a state call and sent on later.
class RestartDeferringHandler final : public RefCounted<IComponentHandler>
{
public:
    void attach (IComponentHandler* newHost)
    {
        if (newHost != nullptr)
            newHost->addRef();
        IComponentHandler* previous = nullptr;
        {
            const std::lock_guard<std::recursive_mutex> lock (deliveryLock);
            previous = host.exchange (newHost);
        }
        if (previous != nullptr)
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

    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        if (holding)
        {
            held |= flags;
            return kResultOk;
        }
        return forward (&IComponentHandler::restartComponent, flags);
    }

    void holdRestarts() { holding = true; }

    void sendHeldRestartsLater()
    {
        holding = false;
        const auto flags = held.exchange (0);
        if (flags == 0)
            return;
        addRef();
        const std::shared_ptr<RestartDeferringHandler> keepAlive (this,
                                                                  [] (RestartDeferringHandler* h) { h->release(); });
        juce::MessageManager::callAsync ([keepAlive, flags] { keepAlive->deliver (flags); });
    }

private:
    ~RestartDeferringHandler() override { attach (nullptr); }

    template <typename... Parameters, typename... Arguments>
    tresult forward (tresult (PLUGIN_API IComponentHandler::*call) (Parameters...), Arguments... arguments)
    {
        if (auto* current = host.load())
            return (current->*call) (arguments...);
        return kResultFalse;
    }

    // Runs on the message thread. The lock keeps the host from letting go of its handler (terminate,
    // setComponentHandler) while it is being called; a host that has let go is not called at all.
    void deliver (int32 flags)
    {
        const std::lock_guard<std::recursive_mutex> lock (deliveryLock);
        forward (&IComponentHandler::restartComponent, flags);
    }

    std::atomic<IComponentHandler*> host { nullptr };
    std::recursive_mutex deliveryLock;
    std::atomic<bool> holding { false };
    std::atomic<int32> held { 0 };
};

class DeferredRestartController final : public RefCounted<IEditController>
{
public:
    explicit DeferredRestartController (IEditController* frameworkController) : framework (frameworkController) {}

    // Our controller is what the host holds; the framework's other interfaces (connection point,
    // MIDI mapping, units, ...) are the framework's own objects.
    tresult PLUGIN_API queryInterface (const TUID asked, void** result) override
    {
        if (answer<FUnknown> (asked, static_cast<IPluginBase*> (this), result)
            || answer<IPluginBase> (asked, this, result) || answer<IEditController> (asked, this, result))
            return kResultOk;
        return framework->queryInterface (asked, result);
    }

    tresult PLUGIN_API initialize (FUnknown* context) override { return framework->initialize (context); }
    tresult PLUGIN_API terminate() override
    {
        handler->attach (nullptr);
        return framework->terminate();
    }

    // The framework's controller takes every value from the restored processor and then answers with
    // its base class's kNotImplemented. A host that believes it (Ardour 7.3) does not re-read the
    // values after the state call; worse, it later writes its stale copies back into the controller,
    // which sets them on the processor and undoes the state. The answer says what happened instead.
    tresult PLUGIN_API setComponentState (IBStream* state) override
    {
        handler->holdRestarts();
        const auto result = framework->setComponentState (state);
        handler->sendHeldRestartsLater();
        return result == kNotImplemented ? kResultOk : result;
    }

    tresult PLUGIN_API setComponentHandler (IComponentHandler* host) override
    {
        handler->attach (host);
        return framework->setComponentHandler (host != nullptr ? handler.get() : nullptr);
    }

    tresult PLUGIN_API setState (IBStream* state) override { return framework->setState (state); }
    tresult PLUGIN_API getState (IBStream* state) override { return framework->getState (state); }
    int32 PLUGIN_API getParameterCount() override { return framework->getParameterCount(); }
    tresult PLUGIN_API getParameterInfo (int32 index, ParameterInfo& info) override
    {
        return framework->getParameterInfo (index, info);
    }
    tresult PLUGIN_API getParamStringByValue (ParamID id, ParamValue value, String128 text) override
    {
        return framework->getParamStringByValue (id, value, text);
    }
    tresult PLUGIN_API getParamValueByString (ParamID id, TChar* text, ParamValue& value) override
    {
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
    tresult PLUGIN_API setParamNormalized (ParamID id, ParamValue value) override
    {
        return framework->setParamNormalized (id, value);
    }
    IPlugView* PLUGIN_API createView (FIDString name) override { return framework->createView (name); }

private:
    ~DeferredRestartController() override { framework->release(); }

    IEditController* framework;
    const std::unique_ptr<RestartDeferringHandler, void (*) (RestartDeferringHandler*)> handler {
        new RestartDeferringHandler, [] (RestartDeferringHandler* h) { h->release(); }
    };
};
} // namespace

IEditController* withRestartsAfterStateCalls (IEditController* framework)
{
    return new DeferredRestartController (framework);
}
} // namespace morvane::vst3
