#include "ImageCatalogue.h"

#include "MorvaneImages.h"

namespace ImageCatalogue
{
namespace
{
// Built on first use rather than at start-up: the resource unit sets its pointers during static
// initialisation, in an order relative to this unit that nothing guarantees.
const std::array<CompiledData, roles.size()>& compiledImages()
{
    using namespace MorvaneImages;
    static const std::array<CompiledData, roles.size()> table{ {
        { intro_flash_png, intro_flash_pngSize },
        { background_png, background_pngSize },
        { drive_glow_1_png, drive_glow_1_pngSize },
        { drive_glow_2_png, drive_glow_2_pngSize },
        { drive_glow_3_png, drive_glow_3_pngSize },
        { drive_glow_4_png, drive_glow_4_pngSize },
        { drive_glow_5_png, drive_glow_5_pngSize },
        { enable_switch_png, enable_switch_pngSize },
        { hpf_lamp_png, hpf_lamp_pngSize },
        { key_black_png, key_black_pngSize },
        { key_white_png, key_white_pngSize },
        { logo_png, logo_pngSize },
        { level_lamp_png, level_lamp_pngSize },
        { drive_dial_png, drive_dial_pngSize },
        { hpf_dial_png, hpf_dial_pngSize },
        { level_dial_png, level_dial_pngSize },
        { digits_png, digits_pngSize },
        { meter_glow_png, meter_glow_pngSize },
        { thumb_drive_png, thumb_drive_pngSize },
        { thumb_hpf_png, thumb_hpf_pngSize },
        { thumb_level_png, thumb_level_pngSize },
    } };
    return table;
}
} // namespace

CompiledData compiledData (Role role) noexcept { return compiledImages()[static_cast<std::size_t> (role)]; }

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
