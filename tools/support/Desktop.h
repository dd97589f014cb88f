#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

// What the window system shows, and a user's pointer, for the tools and tests that look at real
// windows. One implementation per window system: DesktopX11.cpp and DesktopWindows.cpp.
namespace morvane::tools
{
// What the screen shows of a native window (an X11 window id or an HWND, as the framework's
// getNativeHandle() gives it), as an image of the window's size, every pixel opaque; an invalid
// image when there is no display, no such window or the window is not shown.
juce::Image windowPixels (void* nativeWindow);

// Whether windows can be shown at all: an X display is named (X11), always (Windows).
bool hasDisplay();

// A program that opens windows outside a GUI application calls this first: without a window manager
// the framework names X atoms that do not exist, and X's default error handler would end the
// process. Nothing to do on Windows.
void ignoreWindowSystemErrors();

// The whole screen.
juce::Image screenPixels();

// A real pointer click at a screen position, so that it reaches the window there as a user's would:
// the pointer comes in, `afterMove` runs once the window system has taken the move, then the button
// goes down and up. False when the window system cannot simulate one.
bool clickAt (juce::Point<int> screenPosition, const std::function<void()>& afterMove);
} // namespace morvane::tools
