#pragma once

// The interface of a VST3 "Plugin Compatibility Class": hosts ask it, as UTF-8 JSON5, which older
// classes this plug-in replaces. The SDK headers shipped with the framework predate it, so it is
// declared here from its published identity.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wconversion", "-Wnon-virtual-dtor")
#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ibstream.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <cstdio>
#include <string>

namespace morvane::vst3
{
constexpr auto compatibilityClassCategory = "Plugin Compatibility Class";

// A class ID as VST3 writes it in text (the SDK's FUID::toString), the same on every platform for
// the same ID: where IDs are laid out as COM GUIDs (Windows) the first three fields are stored
// little-endian, elsewhere every byte is in order.
inline std::string classIdText (const Steinberg::TUID id)
{
#if COM_COMPATIBLE
    constexpr int order[16] = { 3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15 };
#else
    constexpr int order[16] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };
#endif
    std::string text;
    for (const int index : order)
    {
        char digits[3];
        std::snprintf (digits, sizeof (digits), "%02X", (unsigned) (unsigned char) id[index]);
        text += digits;
    }
    return text;
}

class IPluginCompatibility : public Steinberg::FUnknown
{
public:
    virtual Steinberg::tresult PLUGIN_API getCompatibilityJSON (Steinberg::IBStream* stream) = 0;
    static const Steinberg::FUID iid;
};

inline const Steinberg::FUID IPluginCompatibility::iid (0x4AFD4B6A, 0x35D7C240, 0xA5C31414, 0xFB7D15E6);
} // namespace morvane::vst3
