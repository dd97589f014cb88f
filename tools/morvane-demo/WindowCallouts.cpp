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

struct Callout
{
    int number;
    juce::Rectangle<int> area;
    bool labelLeft; // the number sits left of the area, else right
};

juce::Rectangle<int> unionOf (juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    return a.getUnion (b);
}

std::vector<Callout> callouts()
{
    using namespace WindowLayout;
    auto readouts = unionOf (readoutBounds (levelColumn), readoutBounds (hpfColumn));
    auto keyRow = keyBounds (size_t { 0 });
    for (size_t k = 1; k < keys.size(); ++k)
        keyRow = keyRow.getUnion (keyBounds (k));
    const auto screen = imageBounds (ImageCatalogue::Role::levelDial, dialOrigin)
                            .getUnion (imageBounds (ImageCatalogue::Role::levelLamp, levelLampOrigin))
                            .getUnion (imageBounds (ImageCatalogue::Role::hpfLamp, hpfLampOrigin));
    return { { 1, enableSwitchBounds(), true },
             { 2, sliderBounds (levelColumn), true },
             { 3, sliderBounds (driveColumn), true },
             { 4, sliderBounds (hpfColumn), true },
             { 5, readouts, true },
             { 6, keyRow, true },
             { 7, screen, false },
             { 8, logoBounds(), false },
             { 9, notificationBounds(), false } };
}
} // namespace

juce::Image drawCallouts (const juce::Image& window)
{
    if (window.getWidth() != WindowLayout::width || window.getHeight() != WindowLayout::height)
        throw std::runtime_error ("the snapshot is not the 480 x 640 window");

    juce::Image picture (juce::Image::ARGB, window.getWidth() + 2 * margin, window.getHeight() + 2 * margin, true);
    juce::Graphics g (picture);
    g.fillAll (paper);
    g.drawImageAt (window, margin, margin);
    g.setFont (juce::Font ("DejaVu Sans", 17.0f, juce::Font::bold));
    for (const auto& callout : callouts())
    {
        const auto area = callout.area.translated (margin, margin).toFloat();
        g.setColour (marker);
        g.drawRoundedRectangle (area.expanded (2.0f), 4.0f, 2.5f);
        const float x = callout.labelLeft ? area.getX() - badgeRadius - 6.0f : area.getRight() + badgeRadius + 6.0f;
        const auto centre =
            juce::Point<float> (juce::jlimit (badgeRadius + 2.0f, (float) picture.getWidth() - badgeRadius - 2.0f, x),
                                juce::jmax (badgeRadius + 2.0f, area.getY() + badgeRadius));
        const auto badge = juce::Rectangle<float> (2.0f * badgeRadius, 2.0f * badgeRadius).withCentre (centre);
        g.fillEllipse (badge);
        g.setColour (juce::Colours::white);
        g.drawText (juce::String (callout.number), badge, juce::Justification::centred);
    }
    return picture;
}
} // namespace morvane::demo
