#include "HostKeyboardFocus.h"

namespace
{
// Neither a click nor the framework's own focus handling (when the system's focus arrives) may give
// any of them the keyboard, and a control that never has it never draws the framework's focus outline.
void neverTakeKeyboardFocus (juce::Component& component)
{
    component.setWantsKeyboardFocus (false);
    component.setMouseClickGrabsKeyboardFocus (false);
    for (auto* child : component.getChildren())
        neverTakeKeyboardFocus (*child);
}
} // namespace

HostKeyboardFocus::HostKeyboardFocus (juce::Component& pluginWindow) : window (pluginWindow)
{
    neverTakeKeyboardFocus (window);
    window.addMouseListener (this, true);
}

HostKeyboardFocus::~HostKeyboardFocus()
{
    window.removeMouseListener (this);
}

void HostKeyboardFocus::mouseEnter (const juce::MouseEvent&)
{
    focusReturn.pointerEntered (window);
}

void HostKeyboardFocus::mouseDown (const juce::MouseEvent&)
{
    focusReturn.pressed (window);
}
