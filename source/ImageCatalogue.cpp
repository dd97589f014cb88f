#include "ImageCatalogue.h"

#include "MorvaneImages.h"

namespace ImageCatalogue
{
namespace
{
// Built on first use rather than at start-up: the resource unit sets its pointers during static
// initialisation, in an order relative to this unit that nothing guarantees.
const std::array<CompiledData, roleCount>& compiledImages()
{
    static const std::array<CompiledData, roleCount> table { {
#define MORVANE_IMAGE_DATA(role, file, width, height, frames)                                                          \
    { MorvaneImages::file##_png, MorvaneImages::file##_pngSize },
        MORVANE_IMAGES (MORVANE_IMAGE_DATA)
#undef MORVANE_IMAGE_DATA
    } };
    return table;
}
} // namespace

CompiledData compiledData (Role role) noexcept
{
    return compiledImages()[static_cast<std::size_t> (role)];
}

juce::Image load (Role role)
{
    const auto compiled = compiledData (role);
    return juce::ImageCache::getFromMemory (compiled.data, compiled.sizeInBytes);
}

int frameHeight (const juce::Image& strip, int frameCount) noexcept
{
    return frameCount > 0 ? strip.getHeight() / frameCount : 0;
}

void drawFrame (juce::Graphics& g, const juce::Image& strip, int frameCount, int frame, int x, int y)
{
    const int height = frameHeight (strip, frameCount);
    const int width = strip.getWidth();
    g.drawImage (strip, x, y, width, height, 0, frame * height, width, height);
}
} // namespace ImageCatalogue
