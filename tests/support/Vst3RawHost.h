/*
 * Loads the plug-in binary from a bundle path with the platform loader, calls its module entry
 * point and keeps its factory. RawInstance asks that factory for the audio component and the edit
 * controller by category. It queries the processor and connection-point interfaces, initialises
 * both objects without a host context and connects them in both directions. Module exit and
 * unloading happen in OpenedBundle's destructor, so every RawInstance must be destroyed before the
 * bundle it came from. EventList, ByteStream and parameterNamed supply the host side of event
 * delivery, state transfer and parameter lookup; the host-side objects ignore reference counts and
 * live as long as the test keeps them.
 */
#pragma once

// The built bundle's binary driven through the raw VST3 interfaces, as a host drives it: opened,
// entered, its factory asked for the component and the controller, which are connected to each
// other. Shared by the tests that hand the plug-in exact calls and bytes and by the fuzz target,
// which links no framework of its own.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstmessage.h>
#pragma GCC diagnostic pop

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace morvane::test
{
using namespace Steinberg;

// One reference to a VST3 object, released at the end.
template <typename Interface>
struct Held
{
    // The single reference this wrapper releases. It is public so the constructors below can fill
    // it directly with factory and query results.
    Interface* ptr = nullptr;

    Held() = default;
    // Takes over a reference the caller already holds, without adding one.
    explicit Held (Interface* p) : ptr (p) {}
    // A copy would release the same reference twice.
    Held (const Held&) = delete;
    Held& operator= (const Held&) = delete;
    ~Held()
    {
        if (ptr != nullptr)
            ptr->release();
    }
    Interface* operator->() const { return ptr; }
    // The address of ptr as void**, for calls that write an interface pointer out. Anything held
    // before is overwritten without being released.
    void** out() { return reinterpret_cast<void**> (&ptr); }
};

// The interface `Other` of an object, or null.
template <typename Other>
Other* queried (FUnknown* object)
{
    void* found = nullptr;
    // A null object gives null without a call. A successful queryInterface hands back a reference,
    // which the caller's Held later releases.
    if (object == nullptr || object->queryInterface (Other::iid, &found) != kResultOk)
        return nullptr;
    return static_cast<Other*> (found);
}

// The bundle's binary, opened and entered as a host does, and left again at the end.
struct OpenedBundle
{
    Held<IPluginFactory> factory;

    explicit OpenedBundle (const char* bundlePath)
    {
#ifdef _WIN32
        module = LoadLibraryA ((std::string (bundlePath) + "/Contents/x86_64-win/Morvane.vst3").c_str());
        if (module == nullptr)
            return;
        // On Windows the entry point takes no arguments, whereas ModuleEntry below takes the
        // module handle.
        auto entry = reinterpret_cast<bool (*)()> (reinterpret_cast<void*> (GetProcAddress (module, "InitDll")));
        auto getFactory = reinterpret_cast<IPluginFactory* (*) ()> (
            reinterpret_cast<void*> (GetProcAddress (module, "GetPluginFactory")));
        // The factory is set only when both exports exist and the entry succeeds. Otherwise it
        // stays null, create returns null and RawInstance::isComplete reports false.
        if (entry != nullptr && getFactory != nullptr && entry())
            factory.ptr = getFactory();
#else
        const auto binary = std::string (bundlePath) + "/Contents/x86_64-linux/Morvane.so";
        // RTLD_NOW resolves every symbol at load, so a missing symbol fails here rather than
        // mid-test. RTLD_LOCAL keeps the plug-in's symbols out of the global namespace.
        module = dlopen (binary.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr)
            return;
        auto entry = reinterpret_cast<bool (*) (void*)> (dlsym (module, "ModuleEntry"));
        auto getFactory = reinterpret_cast<IPluginFactory* (*) ()> (dlsym (module, "GetPluginFactory"));
        if (entry != nullptr && getFactory != nullptr && entry (module))
            factory.ptr = getFactory();
#endif
    }
    OpenedBundle (const OpenedBundle&) = delete;
    OpenedBundle& operator= (const OpenedBundle&) = delete;

    ~OpenedBundle()
    {
        // The exit function runs only when a factory was obtained, that is, only after a
        // successful entry.
        if (factory.ptr != nullptr)
        {
            factory.ptr->release();
            // Cleared because the Held member's destructor runs after this body and would
            // otherwise release the factory a second time.
            factory.ptr = nullptr;
#ifdef _WIN32
            reinterpret_cast<bool (*)()> (reinterpret_cast<void*> (GetProcAddress (module, "ExitDll")))();
#else
            reinterpret_cast<bool (*)()> (dlsym (module, "ModuleExit"))();
#endif
        }
#ifdef _WIN32
        if (module != nullptr)
            FreeLibrary (module);
#else
        if (module != nullptr)
            dlclose (module);
#endif
    }

    template <typename Interface>
    Interface* create (const char* category)
    {
        // Checking the factory in the loop condition makes a failed open yield no iterations.
        for (int32 i = 0; factory.ptr != nullptr && i < factory->countClasses(); ++i)
        {
            PClassInfo info {};
            void* made = nullptr;
            // Returns the first class whose category matches and which can provide Interface. A
            // matching class whose createInstance fails is skipped.
            if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, category) == 0
                && factory->createInstance (info.cid, Interface::iid, &made) == kResultOk)
                return static_cast<Interface*> (made);
        }
        return nullptr;
    }

private:
#ifdef _WIN32
    HMODULE module = nullptr;
#else
    void* module = nullptr;
#endif
};

// A component and a controller made, initialised and connected as hosts do; taken apart in the
// opposite order.
struct RawInstance
{
    // Members are destroyed in reverse order after the destructor body. The connection points are
    // released first, then the controller, the processor and the component.
    Held<Vst::IComponent> component;
    Held<Vst::IAudioProcessor> processor;
    Held<Vst::IEditController> controller;
    Held<Vst::IConnectionPoint> componentPoint, controllerPoint;

    explicit RawInstance (OpenedBundle& bundle)
        : component (bundle.create<Vst::IComponent> (kVstAudioEffectClass)),
          controller (bundle.create<Vst::IEditController> (kVstComponentControllerClass))
    {
        if (component.ptr == nullptr || controller.ptr == nullptr)
            return;
        processor.ptr = queried<Vst::IAudioProcessor> (component.ptr);
        // Both objects are initialised with a null host context.
        component->initialize (nullptr);
        controller->initialize (nullptr);
        componentPoint.ptr = queried<Vst::IConnectionPoint> (component.ptr);
        controllerPoint.ptr = queried<Vst::IConnectionPoint> (controller.ptr);
        if (componentPoint.ptr != nullptr && controllerPoint.ptr != nullptr)
        {
            // Connected in both directions so that messages can travel either way between
            // component and controller.
            componentPoint->connect (controllerPoint.ptr);
            controllerPoint->connect (componentPoint.ptr);
        }
    }
    RawInstance (const RawInstance&) = delete;
    RawInstance& operator= (const RawInstance&) = delete;

    ~RawInstance()
    {
        // Disconnection comes before terminate, the reverse of the set-up order.
        if (componentPoint.ptr != nullptr && controllerPoint.ptr != nullptr)
        {
            componentPoint->disconnect (controllerPoint.ptr);
            controllerPoint->disconnect (componentPoint.ptr);
        }
        if (controller.ptr != nullptr)
            controller->terminate();
        if (component.ptr != nullptr)
            component->terminate();
    }

    // Tests should check this before using any member, since each lookup in the constructor can
    // fail independently.
    bool isComplete() const
    {
        return component.ptr != nullptr && processor.ptr != nullptr && controller.ptr != nullptr
            && componentPoint.ptr != nullptr && controllerPoint.ptr != nullptr;
    }
};

// FUnknown for objects the host owns.
template <typename Interface>
class HostOwned : public Interface
{
public:
    // Refuses every interface, FUnknown included.
    tresult PLUGIN_API queryInterface (const TUID, void** result) override
    {
        *result = nullptr;
        return kNoInterface;
    }
    // Reference counts stay fixed at 1: the object lives as long as the host scope that owns it,
    // whatever the plug-in does.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

// The events a host sends with a block.
class EventList : public HostOwned<Vst::IEventList>
{
public:
    std::vector<Vst::Event> events;

    int32 PLUGIN_API getEventCount() override { return (int32) events.size(); }
    tresult PLUGIN_API getEvent (int32 index, Vst::Event& event) override
    {
        // An out-of-range index leaves event untouched.
        if (index < 0 || index >= (int32) events.size())
            return kInvalidArgument;
        event = events[(size_t) index];
        return kResultOk;
    }
    tresult PLUGIN_API addEvent (Vst::Event& event) override
    {
        events.push_back (event);
        return kResultOk;
    }
};

// A stream over bytes the host holds, read from the start; what it is given to write, it keeps.
class ByteStream final : public IBStream
{
public:
    ByteStream() = default;
    explicit ByteStream (std::vector<std::uint8_t> initial) : bytes (std::move (initial)) {}

    std::vector<std::uint8_t> bytes;

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        // Copies at most the bytes remaining after position. For example, with 10 bytes, position
        // 8 and numBytes 4, count is 2. Position never exceeds the size, because seek bounds it
        // and read advances it by count, so the subtraction cannot wrap.
        const auto count = (size_t) std::max<int64> (0, std::min<int64> (numBytes, (int64) (bytes.size() - position)));
        if (count > 0)
            std::memcpy (buffer, bytes.data() + position, count);
        position += count;
        if (numBytesRead != nullptr)
            *numBytesRead = (int32) count;
        // Succeeds even when nothing is read; a reader sees the end of the stream through
        // numBytesRead being 0.
        return kResultOk;
    }
    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        const auto* first = static_cast<const std::uint8_t*> (buffer);
        // Always appends at the end and leaves position unchanged, so writing after a seek to 0
        // still adds bytes to the end.
        bytes.insert (bytes.end(), first, first + numBytes);
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return kResultOk;
    }
    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        // Any mode other than kIBSeekCur or kIBSeekEnd seeks from the start.
        const int64 base = mode == kIBSeekCur ? (int64) position : mode == kIBSeekEnd ? (int64) bytes.size() : 0;
        // A target outside 0 to size is refused and position is left as it was. Seeking exactly to
        // the end is allowed.
        if (base + pos < 0 || base + pos > (int64) bytes.size())
            return kResultFalse;
        position = (size_t) (base + pos);
        if (result != nullptr)
            *result = (int64) position;
        return kResultOk;
    }
    tresult PLUGIN_API tell (int64* pos) override
    {
        if (pos != nullptr)
            *pos = (int64) position;
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface (const TUID asked, void** result) override
    {
        // Answers only for FUnknown and IBStream, handing out itself without counting a reference.
        if (FUnknownPrivate::iidEqual (asked, FUnknown::iid) || FUnknownPrivate::iidEqual (asked, IBStream::iid))
        {
            *result = this;
            return kResultOk;
        }
        *result = nullptr;
        return kNoInterface;
    }
    // The host owns it.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    size_t position = 0;
};

// The parameter with this (ASCII) title.
inline Vst::ParamID parameterNamed (Vst::IEditController& controller, const std::string& title)
{
    for (int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        controller.getParameterInfo (i, info);
        // Compares the ASCII title character by character against the wide title. The terminator
        // check demands an exact match, so "Gain" finds "Gain" but not "Gain 2".
        if (std::equal (title.begin(), title.end(), info.title, info.title + title.size())
            && info.title[title.size()] == 0)
            return info.id;
    }
    // Returned when no parameter has this title.
    return Vst::kNoParamId;
}
} // namespace morvane::test
