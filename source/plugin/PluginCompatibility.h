#pragma once

// The interface of a VST3 "Plugin Compatibility Class": hosts ask it, as UTF-8 JSON5, which older
// classes this plug-in replaces. The SDK headers shipped with the framework predate it, so it is
// declared here from its published identity.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wconversion", "-Wnon-virtual-dtor")
#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ibstream.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace morvane::vst3
{
constexpr auto compatibilityClassCategory = "Plugin Compatibility Class";

class IPluginCompatibility : public Steinberg::FUnknown
{
public:
    virtual Steinberg::tresult PLUGIN_API getCompatibilityJSON (Steinberg::IBStream* stream) = 0;
    static const Steinberg::FUID iid;
};

inline const Steinberg::FUID IPluginCompatibility::iid (0x4AFD4B6A, 0x35D7C240, 0xA5C31414, 0xFB7D15E6);
} // namespace morvane::vst3
