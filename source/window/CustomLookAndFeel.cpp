/*
 * Draws the plug-in's widgets: a vertical slider's thumb as a frame of an image strip chosen from
 * its position, the key buttons as a lit or unlit frame, the notification badge from filled
 * shapes, and an intro flash that advances one step on each paint. Every drawing method first sets
 * low resampling quality. The intro's progress lives in the look-and-feel's counters and fade
 * opacity, so the animation moves only as often as the button is repainted.
 */
#include "CustomLookAndFeel.h"

#include <array>

namespace
{
using Role = ImageCatalogue::Role;

// Over the thumb's whole travel its light runs through the strip's frames this many times, so it
// flickers while the thumb moves.
constexpr int thumbLightCycles = 5;
// The thumb's top travels from 0 to the slider's height less this, which leaves it 5 pixels
// clear of the slider's bottom edge at the minimum.
constexpr float thumbTravelMargin = 80.0f;

// The key strip's frame 1 is drawn when the button is ticked, frame 0 otherwise.
constexpr int keyLitFrame = 1;
constexpr int keyUnlitFrame = 0;

// A 24-pixel circle with the mark centred on x = 12: the stroke covers y 4 to 14 and the dot y 17
// to 21, leaving a 3-pixel gap.
const juce::Rectangle<float> badgeArea { 0.0f, 0.0f, 24.0f, 24.0f };
const juce::Rectangle<float> exclamationStroke { 10.0f, 4.0f, 4.0f, 10.0f };
const juce::Rectangle<float> exclamationDot { 10.0f, 17.0f, 4.0f, 4.0f };

constexpr int introDelay = 10; // delayCount must exceed this before the first frame is drawn
constexpr int introStep = 2;   // both counters grow by this on every counted paint
// Once the fade begins, this frame is drawn on every paint with falling opacity.
constexpr int introFadeFrame = 12;
// Each faded paint multiplies the opacity by 0.8, so after n such paints it is the starting
// opacity times 0.8^n (1, 0.8, 0.64, ...).
constexpr double introFadeFactor = 0.8;

// The strip frame shown for stepCount 0, 2, 4, ... 26. Frames 8 and 13 are never shown.
constexpr std::array<int, 14> introFrames { 0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 10, 11, 12, 12 };
// 2 × 14 = 28: from stepCount 28 onward the fade frame is drawn.
constexpr int introFadeStart = introStep * (int) introFrames.size();

void useLowResampling (juce::Graphics& g)
{
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
}
} // namespace

// Only the background is filled before the thumb; no track is drawn.
void CustomLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle style,
                                          juce::Slider& slider)
{
    g.fillAll (slider.findColour (juce::Slider::backgroundColourId));
    drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

// The image arguments are ignored; the badge is drawn entirely from vector shapes.
void CustomLookAndFeel_NoticationBtn::drawImageButton (juce::Graphics& g, juce::Image*, int, int, int, int,
                                                       const juce::Colour&, float, juce::ImageButton&)
{
    useLowResampling (g);
    g.setColour (juce::Colours::red);
    g.fillEllipse (badgeArea);

    juce::Path exclamationMark;
    exclamationMark.addRectangle (exclamationStroke);
    exclamationMark.addRectangle (exclamationDot);
    g.setColour (juce::Colours::white);
    g.fillPath (exclamationMark);
}

void CustomLookAndFeel_HighLight::drawImageButton (juce::Graphics& g, juce::Image*, int, int, int, int,
                                                   const juce::Colour&, float, juce::ImageButton&)
{
    useLowResampling (g);
    const int density = ImageCatalogue::densityFor (g);
    // The density read from the graphics context selects which version of the strip is loaded and
    // how its frame is drawn.
    playIntroStep (g, ImageCatalogue::load (Role::introFlash, density), density);
}

// If both counters start at 0, the paints with delayCount 0 to 10 draw nothing; the seventh draws
// introFrames[0], and fourteen paints later stepCount reaches 28 and the fade begins.
void CustomLookAndFeel_HighLight::playIntroStep (juce::Graphics& g, const juce::Image& strip, int density)
{
    if (delayCount > introDelay)
    {
        int frame = introFadeFrame;

        if (stepCount < introFadeStart)
        {
            // stepCount / 2 runs from 0 to 13, which covers every entry of introFrames.
            frame = introFrames[(size_t) (stepCount / introStep)];
        }
        else
        {
            // The opacity is set only in the fade phase; the earlier frames are drawn at whatever
            // opacity the context already has.
            fadeOpacity = (float) ((double) fadeOpacity * introFadeFactor);
            g.setOpacity (fadeOpacity);
        }

        ImageCatalogue::drawFrame (g, strip, ImageCatalogue::info (Role::introFlash).frameCount, frame, 0, 0, density);
        stepCount += introStep;
    }

    delayCount += introStep;
}

void CustomLookAndFeel_KeyBtn::drawTickBox (juce::Graphics& g, juce::Component&, float, float, float, float,
                                            bool ticked, bool, bool, bool)
{
    useLowResampling (g);
    ImageCatalogue::drawFrame (g, strip, ticked ? keyLitFrame : keyUnlitFrame, 0, 0);
}

void CustomLookAndFeel_EnableBtn::drawTickBox (juce::Graphics& g, juce::Component&, float, float, float, float, bool,
                                               bool, bool, bool)
{
    // Nothing is drawn for the tick box itself; only the resampling quality is set.
    useLowResampling (g);
}

void CustomLookAndFeel_Slider::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height,
                                                      float sliderPos, float minSliderPos, float maxSliderPos,
                                                      const juce::Slider::SliderStyle style, juce::Slider& slider)
{
    useLowResampling (g);

    // Styles other than vertical fall back to the LookAndFeel_V2 thumb.
    if (style != juce::Slider::LinearVertical)
    {
        juce::LookAndFeel_V2::drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos,
                                                     style, slider);
        return;
    }

    const int frameCount = ImageCatalogue::info (strip).frameCount;
    const auto radius = (float) getSliderThumbRadius (slider);
    const auto sliderHeight = (float) slider.getHeight();

    // 0 with the thumb at the top (maximum), 1 at the bottom (minimum).
    const float t = (sliderPos - radius) / (sliderHeight - 2.0f * radius);
    // Example: with 8 frames and t = 0.5, (1 − 0.5) × 5 × 8 = 20 and 20 % 8 = 4; at either end the
    // product is a multiple of 8, so frame 0 is drawn.
    const int frame = (int) ((1.0f - t) * (float) (thumbLightCycles * frameCount)) % frameCount;
    // With height 300 the top runs from 0 at t = 0 to 220 at t = 1, and is 110 at t = 0.5.
    const int top = (int) ((sliderHeight - thumbTravelMargin) * t);

    ImageCatalogue::drawFrame (g, strip, frame, 0, top);
}
