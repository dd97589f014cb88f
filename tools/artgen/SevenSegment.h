#pragma once

#include <juce_graphics/juce_graphics.h>

// The segment geometry of the read-out glyphs. The digit strip and the dark, unlit segments
// printed in the background's number windows are drawn from the same outlines, so a lit digit
// lands exactly on its ghost.
namespace artgen::segments
{
constexpr int cellWidth = 16;
constexpr int cellHeight = 17;
constexpr int decimalPointGlyph = 10;

// The lit outline of glyph 0 to 9 or the decimal point, in a cell whose top-left is `origin`.
juce::Path glyph (int glyphIndex, juce::Point<float> origin);

// Every segment of a digit cell (an "8"), for the unlit ghosts.
juce::Path allSegments (juce::Point<float> origin);
} // namespace artgen::segments
