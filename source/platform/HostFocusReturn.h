#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Gives the window system's keyboard focus back to the host after a click in the plug-in's window
// took it. On X11 the framework hands the input focus to the plug-in's own X window on every button
// press, before any control hears of the click; the focus then goes to the host's window that holds
// ours. Only that window ever gets it, never another application's (the one the user typed in
// before the pointer came in may belong to anyone, and may have gone since). In a plug-in the
// host's X error handler decides what a failed request does (GTK2's ends the process), so every
// request here is one that cannot fail while our window is shown. Elsewhere a click on a window
// that does not want the keyboard leaves the focus where it was, and this does nothing.
// Keys typed with the pointer over the plug-in's window reach the host too.
class HostFocusReturn
{
public:
    void pointerEntered (juce::Component& pluginWindow);
    void pressed (juce::Component& pluginWindow);
};
