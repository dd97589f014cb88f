#include "KeyboardFocusProbe.h"

#include "HostCommon.h"

#include <X11/Xlib.h>
#include <X11/Xlibint.h> // the connection's resource mask, which tells one client's windows from another's

#include <algorithm>
#include <vector>

namespace morvane::host
{
namespace
{
constexpr int deadlineMs = 5000;
constexpr int stepMs = 20;

// Runs the message loop (where the host and the plug-in's window handle their events) until
// `done` holds or the deadline passes.
template <typename Condition>
void runUntil (Condition done)
{
    for (int waited = 0; waited < deadlineMs && ! done(); waited += stepMs)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (stepMs);
}

void collectSubtree (Display* display, Window window, std::vector<Window>& windows)
{
    windows.push_back (window);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (! XQueryTree (display, window, &root, &parent, &children, &count))
        return;
    for (unsigned int i = 0; i < count; ++i)
        collectSubtree (display, children[i], windows);
    if (children != nullptr)
        XFree (children);
}
} // namespace

struct KeyboardFocusProbe::State
{
    std::unique_ptr<Display, decltype (&XCloseDisplay)> display { XOpenDisplay (nullptr), &XCloseDisplay };
    Window host = 0;
    std::vector<Window> hostTree; // the host's window and everything inside it, the plug-in's included

    explicit State (juce::Component& hostWindow)
    {
        if (display == nullptr)
            throw UsageError ("cannot open the X display");
        host = (Window) (juce::pointer_sized_uint) hostWindow.getPeer()->getNativeHandle();
        collectSubtree (display.get(), host, hostTree);
        for (auto window : hostTree)
            XSelectInput (display.get(), window, FocusChangeMask);

        // The framework's own hosting hands the focus of its window on to the plug-in's the first time
        // its window has it (as embedding hosts do); that settles before the first click.
        XSetInputFocus (display.get(), host, RevertToParent, CurrentTime);
        XSync (display.get(), False);
        runUntil ([this] { return ! madeByHost (inputFocus()); });
    }

    bool insideHost (Window window) const
    {
        return std::find (hostTree.begin(), hostTree.end(), window) != hostTree.end();
    }

    bool madeByHost (Window window) const
    {
        const auto mask = reinterpret_cast<struct _XDisplay*> (display.get())->resource_mask;
        return (window & ~mask) == (host & ~mask);
    }

    bool isHosts (Window window) const { return insideHost (window) && madeByHost (window); }

    Window inputFocus() const
    {
        Window focus = 0;
        int revertTo = 0;
        XGetInputFocus (display.get(), &focus, &revertTo);
        return focus;
    }

    bool pluginTookFocusSinceLastAsked()
    {
        bool took = false;
        while (XPending (display.get()) > 0)
        {
            XEvent event;
            XNextEvent (display.get(), &event);
            took = took
                || (event.type == FocusIn && insideHost (event.xfocus.window) && ! madeByHost (event.xfocus.window));
        }
        return took;
    }
};

KeyboardFocusProbe::KeyboardFocusProbe (juce::Component& hostWindow) : state (std::make_unique<State> (hostWindow)) {}

KeyboardFocusProbe::~KeyboardFocusProbe() = default;

juce::String KeyboardFocusProbe::focusAfterClick()
{
    bool pluginHadFocus = false;
    runUntil (
        [&]
        {
            pluginHadFocus = pluginHadFocus || state->pluginTookFocusSinceLastAsked();
            return pluginHadFocus && state->isHosts (state->inputFocus());
        });
    const auto focus = state->inputFocus();
    if (state->isHosts (focus))
        return "host";
    const auto window = " (window 0x" + juce::String::toHexString ((juce::int64) focus) + ")";
    return (state->insideHost (focus) ? "plug-in" : "elsewhere") + window;
}
} // namespace morvane::host
