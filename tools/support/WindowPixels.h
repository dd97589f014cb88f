#pragma once

#include <juce_graphics/juce_graphics.h>

namespace morvane::tools
{
// What the X server shows of a window (X11 window id), as an image of the window's size, every pixel
// opaque:
// an invalid image when there is no display or no such window.
juce::Image windowPixels (unsigned long window);

// True for two valid pictures of the same size whose pixels all agree.
bool samePixels (const juce::Image& a, const juce::Image& b);
} // namespace morvane::tools
