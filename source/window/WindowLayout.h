#pragma once

#include "ImageCatalogue.h"
#include "Parameters.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstddef>

// Where everything sits in the 480 x 640 window: the controls, the read-outs, and the images laid
// over the background. The editor places its controls here, the background drawing composes its
// images here, and the artwork generator paints the background around these places.
namespace WindowLayout
{
constexpr int width = 480;
constexpr int height = 640;

constexpr int frameHeightOf (ImageCatalogue::Role role)
{
    return ImageCatalogue::info (role).height / ImageCatalogue::info (role).frameCount;
}

// The three vertical sliders from left to right (the parameter table says whose column is whose),
// each with its read-out of five 16-pixel glyph cells underneath.
struct SliderColumn
{
    int x;        // left edge of the slider
    int readoutX; // left edge of the read-out's first cell
};
constexpr std::array<SliderColumn, 3> sliderColumns { { { 107, 112 }, { 198, 201 }, { 288, 293 } } };
enum Column : size_t
{
    levelColumn = Parameters::all[Parameters::level].column,
    driveColumn = Parameters::all[Parameters::drive].column,
    hpfColumn = Parameters::all[Parameters::hpf].column
};
constexpr int sliderTop = 106;
constexpr int sliderWidth = ImageCatalogue::info (ImageCatalogue::Role::thumbLevel).width;
constexpr int sliderHeight = 280;
constexpr int readoutY = 406;
constexpr int readoutCells = 5;
constexpr int readoutCellWidth = ImageCatalogue::info (ImageCatalogue::Role::digits).width;
// The digit after the decimal point is pulled this far left, and the point itself is drawn this
// far left of its pen, so the last digit always ends at the field's right edge.
constexpr int readoutPointPullback = 10;
constexpr int readoutPointShift = 6;

inline juce::Rectangle<int> sliderBounds (Column column)
{
    return { sliderColumns[column].x, sliderTop, sliderWidth, sliderHeight };
}

// Every glyph of a read-out lies in its field of cells.
inline juce::Rectangle<int> readoutBounds (Column column)
{
    return { sliderColumns[column].readoutX, readoutY, readoutCells * readoutCellWidth,
             frameHeightOf (ImageCatalogue::Role::digits) };
}

// Where an image drawn whole, or one frame of a strip, covers the window.
inline juce::Rectangle<int> imageBounds (ImageCatalogue::Role role, juce::Point<int> origin)
{
    return { origin.x, origin.y, ImageCatalogue::info (role).width, frameHeightOf (role) };
}

// The status screen's three dials share one place, drawn over each other.
constexpr juce::Point<int> dialOrigin { 402, 99 };

constexpr juce::Point<int> enableSwitchOrigin { 12, 10 };
constexpr int enableSwitchSize = ImageCatalogue::info (ImageCatalogue::Role::enableSwitch).width;
constexpr juce::Point<int> logoOrigin { 227, 7 };

inline juce::Rectangle<int> enableSwitchBounds()
{
    return { enableSwitchOrigin.x, enableSwitchOrigin.y, enableSwitchSize, enableSwitchSize };
}

// The logo is also the button that opens the about box; the update badge sits at the top right.
inline juce::Rectangle<int> logoBounds()
{
    const auto& logo = ImageCatalogue::info (ImageCatalogue::Role::logo);
    return { logoOrigin.x, logoOrigin.y, logo.width, logo.height };
}
inline juce::Rectangle<int> notificationBounds()
{
    return { 450, 6, 24, 24 };
}

// Images laid over the background at these top-left corners, lit by the settings and the level.
constexpr std::array<juce::Point<int>, 5> driveGlowOrigins {
    { { 0, 282 }, { 0, 445 }, { 0, 532 }, { 394, 209 }, { 335, 461 } }
};
constexpr juce::Point<int> hpfLampOrigin { 416, 361 };
constexpr juce::Point<int> levelLampOrigin { 398, 327 };
constexpr juce::Point<int> meterGlowOrigin { 43, 56 };

// One octave from C, a key for each of the Key parameter's scale points (whose labels name them):
// white keys 56 pixels apart from x = 47, black keys between them.
struct Key
{
    bool black;
    int x;
};
constexpr std::array<Key, 12> keys { {
    { false, 47 },
    { true, 75 },
    { false, 103 },
    { true, 131 },
    { false, 159 },
    { false, 215 },
    { true, 243 },
    { false, 271 },
    { true, 299 },
    { false, 327 },
    { true, 355 },
    { false, 383 },
} };
static_assert (keys.size() == Parameters::all[Parameters::key].scaleLabelCount);
constexpr int keyWidth = ImageCatalogue::info (ImageCatalogue::Role::keyWhite).width;
constexpr int keyHeight = frameHeightOf (ImageCatalogue::Role::keyWhite);
constexpr int blackKeyY = 479;
constexpr int whiteKeyY = 562;

inline juce::Rectangle<int> keyBounds (const Key& key)
{
    return { key.x, key.black ? blackKeyY : whiteKeyY, keyWidth, keyHeight };
}
inline juce::Rectangle<int> keyBounds (size_t index)
{
    return keyBounds (keys[index]);
}
} // namespace WindowLayout
