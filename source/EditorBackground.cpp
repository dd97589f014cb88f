// The composed background: artwork, dials, glows and lamps, read-outs, the enable switch and the
// logo, drawn into bgImage at most once per refresh tick. paint() only copies the result, so
// repaints from the host or the controls never recompose it, unless the screen now calls for the
// other density of artwork. bgImage holds as many pixels per window unit as that density.
#include "ImageCatalogue.h"
#include "NumberText.h"
#include "PluginEditor.h"
#include "WindowLayout.h"

#include <cmath>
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

bool MorvaneAudioProcessorEditor::BackgroundInputs::operator== (const BackgroundInputs& other) const noexcept
{
    return levelValue == other.levelValue && driveValue == other.driveValue && hpfValue == other.hpfValue
        && levelReadout == other.levelReadout && driveReadout == other.driveReadout && hpfReadout == other.hpfReadout
        && displayLevel == other.displayLevel && displayDrive == other.displayDrive && displayHPF == other.displayHPF
        && meterLevel == other.meterLevel && enabled == other.enabled;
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

void MorvaneAudioProcessorEditor::drawBG()
{
    // What this composition shows. The meter, which the audio thread moves at any time, is drawn
    // from this one reading, so the record is exactly the picture.
    composedInputs = currentBackgroundInputs();
    if (bgImage.getWidth() != windowWidth * backgroundDensity)
        bgImage =
            juce::Image (juce::Image::ARGB, windowWidth * backgroundDensity, windowHeight * backgroundDensity, true);

    juce::Graphics g (bgImage);
    g.addTransform (juce::AffineTransform::scale ((float) backgroundDensity));
    ImageCatalogue::drawFrame (g, Role::background, 0, 0, 0);
    drawDials (g);
    drawGlowsAndLamps (g);
    g.setOpacity (1.0f);

    const double readouts[] = { levelReadout, driveReadout, hpfReadout };
    for (size_t i = 0; i < std::size (readouts); ++i)
        setNumberDisplay (g, sliderColumns[i].readoutX, readoutY, true, readoutCells, readouts[i]);

    ImageCatalogue::drawFrame (g, Role::enableSwitch, enableButton.getToggleState() ? 1 : 0, enableSwitchOrigin.x,
                               enableSwitchOrigin.y);
    ImageCatalogue::drawFrame (g, Role::logo, 0, logoOrigin.x, logoOrigin.y);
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
