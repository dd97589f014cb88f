#pragma once

#include "ImageCatalogue.h"
#include "WindowLayout.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

// Where the window puts its controls and overlays. The background is drawn around these places,
// and each overlay image is drawn so that it lines up with its spot on the background.
namespace artgen::layout
{
// The window's geometry is the plug-in's own; the artwork is painted around it.
using WindowLayout::dialOrigin;
using WindowLayout::driveGlowOrigins;
using WindowLayout::enableSwitchOrigin;
using WindowLayout::enableSwitchSize;
using WindowLayout::hpfLampOrigin;
using WindowLayout::Key;
using WindowLayout::keyBounds;
using WindowLayout::keys;
using WindowLayout::levelLampOrigin;
using WindowLayout::logoOrigin;
using WindowLayout::meterGlowOrigin;
using WindowLayout::readoutY;
using WindowLayout::sliderTop;
using WindowLayout::sliderWidth;

constexpr int windowWidth = WindowLayout::width;
constexpr int windowHeight = WindowLayout::height;
constexpr int sliderHeight = WindowLayout::sliderHeight;
constexpr int thumbTravel = sliderHeight - 80; // the thumb's top moves from the slider's top down this far
constexpr int thumbFrameHeight = WindowLayout::frameHeightOf (ImageCatalogue::Role::thumbLevel);
constexpr int dialSize = ImageCatalogue::info (ImageCatalogue::Role::levelDial).width;
constexpr int keyHeight = WindowLayout::keyHeight;
constexpr int blackKeyY = WindowLayout::blackKeyY;
constexpr int whiteKeyY = WindowLayout::whiteKeyY;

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
    int x;               // left edge of the slider
    int readoutX;        // first of the five digit cells
    juce::uint32 accent; // colour of the thumb's light and of the dial that shows the value
    DialMark mark;
};

constexpr juce::uint32 levelOrange = 0xffff9a1f;
constexpr juce::uint32 driveRed = 0xffff3b2e;
constexpr juce::uint32 hpfBlue = 0xff3aa0ff;

constexpr SliderColumn columnArt (WindowLayout::Column column, const char* caption, const char* unit,
                                  juce::uint32 accent, DialMark mark)
{
    return { caption, unit, WindowLayout::sliderColumns[column].x, WindowLayout::sliderColumns[column].readoutX,
             accent,  mark };
}

constexpr std::array<SliderColumn, 3> sliderColumns { {
    columnArt (WindowLayout::levelColumn, "LEVEL", "%", levelOrange, DialMark::dot),
    columnArt (WindowLayout::driveColumn, "DRIVE", "%", driveRed, DialMark::ring),
    columnArt (WindowLayout::hpfColumn, "HPF", "Hz", hpfBlue, DialMark::dashes),
} };

// Glyph cells that a right-aligned "%.1f" read-out can light: three digits, the point and the
// digit after it.
constexpr int readoutCell = WindowLayout::readoutCellWidth;
constexpr std::array<int, 4> readoutDigitOffsets { 0, readoutCell, 2 * readoutCell,
                                                   4 * readoutCell - WindowLayout::readoutPointPullback };
constexpr int readoutPointOffset = 3 * readoutCell - WindowLayout::readoutPointShift;

// Centres of the round and hexagonal glass the lamps light up.
constexpr juce::Point<float> meterCentre { 82.0f, 96.0f };
constexpr juce::Point<float> levelLampCentre { 432.0f, 351.5f };
constexpr juce::Point<float> hpfLampCentre { 447.5f, 386.5f };
constexpr float lampRadius = 15.0f;

// Vents with heating coils behind them; the red glows make these coils look hot when Drive is up.
struct HeaterVent
{
    juce::Rectangle<float> opening;
    int coilCount;
    bool vertical;
};

inline const std::array<HeaterVent, 5> heaterVents { {
    { { 12.0f, 292.0f, 60.0f, 136.0f }, 3, true },
    { { 6.0f, 451.0f, 172.0f, 11.0f }, 1, false },
    { { 4.0f, 540.0f, 10.0f, 78.0f }, 1, true },
    { { 405.0f, 219.0f, 64.0f, 90.0f }, 3, true },
    { { 416.0f, 484.0f, 46.0f, 54.0f }, 2, true },
} };
} // namespace artgen::layout
