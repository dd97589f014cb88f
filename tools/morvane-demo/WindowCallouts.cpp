/*
 * Frames a window snapshot on a paper-coloured margin and marks each part the guide numbers with
 * an outline and a filled badge carrying its number. The rectangles come from WindowLayout in
 * window coordinates: callouts() builds the list from the layout, and drawCallouts shifts each
 * rectangle by the margin before drawing it. The snapshot must be exactly the layout's width and
 * height, or the rectangles would land on the wrong parts.
 */
#include "WindowCallouts.h"

#include "WindowLayout.h"

#include <stdexcept>
#include <vector>

namespace morvane::demo
{
namespace
{
constexpr int margin = 44;
constexpr float badgeRadius = 15.0f;
const juce::Colour paper (0xfffbfaf7);
const juce::Colour marker (0xffe0762b);

// Where a number sits: beside the area's top, inside its top-left corner, or under it.
enum class Place
{
    left,
    right,
    inside,
    below
};

struct Callout
{
    int number;
    juce::Rectangle<int> area;
    Place place;
};

// Each badge keeps a 6 px gap from the area. For left, with radius 15 the centre sits 21 px left
// of the area's x and 15 px below its top, so the badge's top lines up with the area's top. Inside
// puts the centre 21 px in from both edges of the top-left corner.
juce::Point<float> badgeCentre (juce::Rectangle<float> area, Place place)
{
    constexpr float gap = 6.0f;
    switch (place)
    {
    case Place::left:
        return { area.getX() - badgeRadius - gap, area.getY() + badgeRadius };
    case Place::right:
        return { area.getRight() + badgeRadius + gap, area.getY() + badgeRadius };
    case Place::inside:
        return { area.getX() + badgeRadius + gap, area.getY() + badgeRadius + gap };
    case Place::below:
        return { area.getCentreX(), area.getBottom() + badgeRadius + gap };
    }
    // Reached only for a value outside the four enumerators.
    return area.getCentre();
}

juce::Rectangle<int> unionOf (juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    return a.getUnion (b);
}

std::vector<Callout> callouts()
{
    using namespace WindowLayout;
    auto readouts = unionOf (readoutBounds (levelColumn), readoutBounds (hpfColumn));
    // The key row's box starts as the first key's bounds and grows by the union with every further
    // key's.
    auto keyRow = keyBounds (size_t { 0 });
    for (size_t k = 1; k < keys.size(); ++k)
        keyRow = keyRow.getUnion (keyBounds (k));
    const auto screen = imageBounds (ImageCatalogue::Role::levelDial, dialOrigin)
                            .getUnion (imageBounds (ImageCatalogue::Role::levelLamp, levelLampOrigin))
                            .getUnion (imageBounds (ImageCatalogue::Role::hpfLamp, hpfLampOrigin));
    return { { 1, enableSwitchBounds(), Place::left },
             { 2, sliderBounds (levelColumn), Place::inside },
             { 3, sliderBounds (driveColumn), Place::inside },
             { 4, sliderBounds (hpfColumn), Place::inside },
             { 5, readouts, Place::left },
             { 6, keyRow, Place::left },
             { 7, screen, Place::right },
             { 8, logoBounds(), Place::left },
             { 9, notificationBounds(), Place::below } };
}
} // namespace

juce::Image drawCallouts (const juce::Image& window)
{
    if (window.getWidth() != WindowLayout::width || window.getHeight() != WindowLayout::height)
        throw std::runtime_error ("the snapshot is not the 480 x 640 window");

    // The canvas is 2 × 44 = 88 px wider and taller than the window, which leaves room for badges
    // outside the window's edges.
    juce::Image picture (juce::Image::ARGB, window.getWidth() + 2 * margin, window.getHeight() + 2 * margin, true);
    juce::Graphics g (picture);
    g.fillAll (paper);
    g.drawImageAt (window, margin, margin);
    g.setFont (juce::Font ("DejaVu Sans", 17.0f, juce::Font::bold));
    for (const auto& callout : callouts())
    {
        // Layout rectangles are in window coordinates, and the margin moves them onto the canvas.
        const auto area = callout.area.translated (margin, margin).toFloat();
        g.setColour (marker);
        // Expanded by 2 px so the outline sits just around the part rather than over its edge.
        g.drawRoundedRectangle (area.expanded (2.0f), 4.0f, 2.5f);
        const auto badge = juce::Rectangle<float> (2.0f * badgeRadius, 2.0f * badgeRadius)
                               .withCentre (badgeCentre (area, callout.place));
        g.fillEllipse (badge);
        g.setColour (juce::Colours::white);
        g.drawText (juce::String (callout.number), badge, juce::Justification::centred);
    }
    return picture;
}
} // namespace morvane::demo
