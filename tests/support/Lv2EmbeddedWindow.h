#pragma once

// The plug-in's own window as an X11 LV2 host embeds it: in a parent X window of the host's, with
// instance access, the host's ui:resize, a ui:scaleFactor option, the host's idle calls driving
// the window's events, and the host's port events and write function.
#include "Lv2TestHost.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wconversion", "-Wshadow", "-Wsign-conversion", "-Wcast-align", "-Wparentheses")
#include <lv2/ui/ui.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <juce_graphics/juce_graphics.h>

#include <utility>
#include <vector>

namespace morvane::test::lv2
{
class EmbeddedWindow
{
public:
    EmbeddedWindow (World& world, Instance& plugin, float scaleFactor);
    ~EmbeddedWindow();
    EmbeddedWindow (const EmbeddedWindow&) = delete;
    EmbeddedWindow& operator= (const EmbeddedWindow&) = delete;

    // Calls the window's idle interface, as a host's GUI loop does, for this long.
    void idleFor (int milliseconds);

    // What the window wrote to the plug-in's control ports through the host, in order, since the
    // last call.
    std::vector<std::pair<uint32_t, float>> takeWrittenPorts() { return std::exchange (written, {}); }
    // The host tells the window a control port's value.
    void portEvent (uint32_t port, float value);

    // The size the window last asked the host for through ui:resize.
    juce::Point<int> requestedSize() const noexcept { return requested; }

    // What the X server shows of the window.
    juce::Image pixels() const;

    // The host's X window the plug-in's is embedded in, and the plug-in's own.
    unsigned long hostWindow() const noexcept { return parent; }
    unsigned long pluginWindow() const noexcept { return (unsigned long) (juce::pointer_sized_uint) widget; }

private:
    void* display = nullptr;
    unsigned long parent = 0;
    void* library = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;
    LV2UI_Handle ui = nullptr;
    LV2UI_Widget widget = nullptr;
    UridMap urids;
    float scale;
    std::vector<LV2_Options_Option> options;
    LV2UI_Resize resize;
    std::vector<LV2_Feature> featureData;
    std::vector<const LV2_Feature*> features;
    juce::Point<int> requested;
    std::vector<std::pair<uint32_t, float>> written;
};
} // namespace morvane::test::lv2
