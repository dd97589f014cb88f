/*
 * Builds the seven-segment glyph outlines. glyph looks up a digit's row in digitSegments and adds
 * one pointed bar per lit segment through addSegment and addBar. Every corner passes through
 * sheared, so the whole glyph leans forward about the cell's middle. The decimal-point index is
 * handled apart as a small square, and allSegments is glyph 8, whose row lights all seven
 * segments.
 */
#include "SevenSegment.h"

#include <array>

namespace artgen::segments
{
namespace
{
// Segment centre lines in cell units, inside the 16-by-17 cell.
constexpr float left = 3.0f;
constexpr float right = 13.0f;
constexpr float top = 1.5f;
constexpr float bottom = 15.5f;
constexpr float middle = (top + bottom) * 0.5f;
constexpr float thickness = 2.2f;
constexpr float joint = 0.6f;  // gap between neighbouring segments
constexpr float slant = 0.12f; // the classic forward lean, as a shear of x by y

enum Segment
{
    a, // top
    b, // upper right
    c, // lower right
    d, // bottom
    e, // lower left
    f, // upper left
    g, // middle
    segmentCount
};

using SegmentSet = std::array<bool, segmentCount>;

// Row n holds the segments of digit n, in the order a to g of Segment.
constexpr std::array<SegmentSet, 10> digitSegments{ {
    { true, true, true, true, true, true, false },
    { false, true, true, false, false, false, false },
    { true, true, false, true, true, false, true },
    { true, true, true, true, false, false, true },
    { false, true, true, false, false, true, true },
    { true, false, true, true, false, true, true },
    { true, false, true, true, true, true, true },
    { true, true, true, false, false, false, false },
    { true, true, true, true, true, true, true },
    { true, true, true, true, false, true, true },
} };

juce::Point<float> sheared (juce::Point<float> origin, float x, float y)
{
    // Points above the middle line move right and points below move left; for example top (1.5)
    // shifts by 0.12 × 7 = +0.84 and bottom (15.5) by −0.84.
    return origin + juce::Point<float> (x + slant * (middle - y), y);
}

// A bar with pointed ends from (x1, y1) to (x2, y2), horizontal or vertical.
void addBar (juce::Path& path, juce::Point<float> origin, float x1, float y1, float x2, float y2)
{
    // The bar is a hexagon: its two end points lie on the centre line and the other four corners
    // are set h in from the ends and h off the line.
    const float h = thickness * 0.5f;
    // A bar counts as horizontal only when both ends share y; otherwise it is vertical and only x1
    // is used.
    const bool horizontal = y1 == y2;
    const std::array<juce::Point<float>, 6> corners = horizontal
                                                          ? std::array<juce::Point<float>, 6>{ { { x1, y1 },
                                                                                                 { x1 + h, y1 - h },
                                                                                                 { x2 - h, y1 - h },
                                                                                                 { x2, y1 },
                                                                                                 { x2 - h, y1 + h },
                                                                                                 { x1 + h, y1 + h } } }
                                                          : std::array<juce::Point<float>, 6>{ { { x1, y1 },
                                                                                                 { x1 + h, y1 + h },
                                                                                                 { x1 + h, y2 - h },
                                                                                                 { x1, y2 },
                                                                                                 { x1 - h, y2 - h },
                                                                                                 { x1 - h, y1 + h } } };

    path.startNewSubPath (sheared (origin, corners[0].x, corners[0].y));

    for (size_t i = 1; i < corners.size(); ++i)
        path.lineTo (sheared (origin, corners[i].x, corners[i].y));

    path.closeSubPath();
}

void addSegment (juce::Path& path, juce::Point<float> origin, int segment)
{
    switch (segment)
    {
        // Each bar is shortened by the joint at both ends so neighbours never touch; segment a
        // runs from 3.6 to 12.4.
        case a: addBar (path, origin, left + joint, top, right - joint, top); break;
        case b: addBar (path, origin, right, top + joint, right, middle - joint); break;
        case c: addBar (path, origin, right, middle + joint, right, bottom - joint); break;
        case d: addBar (path, origin, left + joint, bottom, right - joint, bottom); break;
        case e: addBar (path, origin, left, middle + joint, left, bottom - joint); break;
        case f: addBar (path, origin, left, top + joint, left, middle - joint); break;
        case g: addBar (path, origin, left + joint, middle, right - joint, middle); break;
        // Values outside the seven segments add nothing.
        default: break;
    }
}

void addDecimalPoint (juce::Path& path, juce::Point<float> origin)
{
    // Centred in the gap that the read-out leaves between the digits either side of the point.
    constexpr float size = 2.6f;
    // Square of side 2.6 whose x is centred on 8.5 after shearing at the bottom row; its y is
    // centred 0.3 above the bottom line, without shear.
    path.addRectangle (sheared (origin, 8.5f - size * 0.5f, bottom).x, origin.y + bottom - size * 0.5f - 0.3f, size,
                       size);
}
} // namespace

juce::Path glyph (int glyphIndex, juce::Point<float> origin)
{
    juce::Path path;

    // The decimal point returns early, so digitSegments is indexed only for the ten digits.
    if (glyphIndex == decimalPointGlyph)
    {
        addDecimalPoint (path, origin);
        return path;
    }

    for (int segment = 0; segment < segmentCount; ++segment)
        if (digitSegments[(size_t) glyphIndex][(size_t) segment])
            addSegment (path, origin, segment);

    return path;
}

juce::Path allSegments (juce::Point<float> origin) { return glyph (8, origin); }
} // namespace artgen::segments
