#pragma once

// The two pieces every object our VST3 entry hands to a host needs: a thread-safe reference count
// (one for all the interfaces an object implements, so that each leads back to the same object) and
// an answer to queryInterface for one interface.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wconversion", "-Wnon-virtual-dtor")
#include <pluginterfaces/base/funknown.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <atomic>

namespace morvane::vst3
{
template <typename... Interfaces>
class RefCounted : public Interfaces...
{
public:
    Steinberg::uint32 PLUGIN_API addRef() override { return (Steinberg::uint32) ++refCount; }
    Steinberg::uint32 PLUGIN_API release() override
    {
        const auto remaining = --refCount;
        if (remaining == 0)
            delete this;
        return (Steinberg::uint32) remaining;
    }

protected:
    virtual ~RefCounted() = default;

private:
    std::atomic<Steinberg::int32> refCount { 1 };
};

template <typename Interface>
bool answer (const Steinberg::TUID asked, Interface* object, void** result)
{
    if (! Steinberg::FUnknownPrivate::iidEqual (asked, Interface::iid))
        return false;
    object->addRef();
    *result = object;
    return true;
}
// The framework object's interface of that type, with a reference of the caller's, or nullptr.
template <typename Interface>
Interface* frameworkInterface (Steinberg::FUnknown* framework)
{
    Interface* found = nullptr;
    if (framework->queryInterface (Interface::iid, reinterpret_cast<void**> (&found)) != Steinberg::kResultOk)
        return nullptr;
    return found;
}
} // namespace morvane::vst3
