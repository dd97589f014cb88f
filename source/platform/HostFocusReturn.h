#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

// Gives the window system's keyboard focus back to the host after a click in the plug-in's window
// took it. On X11 the framework hands the input focus to the plug-in's own X window on every button
// press, before any control hears of the click; so the window that had it when the pointer came in
// is remembered and gets it back as soon as the click reaches the plug-in. Elsewhere a click on a
// window that does not want the keyboard leaves the focus where it was, and this does nothing.
class HostFocusReturn
{
public:
    void pointerEntered();
    void pressed (juce::Component& pluginWindow);

private:
    // The native window that had the focus before ours took it; 0 until the pointer has come in
    // while a host's window had it.
    std::uintptr_t hostWindow = 0;
    int revertTo = 0;
};
