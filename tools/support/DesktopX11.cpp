/*
 * X11 version of the desktop functions. Each call opens its own connection to the display named by
 * DISPLAY, and DisplayPtr closes it on every return. windowPixels asks the server for a viewable
 * window's contents and copies each pixel into an opaque image; screenPixels reuses it on the root
 * window. clickAt uses the XTest extension and synchronises after the motion, so afterMove sees
 * the pointer already moved.
 */
#include "Desktop.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdint>
#include <memory>

namespace morvane::tools
{
namespace
{
using DisplayPtr = std::unique_ptr<Display, decltype (&XCloseDisplay)>;

DisplayPtr openDisplay()
{
    return DisplayPtr (XOpenDisplay (nullptr), &XCloseDisplay);
}
} // namespace

juce::Image windowPixels (void* nativeWindow)
{
    const auto display = openDisplay();
    // The native handle carries the X window id in the pointer's bits.
    const auto window = (Window) reinterpret_cast<std::uintptr_t> (nativeWindow);
    XWindowAttributes attributes;
    // The server has no pixels for a window that is not mapped yet (asking would be an X error).
    if (display == nullptr || XGetWindowAttributes (display.get(), window, &attributes) == 0
        || attributes.map_state != IsViewable)
        return {};

    const auto destroy = [] (XImage* image) { XDestroyImage (image); };
    const std::unique_ptr<XImage, decltype (destroy)> shown (
        XGetImage (display.get(), window, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height, AllPlanes,
                   ZPixmap),
        destroy);
    if (shown == nullptr)
        return {};

    juce::Image image (juce::Image::ARGB, attributes.width, attributes.height, false, juce::SoftwareImageType());
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
        {
            // Each mask isolates one channel and the shift brings it into 0 to 255. For example,
            // with a red mask of 0xFF0000, the pixel 0x336699 gives red 0x33, green 0x66, blue
            // 0x99.
            const auto pixel = XGetPixel (shown.get(), x, y);
            image.setPixelAt (x, y,
                              juce::Colour ((juce::uint8) ((pixel & shown->red_mask) >> 16),
                                            (juce::uint8) ((pixel & shown->green_mask) >> 8),
                                            (juce::uint8) (pixel & shown->blue_mask)));
        }
    return image;
}

bool hasDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}

void ignoreWindowSystemErrors()
{
    // The handler ignores every error and returns 0.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}

juce::Image screenPixels()
{
    const auto display = openDisplay();
    if (display == nullptr)
        return {};
    return windowPixels (reinterpret_cast<void*> (DefaultRootWindow (display.get())));
}

bool clickAt (juce::Point<int> screenPosition, const std::function<void()>& afterMove)
{
    const auto display = openDisplay();
    int eventBase, errorBase, major, minor;
    if (display == nullptr || ! XTestQueryExtension (display.get(), &eventBase, &errorBase, &major, &minor))
        return false;
    // A screen of -1 means the pointer's current screen.
    XTestFakeMotionEvent (display.get(), -1, screenPosition.x, screenPosition.y, CurrentTime);
    // Waits until the server has processed the motion, so that afterMove runs with the pointer
    // already in place.
    XSync (display.get(), False);
    afterMove();
    XTestFakeButtonEvent (display.get(), Button1, True, CurrentTime);
    XTestFakeButtonEvent (display.get(), Button1, False, CurrentTime);
    // Sends the press and release to the server now, without waiting for any reply.
    XFlush (display.get());
    return true;
}
} // namespace morvane::tools
