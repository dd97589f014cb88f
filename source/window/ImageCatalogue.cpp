/*
 * Maps each role to its compiled-in PNG bytes at one of two densities, decodes them through the
 * framework's image cache, and blits single frames of film strips. The role-based drawFrame asks
 * the context for its density, loads that density's strip and hands it to the strip-based
 * drawFrame. That one divides the strip's pixel size by the density to get window units, so
 * artwork of either density lands on the same window area.
 */
#include "ImageCatalogue.h"

#include "MorvaneImages.h"
#include "MorvaneImages2x.h"

namespace ImageCatalogue
{
namespace
{
// The scale where the high-density set takes over: a scale of 1.25 gives the standard set, while
// 1.5 or 2.0 gives the high one.
constexpr float highDensityFromScale = 1.5f;

using CompiledSet = std::array<CompiledData, roleCount>;

// Built on first use rather than at start-up: the resource units set their pointers during static
// initialisation, in an order relative to this unit that nothing guarantees.
const CompiledSet& compiledImages (int density)
{
    static const CompiledSet standard { {
#define MORVANE_IMAGE_DATA(role, file, width, height, frames)                                                          \
    { MorvaneImages::file##_png, MorvaneImages::file##_pngSize },
        MORVANE_IMAGES (MORVANE_IMAGE_DATA)
#undef MORVANE_IMAGE_DATA
    } };
    static const CompiledSet high { {
#define MORVANE_IMAGE_DATA(role, file, width, height, frames)                                                          \
    { MorvaneImages2x::file##_png, MorvaneImages2x::file##_pngSize },
        MORVANE_IMAGES (MORVANE_IMAGE_DATA)
#undef MORVANE_IMAGE_DATA
    } };
    // Any density other than highDensity falls back to the standard set.
    return density == highDensity ? high : standard;
}
} // namespace

int densityForScale (float physicalPixelsPerUnit) noexcept
{
    return physicalPixelsPerUnit >= highDensityFromScale ? highDensity : standardDensity;
}

int densityFor (const juce::Graphics& g)
{
    return densityForScale (g.getInternalContext().getPhysicalPixelScaleFactor());
}

CompiledData compiledData (Role role, int density) noexcept
{
    return compiledImages (density)[static_cast<std::size_t> (role)];
}

juce::Image load (Role role, int density)
{
    const auto compiled = compiledData (role, density);
    return juce::ImageCache::getFromMemory (compiled.data, compiled.sizeInBytes);
}

int frameHeight (const juce::Image& strip, int frameCount) noexcept
{
    // A frame count of zero or less gives height 0 rather than a division by zero.
    return frameCount > 0 ? strip.getHeight() / frameCount : 0;
}

void drawFrame (juce::Graphics& g, const juce::Image& strip, int frameCount, int frame, int x, int y, int density)
{
    const int height = frameHeight (strip, frameCount);
    const int width = strip.getWidth();
    // The source is the frame's rows in strip pixels, and the destination is that size over
    // density. A high-density dial strip of 144 by 1728 pixels in 12 frames gives 144 by 144
    // source pixels drawn into 72 by 72 units, with frame 3 starting at row 432.
    g.drawImage (strip, x, y, width / density, height / density, 0, frame * height, width, height);
}

void drawFrame (juce::Graphics& g, Role role, int frame, int x, int y)
{
    // Density is read from the context on every call, so the strip loaded matches what g draws on.
    const int density = densityFor (g);
    drawFrame (g, load (role, density), info (role).frameCount, frame, x, y, density);
}
} // namespace ImageCatalogue
