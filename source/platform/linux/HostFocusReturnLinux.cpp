#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "HostFocusReturn.h"

#include <optional>

namespace
{
using juce::X11Symbols;

::Display* display()
{
    return juce::XWindowSystem::getInstance()->getDisplay();
}

::Window nativeWindowOf (juce::ComponentPeer& peer)
{
    return (::Window) (juce::pointer_sized_uint) peer.getNativeHandle();
}

// A window of this process's framework: the plug-in's own or one of the dialogs it opened.
bool isOurs (::Window window)
{
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (nativeWindowOf (*juce::ComponentPeer::getPeer (i)) == window)
            return true;
    return false;
}

// The requests below name only our own window and the windows around it. While ours is viewable
// every one of those exists and is mapped, so none of the requests can fail.
bool isViewable (::Display* x, ::Window window)
{
    XWindowAttributes attributes {};
    return X11Symbols::getInstance()->xGetWindowAttributes (x, window, &attributes) != 0
        && attributes.map_state == IsViewable;
}

std::optional<::Window> parentOf (::Display* x, ::Window window, ::Window& root)
{
    ::Window parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (X11Symbols::getInstance()->xQueryTree (x, window, &root, &parent, &children, &count) == 0)
        return std::nullopt;
    if (children != nullptr)
        X11Symbols::getInstance()->xFree (children);
    return parent;
}

// Whether a window manager marks the window as an application's top-level window (ICCCM's
// WM_STATE); a window manager's own frame around it has no such mark.
bool isApplicationTopLevel (::Display* x, ::Window window, ::Atom wmState)
{
    ::Atom type = None;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    X11Symbols::getInstance()->xGetWindowProperty (x, window, wmState, 0, 0, False, AnyPropertyType, &type, &format,
                                                   &items, &remaining, &data);
    if (data != nullptr)
        X11Symbols::getInstance()->xFree (data);
    return type != None;
}

// The host's top-level window around the plug-in's: the nearest ancestor a window manager marks as
// an application's window, or, without a window manager, the ancestor just below the root. Nothing
// when the plug-in's window stands alone (it is the top-level window itself).
std::optional<::Window> hostWindowAround (::Display* x, ::Window plugin)
{
    const auto wmState = X11Symbols::getInstance()->xInternAtom (x, "WM_STATE", False);
    ::Window root = 0;
    auto parent = parentOf (x, plugin, root);
    while (parent.has_value() && *parent != 0 && *parent != root)
    {
        const auto window = *parent;
        parent = parentOf (x, window, root);
        if ((parent.has_value() && *parent == root) || isApplicationTopLevel (x, window, wmState))
            return isOurs (window) ? std::nullopt : std::optional<::Window> (window);
    }
    return std::nullopt;
}
// Keys typed while the pointer is over the plug-in's window would go to that window (X sends them
// to the window under the pointer when it lies inside the focused one) and end there, since
// nothing in it takes the keyboard. Without its key masks they pass on to the host's windows
// around it, as if the pointer were elsewhere in the host.
void passKeysToTheHost (::Display* x, ::Window plugin)
{
    XWindowAttributes attributes {};
    if (X11Symbols::getInstance()->xGetWindowAttributes (x, plugin, &attributes) == 0)
        return;
    constexpr long keyMasks = KeyPressMask | KeyReleaseMask;
    if ((attributes.your_event_mask & keyMasks) != 0)
        X11Symbols::getInstance()->xSelectInput (x, plugin, attributes.your_event_mask & ~keyMasks);
}

struct NativeWindow
{
    ::Display* x;
    ::Window window;
};

// The plug-in's own X window, once the framework has made it on its display.
std::optional<NativeWindow> nativeWindowOf (juce::Component& pluginWindow)
{
    auto* x = display();
    auto* peer = pluginWindow.getPeer();
    if (x == nullptr || peer == nullptr)
        return std::nullopt;
    return NativeWindow { x, nativeWindowOf (*peer) };
}
} // namespace

void HostFocusReturn::pointerEntered (juce::Component& pluginWindow)
{
    if (const auto plugin = nativeWindowOf (pluginWindow))
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        passKeysToTheHost (plugin->x, plugin->window);
    }
}

void HostFocusReturn::pressed (juce::Component& pluginWindow)
{
    const auto plugin = nativeWindowOf (pluginWindow);
    if (! plugin.has_value())
        return;
    auto* x = plugin->x;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    ::Window focus = 0;
    int revertTo = 0;
    X11Symbols::getInstance()->xGetInputFocus (x, &focus, &revertTo);
    if (! isViewable (x, plugin->window))
        return;
    passKeysToTheHost (x, plugin->window);
    if (! isOurs (focus))
        return;
    if (const auto host = hostWindowAround (x, plugin->window))
    {
        X11Symbols::getInstance()->xSetInputFocus (x, *host, RevertToParent, CurrentTime);
        X11Symbols::getInstance()->xFlush (x);
    }
}
