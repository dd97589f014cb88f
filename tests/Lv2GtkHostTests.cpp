// The plug-in's window inside a host process that runs GTK2, as Debian's Ardour 7 does. GTK2 installs
// an X error handler that ends the process on any X error, whichever connection it came from, so a
// single failed request of the plug-in's loses the producer's unsaved work. Another application's
// window (a second X client) holds the keyboard when the pointer comes in.
#include "Desktop.h"
#include "Lv2EmbeddedWindow.h"
#include "WindowLayout.h"
#include "WindowManagerAtoms.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdk.h>

#include <memory>

namespace
{
using namespace morvane::test;

constexpr int idleRoundMs = 20;
constexpr juce::uint32 deadlineMs = 20000; // only against a hang: each wait is for what it checks

using DisplayPtr = std::unique_ptr<Display, decltype (&XCloseDisplay)>;

DisplayPtr openDisplay()
{
    return DisplayPtr (XOpenDisplay (nullptr), &XCloseDisplay);
}

::Window inputFocus (Display* display)
{
    ::Window focus = 0;
    int revertTo = 0;
    XGetInputFocus (display, &focus, &revertTo);
    return focus;
}

// Idles the window until `done` holds or the deadline passes; whether it held.
template <typename Condition>
bool idleUntil (lv2::EmbeddedWindow& window, Condition done)
{
    for (const auto start = juce::Time::getMillisecondCounter();
         juce::Time::getMillisecondCounter() - start < deadlineMs;)
    {
        if (done())
            return true;
        window.idleFor (idleRoundMs);
    }
    return done();
}

// Whether any client asks for the keys typed over the window.
bool asksForKeys (Display* display, ::Window window)
{
    XWindowAttributes attributes {};
    return XGetWindowAttributes (display, window, &attributes) != 0
        && (attributes.all_event_masks & (KeyPressMask | KeyReleaseMask)) != 0;
}

juce::Point<int> onScreen (Display* display, ::Window window, juce::Point<int> position)
{
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates (display, window, DefaultRootWindow (display), position.x, position.y, &x, &y, &child);
    return { x, y };
}

// A bare X server has none of the atoms a window manager defines, which the framework names.
const auto* const atoms = testing::AddGlobalTestEnvironment (windowManagerAtomsEnvironment());

struct GtkHost : testing::Test
{
    static void SetUpTestSuite() { ASSERT_TRUE (gdk_init_check (nullptr, nullptr)) << "GDK found no X display"; }
};

// The harness is what it claims: an X error anywhere in the process ends it, as in the host.
TEST_F (GtkHost, AnyXErrorEndsTheProcess)
{
    // The child starts afresh rather than sharing this process's X connections.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (
        {
            const auto display = openDisplay();
            XSetInputFocus (display.get(), 0x7ffffff, RevertToParent, CurrentTime);
            XSync (display.get(), False);
            std::exit (0);
        },
        testing::ExitedWithCode (1), "X Window System error");
}

// A click in the plug-in's window gives the keyboard to the host's window that holds it, never to
// the application that had it when the pointer came in, and survives that window going away.
TEST_F (GtkHost, ClicksGiveTheKeyboardOnlyToTheHostsWindowAroundThePlugins)
{
    juce::ScopedJuceInitialiser_GUI framework;
    lv2::World world (juce::StringArray (juce::File (MORVANE_LV2_BUNDLE).getFullPathName()));
    lv2::Instance plugin (world, MORVANE_LV2_URI, 48000.0, 512);
    const auto display = openDisplay();
    ASSERT_NE (display, nullptr);

    struct Row
    {
        const char* what;
        bool focusedWindowCloses;
    };
    const Row rows[] = { { "another application keeps its window", false },
                         { "another application closes its window before the click", true } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        lv2::EmbeddedWindow window (world, plugin, 1.0f);
        ASSERT_TRUE (idleUntil (window, [&] { return window.pixels().isValid(); }));

        const auto other = openDisplay();
        const auto typedIn =
            XCreateSimpleWindow (other.get(), DefaultRootWindow (other.get()), 1100, 0, 50, 50, 0, 0, 0);
        XMapWindow (other.get(), typedIn);
        XSync (other.get(), False);
        XSetInputFocus (other.get(), typedIn, RevertToParent, CurrentTime);
        XSync (other.get(), False);
        ASSERT_EQ (inputFocus (display.get()), typedIn);

        const auto key = WindowLayout::keyBounds (size_t { 4 }).getCentre();
        // The window hears of the pointer coming in while the other application has the keyboard:
        // it then stops asking for the keys typed over it (a plug-in that never does is given the
        // deadline, and then fails on where the keyboard goes).
        const auto pointerCameIn = [&]
        {
            idleUntil (window, [&] { return ! asksForKeys (display.get(), window.pluginWindow()); });
            if (row.focusedWindowCloses)
            {
                XDestroyWindow (other.get(), typedIn);
                XSync (other.get(), False);
            }
        };
        const auto clicked =
            morvane::tools::clickAt (onScreen (display.get(), window.pluginWindow(), key), pointerCameIn);
        ASSERT_TRUE (clicked) << "no XTest on this display";

        const auto host = window.hostWindow();
        ASSERT_TRUE (idleUntil (window, [&] { return inputFocus (display.get()) == host; }))
            << "the keyboard is with window 0x" << std::hex << inputFocus (display.get()) << ", the host's is 0x"
            << host << ", the other application's 0x" << typedIn;

        // The pointer is still over the plug-in's window: the space bar reaches the host all the same.
        XSelectInput (display.get(), host, KeyPressMask);
        XSync (display.get(), False);
        const auto space = XKeysymToKeycode (display.get(), XK_space);
        XTestFakeKeyEvent (display.get(), space, True, CurrentTime);
        XTestFakeKeyEvent (display.get(), space, False, CurrentTime);
        XSync (display.get(), False);
        XEvent event {};
        EXPECT_TRUE (
            idleUntil (window, [&] { return XCheckTypedWindowEvent (display.get(), host, KeyPress, &event) == True; }));
        XSelectInput (display.get(), host, NoEventMask);
        XSync (display.get(), False);
        if (! row.focusedWindowCloses)
            XDestroyWindow (other.get(), typedIn);
        XSync (other.get(), False);
    }
}
} // namespace
