/*
 * X11-only window capture and picture comparisons. windowPixels opens a connection to the default
 * display on each call, reads a viewable window's contents from the server and copies each pixel
 * into an opaque image. The comparisons walk both images row by row. firstDifference skips the
 * expected image's non-opaque pixels and ignores alpha in the shown one, while samePixels needs
 * every pixel to match exactly.
 */
#include "WindowPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace morvane::tools
{
juce::Image windowPixels (unsigned long window)
{
    // The deleter closes the connection on every return path.
    const std::unique_ptr<Display, decltype (&XCloseDisplay)> display (XOpenDisplay (nullptr), &XCloseDisplay);
    XWindowAttributes attributes;
    // The server has no pixels for a window that is not mapped yet (asking would be an X error).
    if (display == nullptr || XGetWindowAttributes (display.get(), (Window) window, &attributes) == 0
        || attributes.map_state != IsViewable)
        return {};

    // XGetImage's result is freed with XDestroyImage, which this deleter calls.
    const auto destroy = [] (XImage* image) { XDestroyImage (image); };
    const std::unique_ptr<XImage, decltype (destroy)> shown (
        XGetImage (display.get(), (Window) window, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height,
                   AllPlanes, ZPixmap),
        destroy);
    if (shown == nullptr)
        return {};

    juce::Image image (juce::Image::ARGB, attributes.width, attributes.height, false, juce::SoftwareImageType());
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
        {
            const auto pixel = XGetPixel (shown.get(), x, y);
            // The masks isolate each channel and the shifts scale it to 0 to 255. For example,
            // with a green mask of 0x00FF00, the pixel 0x336699 gives green 0x66.
            image.setPixelAt (x, y,
                              juce::Colour ((juce::uint8) ((pixel & shown->red_mask) >> 16),
                                            (juce::uint8) ((pixel & shown->green_mask) >> 8),
                                            (juce::uint8) (pixel & shown->blue_mask)));
        }
    return image;
}

std::optional<juce::Point<int>> firstDifference (const juce::Image& shown, const juce::Image& expected)
{
    // Returns (0, 0) for a missing picture or a size mismatch.
    if (! shown.isValid() || shown.getBounds() != expected.getBounds())
        return juce::Point<int>();
    for (int y = 0; y < expected.getHeight(); ++y)
        for (int x = 0; x < expected.getWidth(); ++x)
        {
            const auto wanted = expected.getPixelAt (x, y);
            if (wanted.isOpaque() && shown.getPixelAt (x, y).withAlpha (1.0f) != wanted)
                return juce::Point<int> (x, y);
        }
    return std::nullopt;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace morvane::tools
