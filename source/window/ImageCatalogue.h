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

// Every image comes at two pixel densities: the standard set in resources/, one pixel per window
// unit, and the high-density set in resources/2x/, painted at twice the resolution for screens that
// show the window at twice its size or more. A role's size in the table is in window units.
inline constexpr int standardDensity = 1;
inline constexpr int highDensity = 2;
inline constexpr std::array densities { standardDensity, highDensity };

constexpr const RoleInfo& info (Role role) noexcept
{
    return roles[static_cast<std::size_t> (role)];
}

// The density of artwork for a context that draws `physicalPixelsPerUnit` screen pixels per window
// unit: the high-density set from 1.5 on, where the standard set would be enlarged by half or
// more, and the standard set below.
int densityForScale (float physicalPixelsPerUnit) noexcept;

// The density of artwork for what `g` draws on.
int densityFor (const juce::Graphics& g);

struct CompiledData
{
    const void* data;
    int sizeInBytes;
};

// The PNG bytes of one density as compiled into the plug-in.
CompiledData compiledData (Role role, int density = standardDensity) noexcept;

// The decoded image of one density, from the framework's cache; an undecodable entry gives an
// invalid image, whose width and height are 0.
juce::Image load (Role role, int density = standardDensity);

// The height of one frame of a strip, in the strip's pixels: 0 for an invalid image, so nothing gets
// drawn from it.
int frameHeight (const juce::Image& strip, int frameCount) noexcept;

// Blits frame `frame` of a strip of `density` with its top-left corner at (x, y) in window units,
// at the frame's size in window units: pixel for pixel where the context draws `density` screen
// pixels per unit.
void drawFrame (juce::Graphics& g, const juce::Image& strip, int frameCount, int frame, int x, int y,
                int density = standardDensity);

// The same for a role's strip, in the density the context calls for.
void drawFrame (juce::Graphics& g, Role role, int frame, int x, int y);
} // namespace ImageCatalogue
