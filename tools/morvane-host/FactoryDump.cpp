// Reads the bundle's VST3 factory directly through the SDK interfaces, so that what a host sees
// (vendor, classes, ids, versions, event buses) can be checked without the framework's hosting
// layer interpreting it first.
#include "HostCommon.h"
#include "PluginCompatibility.h"
#include "Vst3Bundle.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wconversion", "-Wnon-virtual-dtor")
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <public.sdk/source/common/memorystream.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <cstdio>
#include <iostream>

namespace morvane::host
{
namespace
{
using namespace Steinberg;

juce::String hex (const TUID id)
{
    return morvane::vst3::classIdText (id);
}

// Holds one reference to an SDK interface and releases it when it goes out of scope, so every
// early return below still drops the reference. createInstance and queryInterface fill ptr
// directly through its address.
template <typename Interface>
struct Released
{
    Interface* ptr = nullptr;
    ~Released()
    {
        if (ptr != nullptr)
            ptr->release();
    }
    Interface* operator->() const { return ptr; }
};

// The component's buses, read as a host reads them after creating the class.
void printBuses (IPluginFactory& factory, const TUID componentId)
{
    Released<Vst::IComponent> component;
    // The component is initialised with no host context. A failed creation, a null result or a
    // failed initialise each print a note and skip the buses instead of throwing, so the rest of
    // the factory still prints.
    if (factory.createInstance (componentId, Vst::IComponent::iid, reinterpret_cast<void**> (&component.ptr))
            != kResultOk
        || component.ptr == nullptr || component->initialize (nullptr) != kResultOk)
    {
        std::cout << "    (component could not be created)\n";
        return;
    }

    // Audio buses come before event buses, and inputs before outputs within each, as the nesting
    // of the lists gives.
    for (auto type : { Vst::kAudio, Vst::kEvent })
        for (auto direction : { Vst::kInput, Vst::kOutput })
            for (int32 i = 0; i < component->getBusCount (type, direction); ++i)
            {
                Vst::BusInfo info {};
                component->getBusInfo (type, direction, i, info);
                std::cout << "    bus: " << (type == Vst::kAudio ? "audio" : "event") << ' '
                          << (direction == Vst::kInput ? "input" : "output") << " \""
                          << juce::String (juce::CharPointer_UTF16 (
                                 reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (info.name)))
                          << "\" channels " << info.channelCount << " flags " << info.flags << '\n';
            }

    // Terminated before Released's destructor releases the component, pairing the initialise
    // above.
    component->terminate();
}

void printCompatibilityJson (IPluginFactory& factory, const TUID classId)
{
    Released<morvane::vst3::IPluginCompatibility> compatibility;
    if (factory.createInstance (classId, morvane::vst3::IPluginCompatibility::iid,
                                reinterpret_cast<void**> (&compatibility.ptr))
            != kResultOk
        || compatibility.ptr == nullptr)
    {
        std::cout << "    (compatibility class could not be created)\n";
        return;
    }

    // The stream is held the same way as the plug-in's objects. The plug-in writes its JSON into
    // it, and the stream's bytes are then printed up to its current size.
    Released<MemoryStream> stream { new MemoryStream() };
    compatibility->getCompatibilityJSON (stream.ptr);
    std::cout << "    json " << std::string (stream->getData(), (size_t) stream->getSize()) << '\n';
}

void printClass (IPluginFactory& factory, IPluginFactory2* factory2, int32 index)
{
    PClassInfo2 info2 {};
    // PClassInfo2 carries subcategories, vendor, version and sdk. It is used when the factory
    // offers IPluginFactory2 and answers for this index; otherwise only the basic PClassInfo
    // fields print.
    if (factory2 != nullptr && factory2->getClassInfo2 (index, &info2) == kResultOk)
    {
        char cardinality[16];
        // Cardinality prints as eight-digit hex, and 16 chars hold "0x", 8 digits and the
        // terminator.
        std::snprintf (cardinality, sizeof (cardinality), "0x%08X", static_cast<unsigned> (info2.cardinality));
        std::cout << "  class " << index << ": category \"" << info2.category << "\" subcategories \""
                  << info2.subCategories << "\" name \"" << info2.name << "\"\n"
                  << "    cid " << hex (info2.cid) << " vendor \"" << info2.vendor << "\" version \"" << info2.version
                  << "\" sdk \"" << info2.sdkVersion << "\" flags " << info2.classFlags << " cardinality "
                  << cardinality << '\n';
        // Only the audio processor category is created to read its buses, and only the
        // compatibility category to read its JSON. Other classes print their info alone.
        if (juce::String (info2.category) == "Audio Module Class")
            printBuses (factory, info2.cid);
        if (juce::String (info2.category) == morvane::vst3::compatibilityClassCategory)
            printCompatibilityJson (factory, info2.cid);
        return;
    }

    PClassInfo info {};
    factory.getClassInfo (index, &info);
    std::cout << "  class " << index << ": category \"" << info.category << "\" name \"" << info.name << "\" cid "
              << hex (info.cid) << '\n';
}

// The module's own entry and exit, which a host calls around everything else: ModuleEntry and
// ModuleExit on Linux, InitDll and ExitDll on Windows.
bool enterModule (juce::DynamicLibrary& module)
{
#if JUCE_WINDOWS
    auto entry = reinterpret_cast<bool (*)()> (module.getFunction ("InitDll"));
    return entry != nullptr && entry();
#else
    // On Linux, ModuleEntry takes the library's native handle. A missing export counts as failure.
    auto entry = reinterpret_cast<bool (*) (void*)> (module.getFunction ("ModuleEntry"));
    return entry != nullptr && entry (module.getNativeHandle());
#endif
}

void leaveModule (juce::DynamicLibrary& module)
{
#if JUCE_WINDOWS
    constexpr auto exitName = "ExitDll";
#else
    constexpr auto exitName = "ModuleExit";
#endif
    // The exit function is called only if the binary exports it.
    if (auto exit = reinterpret_cast<bool (*)()> (module.getFunction (exitName)))
        exit();
}
} // namespace

void printFactory (const juce::File& bundle)
{
    const auto binary = tools::moduleBinary (bundle);
    juce::DynamicLibrary module;
    if (! module.open (binary.getFullPathName()))
        throw UsageError ("cannot open " + binary.getFullPathName());

    using FactoryFn = IPluginFactory* (*) ();
    auto getFactory = reinterpret_cast<FactoryFn> (module.getFunction ("GetPluginFactory"));
    // The factory export is checked first, so the module's entry is never called for a binary
    // without it. Both failures give the same message.
    if (getFactory == nullptr || ! enterModule (module))
        throw UsageError ("the binary does not export the VST3 entry points");

    {
        // The inner scope releases the factory and its second interface before leaveModule runs
        // the module's exit, as a host drops its references before unloading.
        Released<IPluginFactory> factory { getFactory() };
        Released<IPluginFactory2> factory2;
        // When the factory lacks IPluginFactory2, factory2.ptr stays null and printClass falls
        // back to the basic class info.
        factory->queryInterface (IPluginFactory2::iid, reinterpret_cast<void**> (&factory2.ptr));

        PFactoryInfo info {};
        factory->getFactoryInfo (&info);
        std::cout << "factory: vendor \"" << info.vendor << "\" url \"" << info.url << "\" email \"" << info.email
                  << "\" flags " << info.flags << '\n';

        const int32 numClasses = factory->countClasses();
        std::cout << "  classes " << numClasses << '\n';
        for (int32 i = 0; i < numClasses; ++i)
            printClass (*factory.ptr, factory2.ptr, i);
    }

    leaveModule (module);
}
} // namespace morvane::host
