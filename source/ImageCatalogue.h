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
enum class Role
{
    introFlash,
    background,
    driveGlow1,
    driveGlow2,
    driveGlow3,
    driveGlow4,
    driveGlow5,
    enableSwitch,
    hpfLamp,
    keyBlack,
    keyWhite,
    logo,
    levelLamp,
    driveDial,
    hpfDial,
    levelDial,
    digits,
    meterGlow,
    thumbDrive,
    thumbHpf,
    thumbLevel
};

struct RoleInfo
{
    const char* name; // also the file name in resources/, without ".png"
    int width;
    int height;
    int frameCount;
};

// In the order the images are compiled in; a role's enumerator is its index.
inline constexpr std::array<RoleInfo, 21> roles{ {
    { "intro_flash", 480, 8960, 14 }, { "background", 480, 640, 1 },  { "drive_glow_1", 84, 155, 1 },
    { "drive_glow_2", 185, 53, 1 },   { "drive_glow_3", 19, 93, 1 },  { "drive_glow_4", 88, 110, 1 },
    { "drive_glow_5", 138, 82, 1 },   { "enable_switch", 42, 84, 2 }, { "hpf_lamp", 63, 51, 1 },
    { "key_black", 51, 142, 2 },      { "key_white", 51, 142, 2 },    { "logo", 238, 47, 1 },
    { "level_lamp", 68, 49, 1 },      { "drive_dial", 72, 864, 12 },  { "hpf_dial", 72, 864, 12 },
    { "level_dial", 72, 864, 12 },    { "digits", 16, 187, 11 },      { "meter_glow", 78, 80, 1 },
    { "thumb_drive", 84, 375, 5 },    { "thumb_hpf", 84, 375, 5 },    { "thumb_level", 84, 375, 5 },
} };

constexpr const RoleInfo& info (Role role) noexcept { return roles[static_cast<std::size_t> (role)]; }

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
