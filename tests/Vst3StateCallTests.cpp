// The built bundle's controller seen through the raw VST3 interfaces by a host that, like Ardour 7.3,
// holds a lock across its state calls and takes the same lock in restartComponent: a restart the
// plug-in asked for inside the state call would never return there.
#include "TestSupport.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wconversion", "-Wnon-virtual-dtor")
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <public.sdk/source/common/memorystream.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace
{
using namespace Steinberg;

// Counts restart requests, telling those that came while the host was inside a state call.
class LockingHost final : public Vst::IComponentHandler
{
public:
    std::atomic<bool> inStateCall { false };
    std::atomic<int> restartsInside { 0 }, restartsAfter { 0 };
    std::atomic<int32> flagsAfter { 0 };

    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        if (inStateCall)
            ++restartsInside;
        else
        {
            flagsAfter |= flags;
            ++restartsAfter;
        }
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

template <typename Interface>
struct Held
{
    Interface* ptr = nullptr;
    ~Held()
    {
        if (ptr != nullptr)
            ptr->release();
    }
    Interface* operator->() const { return ptr; }
};

// The bundle's binary, opened and entered as a host does, and left again at the end.
struct OpenedBundle
{
    void* handle = nullptr;
    Held<IPluginFactory> factory;

    OpenedBundle()
    {
        const auto binary = juce::File (MORVANE_VST3_BUNDLE).getChildFile ("Contents/x86_64-linux/Morvane.so");
        handle = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;
        auto entry = reinterpret_cast<bool (*) (void*)> (dlsym (handle, "ModuleEntry"));
        auto getFactory = reinterpret_cast<IPluginFactory* (*) ()> (dlsym (handle, "GetPluginFactory"));
        if (entry != nullptr && getFactory != nullptr && entry (handle))
            factory.ptr = getFactory();
    }

    ~OpenedBundle()
    {
        if (factory.ptr != nullptr)
        {
            factory.ptr->release();
            factory.ptr = nullptr;
            reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit"))();
        }
        if (handle != nullptr)
            dlclose (handle);
    }

    template <typename Interface>
    Interface* create (const char* category)
    {
        for (int32 i = 0; i < factory->countClasses(); ++i)
        {
            PClassInfo info {};
            void* made = nullptr;
            if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, category) == 0
                && factory->createInstance (info.cid, Interface::iid, &made) == kResultOk)
                return static_cast<Interface*> (made);
        }
        return nullptr;
    }
};

Vst::ParamID parameterNamed (Vst::IEditController& controller, const juce::String& title)
{
    for (int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        controller.getParameterInfo (i, info);
        if (juce::String (
                juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (info.title)))
            == title)
            return info.id;
    }
    return Vst::kNoParamId;
}
} // namespace

TEST (Vst3StateCalls, APresetLoadReturnsAndTheControllerHoldsItsValuesAtOnce)
{
    OpenedBundle bundle;
    ASSERT_NE (bundle.factory.ptr, nullptr) << "the bundle's VST3 entry points";
    Held<Vst::IComponent> component { bundle.create<Vst::IComponent> (kVstAudioEffectClass) };
    Held<Vst::IEditController> controller { bundle.create<Vst::IEditController> (kVstComponentControllerClass) };
    ASSERT_NE (component.ptr, nullptr);
    ASSERT_NE (controller.ptr, nullptr);
    ASSERT_EQ (component->initialize (nullptr), kResultOk);
    ASSERT_EQ (controller->initialize (nullptr), kResultOk);

    Held<Vst::IConnectionPoint> componentPoint, controllerPoint;
    component->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&componentPoint.ptr));
    controller->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&controllerPoint.ptr));
    ASSERT_TRUE (componentPoint.ptr != nullptr && controllerPoint.ptr != nullptr);
    componentPoint->connect (controllerPoint.ptr);
    controllerPoint->connect (componentPoint.ptr);

    LockingHost host;
    ASSERT_EQ (controller->setComponentHandler (&host), kResultOk);
    const auto level = parameterNamed (*controller.ptr, "Level");
    ASSERT_NE (level, Vst::kNoParamId);

    // The preset: Level 0.8. Then the user moves Level away before loading it.
    controller->setParamNormalized (level, 0.8);
    Held<MemoryStream> preset { new MemoryStream() };
    ASSERT_EQ (component->getState (preset.ptr), kResultOk);
    controller->setParamNormalized (level, 0.3);

    host.inStateCall = true;
    preset->seek (0, IBStream::kIBSeekSet, nullptr);
    EXPECT_EQ (component->setState (preset.ptr), kResultOk);
    preset->seek (0, IBStream::kIBSeekSet, nullptr);
    EXPECT_EQ (controller->setComponentState (preset.ptr), kResultOk)
        << "a host that reads the answer re-reads the values only when the state was taken";
    host.inStateCall = false;

    EXPECT_EQ (host.restartsInside, 0) << "no restart request inside the state call";
    EXPECT_NEAR (controller->getParamNormalized (level), 0.8, 1e-6) << "the preset's value, right after the call";

    // The request still reaches the host, afterwards, for hosts that wait for it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (host.restartsAfter == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    EXPECT_GE (host.restartsAfter, 1);
    EXPECT_NE (host.flagsAfter & Vst::kParamValuesChanged, 0);

    controller->setComponentHandler (nullptr);
    componentPoint->disconnect (controllerPoint.ptr);
    controllerPoint->disconnect (componentPoint.ptr);
    controller->terminate();
    component->terminate();
}
