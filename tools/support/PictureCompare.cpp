/*
 * Compares images pixel by pixel in row order, top row first. firstDifference treats the expected
 * image's non-opaque pixels as anything goes and ignores the shown image's alpha. samePixels needs
 * every pixel, alpha included, to match.
 */
#include "PictureCompare.h"

namespace morvane::tools
{
std::optional<juce::Point<int>> firstDifference (const juce::Image& shown, const juce::Image& expected)
{
    // A missing picture or a size mismatch also reports (0, 0).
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
