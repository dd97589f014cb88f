#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstddef>

// Every picture the window shows is one of these compiled-in PNGs, known by its role. Film strips
// stack their frames vertically, each of the full width; a frame is the image height over the
// frame count. Images are decoded through the framework's cache each time they are drawn, so no
// control or editor keeps decoded artwork of its own.
namespace ImageCatalogue
{
// Every image once: its role, its file in resources/ (without ".png"), its size and its frame count,
// in the order the images are compiled in. The roles, the table below and the compiled data all
// follow from this list; the build compiles every PNG in resources/.
#define MORVANE_IMAGES(IMAGE)                                                                                          \
    IMAGE (introFlash, intro_flash, 480, 8960, 14)                                                                     \
    IMAGE (background, background, 480, 640, 1)                                                                        \
    IMAGE (driveGlow1, drive_glow_1, 84, 155, 1)                                                                       \
    IMAGE (driveGlow2, drive_glow_2, 185, 53, 1)                                                                       \
    IMAGE (driveGlow3, drive_glow_3, 19, 93, 1)                                                                        \
    IMAGE (driveGlow4, drive_glow_4, 88, 110, 1)                                                                       \
    IMAGE (driveGlow5, drive_glow_5, 138, 82, 1)                                                                       \
    IMAGE (enableSwitch, enable_switch, 42, 84, 2)                                                                     \
    IMAGE (hpfLamp, hpf_lamp, 63, 51, 1)                                                                               \
    IMAGE (keyBlack, key_black, 51, 142, 2)                                                                            \
    IMAGE (keyWhite, key_white, 51, 142, 2)                                                                            \
    IMAGE (logo, logo, 238, 47, 1)                                                                                     \
    IMAGE (levelLamp, level_lamp, 68, 49, 1)                                                                           \
    IMAGE (driveDial, drive_dial, 72, 864, 12)                                                                         \
    IMAGE (hpfDial, hpf_dial, 72, 864, 12)                                                                             \
    IMAGE (levelDial, level_dial, 72, 864, 12)                                                                         \
    IMAGE (digits, digits, 16, 187, 11)                                                                                \
    IMAGE (meterGlow, meter_glow, 78, 80, 1)                                                                           \
    IMAGE (thumbDrive, thumb_drive, 84, 375, 5)                                                                        \
    IMAGE (thumbHpf, thumb_hpf, 84, 375, 5)                                                                            \
    IMAGE (thumbLevel, thumb_level, 84, 375, 5)

enum class Role
{
#define MORVANE_IMAGE_ROLE(role, file, width, height, frames) role,
    MORVANE_IMAGES (MORVANE_IMAGE_ROLE)
#undef MORVANE_IMAGE_ROLE
};

struct RoleInfo
{
    const char* name; // also the file name in resources/, without ".png"
    int width;
    int height;
    int frameCount;
};

// A role's enumerator is its index.
inline constexpr std::array roles {
#define MORVANE_IMAGE_INFO(role, file, width, height, frames) RoleInfo { #file, width, height, frames },
    MORVANE_IMAGES (MORVANE_IMAGE_INFO)
#undef MORVANE_IMAGE_INFO
};
inline constexpr std::size_t roleCount = roles.size();

constexpr const RoleInfo& info (Role role) noexcept
{
    return roles[static_cast<std::size_t> (role)];
}

struct CompiledData
{
    const void* data;
    int sizeInBytes;
};

// The PNG bytes as compiled into the plug-in.
CompiledData compiledData (Role role) noexcept;

// The decoded image, from the framework's cache; an undecodable entry gives an invalid image,
// whose width and height are 0.
juce::Image load (Role role);

// The height of one frame of a strip: 0 for an invalid image, so nothing gets drawn from it.
int frameHeight (const juce::Image& strip, int frameCount) noexcept;

// Blits frame `frame` of the strip unscaled with its top-left corner at (x, y).
void drawFrame (juce::Graphics& g, const juce::Image& strip, int frameCount, int frame, int x, int y);
} // namespace ImageCatalogue
