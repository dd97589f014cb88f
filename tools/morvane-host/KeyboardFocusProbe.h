#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace morvane::host
{
// Watches the X input focus around clicks in the plug-in's window. The host's window around the
// plug-in's takes the focus first, as a window manager gives it to the window a user works in.
class KeyboardFocusProbe
{
public:
    explicit KeyboardFocusProbe (juce::Component& hostWindow);
    ~KeyboardFocusProbe();

    // Where the focus is once a click has reached the plug-in's window: "host" (a window the host made
    // around the plug-in's), "plug-in" (a window the plug-in made inside the host's) or "elsewhere". The answer comes as soon as
    // the plug-in's window has had the focus, if only for a moment, and the host has it again, or after a generous
    // deadline.
    juce::String focusAfterClick();

private:
    struct State;
    std::unique_ptr<State> state;
};
} // namespace morvane::host
