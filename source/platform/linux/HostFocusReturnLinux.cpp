#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "HostFocusReturn.h"

namespace
{
struct FocusedWindow
{
    ::Window window = 0;
    int revertTo = RevertToParent;
};

::Display* display()
{
    return juce::XWindowSystem::getInstance()->getDisplay();
}

FocusedWindow currentInputFocus()
{
    FocusedWindow focus;
    if (auto* x = display())
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        juce::X11Symbols::getInstance()->xGetInputFocus (x, &focus.window, &focus.revertTo);
    }
    return focus;
}

// A window of this process's framework: the plug-in's own or one of the dialogs it opened.
bool isOurs (::Window window)
{
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if ((::Window) (juce::pointer_sized_uint) juce::ComponentPeer::getPeer (i)->getNativeHandle() == window)
            return true;
    return false;
}

// The top-level window that holds the plug-in's: the host's window around it when the host embeds
// it, or the plug-in's own peer when it stands alone.
::Window topLevelAround (::Window window)
{
    auto* x = display();
    if (x == nullptr)
        return 0;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    for (;;)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (juce::X11Symbols::getInstance()->xQueryTree (x, window, &root, &parent, &children, &count) == 0)
            return 0;
        if (children != nullptr)
            juce::X11Symbols::getInstance()->xFree (children);
        if (parent == 0 || parent == root)
            return window;
        window = parent;
    }
}
} // namespace

void HostFocusReturn::pointerEntered()
{
    const auto focus = currentInputFocus();
    if (focus.window != 0 && ! isOurs (focus.window))
    {
        hostWindow = focus.window;
        revertTo = focus.revertTo;
    }
}

void HostFocusReturn::pressed (juce::Component& pluginWindow)
{
    auto* x = display();
    if (x == nullptr || ! isOurs (currentInputFocus().window))
        return;
    // A pointer that comes in and presses at once is announced to the window only with the press,
    // after the framework has taken the focus: the host then gets it back at its window around ours.
    if (hostWindow == 0 && pluginWindow.getPeer() != nullptr)
    {
        const auto around =
            topLevelAround ((::Window) (juce::pointer_sized_uint) pluginWindow.getPeer()->getNativeHandle());
        if (around != 0 && ! isOurs (around))
            hostWindow = around;
    }
    if (hostWindow == 0)
        return;
    // The remembered window may have gone since; the server then refuses and the framework's error
    // handler ignores it, which leaves the focus where the click put it.
    juce::XWindowSystemUtilities::ScopedXLock lock;
    juce::X11Symbols::getInstance()->xSetInputFocus (x, (::Window) hostWindow, revertTo, CurrentTime);
    juce::X11Symbols::getInstance()->xFlush (x);
}
