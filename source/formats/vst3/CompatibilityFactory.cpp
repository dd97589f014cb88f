// The bundle's VST3 entry point. The framework's factory lists the processor and the controller;
// hosts also look for a compatibility class that says which older plug-ins this one replaces.
// This factory forwards everything to the framework's (whose entry point the build renames),
// appends that third class and hands out the framework's component and controller behind ours, which
// check what the host hands over before the framework reads it.
#include <juce_core/juce_core.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wconversion", "-Wnon-virtual-dtor")
#undef GetPluginFactory
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include "GuardedComponent.h"
#include "GuardedController.h"
#include "PluginCompatibility.h"
#include "Vst3Objects.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

extern "C" Steinberg::IPluginFactory* PLUGIN_API juceGetPluginFactory();

namespace
{
using namespace Steinberg;
using morvane::vst3::answer;
using morvane::vst3::RefCounted;

// ABCDEF01 C0DEF00D, then the manufacturer and plug-in codes in ASCII ("Manu", "Jpez"); laid out
// as the platform lays out class IDs, so that its text is the same everywhere.
const TUID compatibilityClassId = INLINE_UID (0xABCDEF01, 0xC0DEF00D, 0x4D616E75, 0x4A70657A);

// Names the processor class as the new class and no older classes.
class PluginCompatibility final : public RefCounted<morvane::vst3::IPluginCompatibility>
{
public:
    explicit PluginCompatibility (const TUID processorClassId)
        : newClass (morvane::vst3::classIdText (processorClassId))
    {
    }

    tresult PLUGIN_API queryInterface (const TUID asked, void** result) override
    {
        if (answer<FUnknown> (asked, this, result) || answer<IPluginCompatibility> (asked, this, result))
            return kResultOk;
        *result = nullptr;
        return kNoInterface;
    }

    tresult PLUGIN_API getCompatibilityJSON (IBStream* stream) override
    {
        if (stream == nullptr)
            return kInvalidArgument;
        const std::string json = "[{\"New\": \"" + newClass + "\", \"Old\": []}]";
        int32 written = 0;
        return stream->write (const_cast<char*> (json.data()), (int32) json.size(), &written);
    }

private:
    using IPluginCompatibility = morvane::vst3::IPluginCompatibility;

    std::string newClass;
};

class CompatibilityFactory;
CompatibilityFactory* theFactory = nullptr;

class CompatibilityFactory final : public RefCounted<IPluginFactory3>
{
public:
    explicit CompatibilityFactory (IPluginFactory* frameworkFactory) : inner (frameworkFactory)
    {
        inner->queryInterface (IPluginFactory2::iid, reinterpret_cast<void**> (&inner2));
        inner->queryInterface (IPluginFactory3::iid, reinterpret_cast<void**> (&inner3));
    }

    tresult PLUGIN_API queryInterface (const TUID asked, void** result) override
    {
        if (answer<FUnknown> (asked, static_cast<IPluginFactory*> (this), result)
            || answer<IPluginFactory> (asked, this, result)
            || (inner2 != nullptr && answer<IPluginFactory2> (asked, this, result))
            || (inner3 != nullptr && answer<IPluginFactory3> (asked, this, result)))
            return kResultOk;
        *result = nullptr;
        return kNoInterface;
    }

    tresult PLUGIN_API getFactoryInfo (PFactoryInfo* info) override
    {
        return info != nullptr ? inner->getFactoryInfo (info) : kInvalidArgument;
    }
    int32 PLUGIN_API countClasses() override { return frameworkClasses() + 1; }

    tresult PLUGIN_API getClassInfo (int32 index, PClassInfo* info) override
    {
        return classInfo (
            index, info, [this] (int32 i, PClassInfo* out) { return inner->getClassInfo (i, out); },
            [] (const PClassInfo2& full, PClassInfo& out)
            { out = PClassInfo (full.cid, full.cardinality, full.category, full.name); });
    }

    tresult PLUGIN_API getClassInfo2 (int32 index, PClassInfo2* info) override
    {
        return classInfo (
            index, info, [this] (int32 i, PClassInfo2* out) { return inner2->getClassInfo2 (i, out); },
            [] (const PClassInfo2& full, PClassInfo2& out) { out = full; });
    }

    tresult PLUGIN_API getClassInfoUnicode (int32 index, PClassInfoW* info) override
    {
        return classInfo (
            index, info, [this] (int32 i, PClassInfoW* out) { return inner3->getClassInfoUnicode (i, out); },
            [] (const PClassInfo2& full, PClassInfoW& out) { out.fromAscii (full); });
    }

    tresult PLUGIN_API createInstance (FIDString classId, FIDString interfaceId, void** result) override
    {
        if (result == nullptr)
            return kInvalidArgument;
        *result = nullptr;
        if (classId == nullptr || interfaceId == nullptr)
            return kInvalidArgument;
        const auto category = frameworkCategory (classId);
        if (category == kVstComponentControllerClass)
            return createGuarded<Vst::IEditController> (classId, interfaceId, result, morvane::vst3::guardedController);
        if (category == kVstAudioEffectClass)
            return createGuarded<Vst::IComponent> (classId, interfaceId, result, morvane::vst3::guardedComponent);
        if (! FUnknownPrivate::iidEqual (classId, compatibilityClassId))
            return inner->createInstance (classId, interfaceId, result);

        PClassInfo processorClass;
        if (inner->getClassInfo (0, &processorClass) != kResultOk)
            return kResultFalse;
        auto* compatibility = new PluginCompatibility (processorClass.cid);
        const auto found = compatibility->queryInterface (interfaceId, result);
        compatibility->release();
        return found;
    }

    tresult PLUGIN_API setHostContext (FUnknown* context) override { return inner3->setHostContext (context); }

private:
    ~CompatibilityFactory() override
    {
        theFactory = nullptr;
        for (FUnknown* held :
             { static_cast<FUnknown*> (inner3), static_cast<FUnknown*> (inner2), static_cast<FUnknown*> (inner) })
            if (held != nullptr)
                held->release();
    }

    int32 frameworkClasses() { return inner->countClasses(); }

    // The category of one of the framework's classes; empty for any other ID.
    std::string frameworkCategory (FIDString classId)
    {
        if (classId == nullptr)
            return {};
        for (int32 i = 0; i < frameworkClasses(); ++i)
        {
            PClassInfo info;
            if (inner->getClassInfo (i, &info) == kResultOk && FUnknownPrivate::iidEqual (classId, info.cid))
                return std::string (info.category, std::find (info.category, std::end (info.category), '\0'));
        }
        return {};
    }

    // Hosts get the framework's component and controller only behind ours (GuardedComponent.h,
    // GuardedController.h).
    template <typename Interface>
    tresult createGuarded (FIDString classId, FIDString interfaceId, void** result, Interface* (*guard) (Interface*) )
    {
        Interface* framework = nullptr;
        const auto created = inner->createInstance (classId, Interface::iid, reinterpret_cast<void**> (&framework));
        if (created != kResultOk || framework == nullptr)
        {
            *result = nullptr;
            return created != kResultOk ? created : kNoInterface;
        }
        auto* guarded = guard (framework);
        const auto found = guarded->queryInterface (interfaceId, result);
        guarded->release();
        return found;
    }

    // The framework's classes come first; the compatibility class is the one after them, described
    // in whichever of the three info records the host asked for.
    template <typename Info, typename Forward, typename Convert>
    tresult classInfo (int32 index, Info* info, Forward forwardToFramework, Convert convert)
    {
        // The framework's factory indexes its class list with the host's number unchecked.
        if (index < 0 || info == nullptr)
            return kInvalidArgument;
        if (index < frameworkClasses())
            return forwardToFramework (index, info);
        if (index > frameworkClasses())
            return kInvalidArgument;
        PClassInfo2 full;
        fillCompatibilityInfo (full);
        convert (full, *info);
        return kResultOk;
    }

    void fillCompatibilityInfo (PClassInfo2& info)
    {
        PClassInfo2 processorClass;
        inner2->getClassInfo2 (0, &processorClass);
        info = PClassInfo2 (compatibilityClassId, processorClass.cardinality, morvane::vst3::compatibilityClassCategory,
                            processorClass.name, 0, "", processorClass.vendor, processorClass.version,
                            processorClass.sdkVersion);
    }

    IPluginFactory* inner;
    IPluginFactory2* inner2 = nullptr;
    IPluginFactory3* inner3 = nullptr;
};
} // namespace

// Hosts release the factory once per call, so every call hands out one more reference.
extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory()
{
    if (theFactory == nullptr)
        theFactory = new CompatibilityFactory (juceGetPluginFactory());
    else
        theFactory->addRef();
    return theFactory;
}
