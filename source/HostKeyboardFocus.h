#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Clicks in the plug-in's window leave the keyboard with the host, so that its shortcuts (the space
// bar starting the transport) keep working. Made once the window has all its controls, it takes the
// keyboard away from the window and every control in it. On X11 the framework also hands the input
// focus to the plug-in's own X window on every button press, before any control hears of the click;
// so this listener remembers which window had the input focus when the pointer came in and gives the
// focus back to it as soon as the click reaches the window. Windows the plug-in opens itself (the
// update question, the about box) still take the focus.
class HostKeyboardFocus final : private juce::MouseListener
{
public:
    explicit HostKeyboardFocus (juce::Component& pluginWindow);
    ~HostKeyboardFocus() override;

private:
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    juce::Component& window;
    // The X window that had the input focus before ours took it; 0 until the pointer has come in
    // while a host's window had it.
    unsigned long hostFocus = 0;
    int hostFocusRevertTo = 0;
};
