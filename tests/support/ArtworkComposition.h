#pragma once

#include "ImageCatalogue.h"
#include "WindowLayout.h"

#include <vector>

namespace morvane::test
{
// What the window must show, put together in screen pixels from the artwork files of one density:
// the background, then every frame asked for blitted whole at its window position times the
// density, with no scaling anywhere.
struct ArtworkComposition
{
    using Role = ImageCatalogue::Role;

    explicit ArtworkComposition (int pixelsPerUnit)
        : density (pixelsPerUnit), image (juce::Image::ARGB, WindowLayout::width * density,
                                          WindowLayout::height * density, true, juce::SoftwareImageType())
    {
        blit (Role::background, 0, {});
    }

    void blit (Role role, int frame, juce::Point<int> at)
    {
        const auto strip = ImageCatalogue::load (role, density);
        const int height = strip.getHeight() / ImageCatalogue::info (role).frameCount;
        juce::Graphics g (image);
        g.drawImageAt (strip.getClippedImage ({ 0, frame * height, strip.getWidth(), height }), at.x * density,
                       at.y * density);
    }

    // The keyboard, which lies over the background and over the edges of some glows.
    void blitKeys (size_t litKey)
    {
        for (size_t key = 0; key < WindowLayout::keys.size(); ++key)
            blit (WindowLayout::keys[key].black ? Role::keyBlack : Role::keyWhite, key == litKey ? 1 : 0,
                  WindowLayout::keyBounds (key).getPosition());
    }

    // The composition inside some areas of the window (in window units) and transparent elsewhere:
    // a picture to wait for, which leaves the rest of the window free to show anything.
    juce::Image within (const std::vector<juce::Rectangle<int>>& areas) const
    {
        juce::Image picture (juce::Image::ARGB, image.getWidth(), image.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (picture);
        for (const auto& area : areas)
        {
            const auto pixels = area * density;
            g.drawImageAt (image.getClippedImage (pixels), pixels.getX(), pixels.getY());
        }
        return picture;
    }

    int density;
    juce::Image image;
};
} // namespace morvane::test
