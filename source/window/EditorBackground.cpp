// The composed background: artwork, dials, glows and lamps, read-outs, the enable switch and the
// logo, drawn into bgImage at most once per refresh tick. paint() only copies the result, so
// repaints from the host or the controls never recompose it, unless the screen now calls for the
// other density of artwork. bgImage holds as many pixels per window unit as that density.
#include "ImageCatalogue.h"
#include "NumberText.h"
#include "PluginEditor.h"
#include "WindowLayout.h"

#include <cmath>
#include <cstring>
#include <string>

namespace
{
using Role = ImageCatalogue::Role;

using namespace WindowLayout;

constexpr int decimalPointGlyph = 10;
constexpr Role driveGlows[] = { Role::driveGlow1, Role::driveGlow2, Role::driveGlow3, Role::driveGlow4,
                                Role::driveGlow5 };

// "%.1f" as the C locale writes it into a six-byte buffer (at most five characters), whatever locale
// the host has adopted: a comma would draw as a digit. A value that is not a number has no text, so
// its read-out stays empty.
std::string readoutText (double value)
{
    if (! std::isfinite (value))
        return {};
    return NumberText::fixed (value, 1).substr (0, static_cast<size_t> (readoutCells));
}

void drawWholeAt (juce::Graphics& g, Role role, juce::Point<int> origin, float opacity)
{
    g.setOpacity (opacity);
    ImageCatalogue::drawFrame (g, role, 0, origin.x, origin.y);
}
} // namespace

void MorvaneAudioProcessorEditor::paint (juce::Graphics& g)
{
    if (const int density = ImageCatalogue::densityFor (g); density != backgroundDensity)
    {
        backgroundDensity = density;
        drawBG();
    }

    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImage (bgImage, 0, 0, windowWidth, windowHeight, 0, 0, bgImage.getWidth(), bgImage.getHeight());
}

MorvaneAudioProcessorEditor::BackgroundInputs MorvaneAudioProcessorEditor::currentBackgroundInputs() const noexcept
{
    return { levelSlider.getValue(),
             driveSlider.getValue(),
             hpfSlider.getValue(),
             levelReadout,
             driveReadout,
             hpfReadout,
             processor.displayLevel,
             processor.displayDrive,
             processor.displayHPF,
             processor.meterLevel.load (std::memory_order_relaxed),
             enableButton.getToggleState() };
}

juce::RectangleList<int> MorvaneAudioProcessorEditor::changedAreas (const BackgroundInputs& before,
                                                                    const BackgroundInputs& now)
{
    juce::RectangleList<int> areas;
    const auto addWhen = [&areas] (bool changed, juce::Rectangle<int> area)
    {
        if (changed)
            areas.addWithoutMerging (area);
    };

    addWhen (before.levelValue != now.levelValue || before.driveValue != now.driveValue
                 || before.hpfValue != now.hpfValue,
             imageBounds (Role::levelDial, dialOrigin));
    addWhen (before.levelReadout != now.levelReadout, readoutBounds (levelColumn));
    addWhen (before.driveReadout != now.driveReadout, readoutBounds (driveColumn));
    addWhen (before.hpfReadout != now.hpfReadout, readoutBounds (hpfColumn));
    for (size_t i = 0; i < std::size (driveGlows); ++i)
        addWhen (before.displayDrive != now.displayDrive, imageBounds (driveGlows[i], driveGlowOrigins[i]));
    addWhen (before.displayHPF != now.displayHPF, imageBounds (Role::hpfLamp, hpfLampOrigin));
    addWhen (before.displayLevel != now.displayLevel, imageBounds (Role::levelLamp, levelLampOrigin));
    addWhen (before.meterLevel != now.meterLevel, imageBounds (Role::meterGlow, meterGlowOrigin));
    addWhen (before.enabled != now.enabled, imageBounds (Role::enableSwitch, enableSwitchOrigin));
    return areas;
}

void MorvaneAudioProcessorEditor::drawBG()
{
    composeBackground (juce::Rectangle<int> (windowWidth, windowHeight), currentBackgroundInputs());
}

void MorvaneAudioProcessorEditor::composeBackground (const juce::RectangleList<int>& areas,
                                                     const BackgroundInputs& inputs)
{
    // What this composition shows. The meter, which the audio thread moves at any time, is drawn
    // from this one reading, so the record is exactly the picture.
    composedInputs = inputs;
    if (bgImage.getWidth() != windowWidth * backgroundDensity)
    {
        bgImage =
            juce::Image (juce::Image::ARGB, windowWidth * backgroundDensity, windowHeight * backgroundDensity, true);
        composeAreas (juce::Rectangle<int> (windowWidth, windowHeight));
        return;
    }
    composeAreas (areas);
}

// Composes `areas` of bgImage. The renderer blends the first pixels of an image that a clip edge
// cuts a little differently from the same pixels drawn whole, so the areas are composed on a scratch
// canvas that starts at the window's origin, where every image starts where it does in a full
// composition, and reaches a margin past their far edges; only the areas are copied. Every pixel
// comes out exactly as a full composition makes it.
void MorvaneAudioProcessorEditor::composeAreas (const juce::RectangleList<int>& areas)
{
    if (areas.isEmpty())
        return;

    constexpr int margin = 2;
    const int density = backgroundDensity;
    const auto reach = areas.getBounds();
    const auto canvasArea = juce::Rectangle<int> (reach.getRight() + margin, reach.getBottom() + margin)
                                .getIntersection ({ windowWidth, windowHeight });
    juce::Image canvas (juce::Image::ARGB, canvasArea.getWidth() * density, canvasArea.getHeight() * density, false);
    {
        juce::Graphics g (canvas);
        g.addTransform (juce::AffineTransform::scale ((float) density));
        ImageCatalogue::drawFrame (g, Role::background, 0, 0, 0);
        drawDials (g);
        drawGlowsAndLamps (g);
        g.setOpacity (1.0f);

        const double readouts[] = { levelReadout, driveReadout, hpfReadout };
        for (size_t i = 0; i < std::size (readouts); ++i)
            setNumberDisplay (g, sliderColumns[i].readoutX, readoutY, true, readoutCells, readouts[i]);

        ImageCatalogue::drawFrame (g, Role::enableSwitch, composedInputs->enabled ? 1 : 0, enableSwitchOrigin.x,
                                   enableSwitchOrigin.y);
        ImageCatalogue::drawFrame (g, Role::logo, 0, logoOrigin.x, logoOrigin.y);
    }

    const juce::Image::BitmapData from (canvas, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to (bgImage, juce::Image::BitmapData::writeOnly);
    for (const auto& area : areas)
    {
        const auto inside = area * density;
        for (int row = inside.getY(); row < inside.getBottom(); ++row)
            std::memcpy (to.getPixelPointer (inside.getX(), row), from.getPixelPointer (inside.getX(), row),
                         (size_t) (inside.getWidth() * from.pixelStride));
    }
}

// Each dial has twelve frames; the frame is the slider value × 11, truncated.
void MorvaneAudioProcessorEditor::drawDials (juce::Graphics& g)
{
    const std::pair<Role, const juce::Slider*> dials[] = { { Role::levelDial, &levelSlider },
                                                           { Role::driveDial, &driveSlider },
                                                           { Role::hpfDial, &hpfSlider } };
    for (const auto& [role, slider] : dials)
        ImageCatalogue::drawFrame (g, role, static_cast<int> (slider->getValue() * 11.0), dialOrigin.x, dialOrigin.y);
}

void MorvaneAudioProcessorEditor::drawGlowsAndLamps (juce::Graphics& g)
{
    for (size_t i = 0; i < std::size (driveGlows); ++i)
        drawWholeAt (g, driveGlows[i], driveGlowOrigins[i], processor.displayDrive);
    drawWholeAt (g, Role::hpfLamp, hpfLampOrigin, processor.displayHPF);
    drawWholeAt (g, Role::levelLamp, levelLampOrigin, processor.displayLevel);
    drawWholeAt (g, Role::meterGlow, meterGlowOrigin, composedInputs->meterLevel);
}

// Right-aligned by character count in a field of `cells` glyph cells (the window's read-outs), or
// starting at x; the decimal point takes a narrow cell, so a right-aligned number always ends at
// the field's right edge.
void MorvaneAudioProcessorEditor::setNumberDisplay (juce::Graphics& g, int x, int y, bool rightAligned, int cells,
                                                    double value)
{
    const int cellWidth = ImageCatalogue::info (Role::digits).width;
    const auto text = readoutText (value);
    const int length = (int) text.size();
    if (length == 0)
        return;

    int pen = rightAligned ? x + (cells - length) * cellWidth : x;
    drawNum (g, pen, y, text[0]);
    for (int i = 1; i < length; ++i)
    {
        pen += text[i - 1] == '.' ? cellWidth - readoutPointPullback : cellWidth;
        drawNum (g, pen, y, text[i]);
    }
}

void MorvaneAudioProcessorEditor::drawNum (juce::Graphics& g, int x, int y, char c)
{
    if (c == '.')
        ImageCatalogue::drawFrame (g, Role::digits, decimalPointGlyph, x - readoutPointShift, y);
    else
        ImageCatalogue::drawFrame (g, Role::digits, (c >= '0' && c <= '9') ? c - '0' : 0, x, y);
}
