#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace morvane::tools
{
// Where a picture first differs from an expected one whose transparent pixels may show anything
// (opaque pixels are compared by colour); nothing when it shows all of it, (0, 0) when the sizes differ.
std::optional<juce::Point<int>> firstDifference (const juce::Image& shown, const juce::Image& expected);

// True for two valid pictures of the same size whose pixels all agree.
bool samePixels (const juce::Image& a, const juce::Image& b);
} // namespace morvane::tools
