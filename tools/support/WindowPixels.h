#pragma once

#include <juce_graphics/juce_graphics.h>

namespace morvane::tools
{
// What the X server shows of a window (X11 window id), as an image of the window's size, every pixel
// opaque:
// an invalid image when there is no display or no such window.
juce::Image windowPixels (unsigned long window);
} // namespace morvane::tools
