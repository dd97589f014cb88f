#pragma once

#include "HostFocusReturn.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Clicks in the plug-in's window leave the keyboard with the host, so that its shortcuts (the space
// bar starting the transport) keep working. Made once the window has all its controls, it takes the
// keyboard away from the window and every control in it, and hands the window system's focus back
// to the host when a click took it. Windows the plug-in opens itself (the update question, the about
// box) still take the focus.
class HostKeyboardFocus final : private juce::MouseListener
{
public:
    explicit HostKeyboardFocus (juce::Component& pluginWindow);
    ~HostKeyboardFocus() override;

private:
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    juce::Component& window;
    HostFocusReturn focusReturn;
};
