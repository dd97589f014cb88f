#pragma once

#include "ImageCatalogue.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

// Where the window puts its controls and overlays. The background is drawn around these places,
// and each overlay image is drawn so that it lines up with its spot on the background.
namespace artgen::layout
{
constexpr int windowWidth = 480;
constexpr int windowHeight = 640;

// How each setting draws on the status screen, repeated in the screen's legend.
enum class DialMark
{
    dot,
    ring,
    dashes
};

struct SliderColumn
{
    const char* caption;
    const char* unit;
    int x;               // left edge of the 84-pixel-wide slider
    int readoutX;        // first of the five 16-pixel digit cells
    juce::uint32 accent; // colour of the thumb's light and of the dial that shows the value
    DialMark mark;
};

constexpr int frameHeightOf (ImageCatalogue::Role role)
{
    return ImageCatalogue::info (role).height / ImageCatalogue::info (role).frameCount;
}

constexpr int sliderTop = 106;
constexpr int sliderWidth = ImageCatalogue::info (ImageCatalogue::Role::thumbLevel).width;
constexpr int sliderHeight = 280;
constexpr int thumbTravel = sliderHeight - 80; // the thumb's top moves from the slider's top down this far
constexpr int thumbFrameHeight = frameHeightOf (ImageCatalogue::Role::thumbLevel);
constexpr int readoutY = 406;

constexpr juce::uint32 levelOrange = 0xffff9a1f;
constexpr juce::uint32 driveRed = 0xffff3b2e;
constexpr juce::uint32 hpfBlue = 0xff3aa0ff;

constexpr std::array<SliderColumn, 3> sliderColumns{ {
    { "LEVEL", "%", 107, 112, levelOrange, DialMark::dot },
    { "DRIVE", "%", 198, 201, driveRed, DialMark::ring },
    { "HPF", "Hz", 288, 293, hpfBlue, DialMark::dashes },
} };

// Glyph cells that a right-aligned "%.1f" read-out can light: three digits, the point (drawn
// six pixels left of its pen) and the digit after it (pulled ten pixels left).
constexpr std::array<int, 4> readoutDigitOffsets{ 0, 16, 32, 54 };
constexpr int readoutPointOffset = 42;

constexpr juce::Point<int> dialOrigin{ 402, 99 };
constexpr int dialSize = ImageCatalogue::info (ImageCatalogue::Role::levelDial).width;

constexpr juce::Point<int> enableSwitchOrigin{ 12, 10 };
constexpr int enableSwitchSize = ImageCatalogue::info (ImageCatalogue::Role::enableSwitch).width;
constexpr juce::Point<int> logoOrigin{ 227, 7 };

// Images laid over the background at these top-left corners, lit by the settings and the level.
constexpr std::array<juce::Point<int>, 5> driveGlowOrigins{
    { { 0, 282 }, { 0, 445 }, { 0, 532 }, { 394, 209 }, { 335, 461 } }
};
constexpr juce::Point<int> hpfLampOrigin{ 416, 361 };
constexpr juce::Point<int> levelLampOrigin{ 398, 327 };
constexpr juce::Point<int> meterGlowOrigin{ 43, 56 };

// Centres of the round and hexagonal glass the lamps light up.
constexpr juce::Point<float> meterCentre{ 82.0f, 96.0f };
constexpr juce::Point<float> levelLampCentre{ 432.0f, 351.5f };
constexpr juce::Point<float> hpfLampCentre{ 447.5f, 386.5f };
constexpr float lampRadius = 15.0f;

struct Key
{
    const char* name;
    bool black;
    int x;
};

constexpr int keyWidth = ImageCatalogue::info (ImageCatalogue::Role::keyWhite).width;
constexpr int keyHeight = frameHeightOf (ImageCatalogue::Role::keyWhite);
constexpr int blackKeyY = 479;
constexpr int whiteKeyY = 562;

constexpr std::array<Key, 12> keys{ {
    { "C", false, 47 },
    { "C#", true, 75 },
    { "D", false, 103 },
    { "D#", true, 131 },
    { "E", false, 159 },
    { "F", false, 215 },
    { "F#", true, 243 },
    { "G", false, 271 },
    { "G#", true, 299 },
    { "A", false, 327 },
    { "A#", true, 355 },
    { "B", false, 383 },
} };

// Vents with heating coils behind them; the red glows make these coils look hot when Drive is up.
struct HeaterVent
{
    juce::Rectangle<float> opening;
    int coilCount;
    bool vertical;
};

inline const std::array<HeaterVent, 5> heaterVents{ {
    { { 12.0f, 292.0f, 60.0f, 136.0f }, 3, true },
    { { 6.0f, 451.0f, 172.0f, 11.0f }, 1, false },
    { { 4.0f, 540.0f, 10.0f, 78.0f }, 1, true },
    { { 405.0f, 219.0f, 64.0f, 90.0f }, 3, true },
    { { 416.0f, 484.0f, 46.0f, 54.0f }, 2, true },
} };

inline juce::Rectangle<int> keyBounds (const Key& key)
{
    return { key.x, key.black ? blackKeyY : whiteKeyY, keyWidth, keyHeight };
}
} // namespace artgen::layout
