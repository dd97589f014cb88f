#pragma once

#include "ImageCatalogue.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The skin of the editor's controls. Each subclass replaces one drawing operation of one kind of
// control with frames of its artwork, blitted pixel for pixel from the control's top-left corner in
// the density of artwork the screen calls for; everything
// else is the framework's own behaviour. No instance keeps decoded images: they come from the
// framework's image cache on every draw.
class CustomLookAndFeel : public juce::LookAndFeel_V3
{
public:
    ~CustomLookAndFeel() override = default;

    // No track and no groove: the slots are part of the background artwork.
    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, const juce::Slider::SliderStyle style, juce::Slider& slider) override;

    // The intro overlay's animation state; every instance carries it, only the intro uses it.
    int delayCount = 0; // paints counted before the animation starts
    int stepCount = 0;  // 2 per animated paint; the editor ends the intro once it reaches 51
    float fadeOpacity = 1.0f;
};

class CustomLookAndFeel_NoticationBtn : public CustomLookAndFeel
{
public:
    // A red badge with a white exclamation mark, the same in every button state.
    void drawImageButton (juce::Graphics& g, juce::Image* image, int imageX, int imageY, int imageW, int imageH,
                          const juce::Colour& overlayColour, float imageOpacity, juce::ImageButton& button) override;
};

class CustomLookAndFeel_HighLight : public CustomLookAndFeel
{
public:
    // One step of the opening animation per paint of the full-window overlay.
    void drawImageButton (juce::Graphics& g, juce::Image* image, int imageX, int imageY, int imageW, int imageH,
                          const juce::Colour& overlayColour, float imageOpacity, juce::ImageButton& button) override;

    // Advances the counters and draws the step's frame of `strip`, whose pixel density is
    // `density`. With an invalid strip nothing is drawn, but the counters run all the same so the
    // intro still ends.
    void playIntroStep (juce::Graphics& g, const juce::Image& strip, int density = ImageCatalogue::standardDensity);
};

// A key of the selector: the lit frame of its strip while ticked, whatever the mouse or the
// enablement.
class CustomLookAndFeel_KeyBtn : public CustomLookAndFeel
{
public:
    explicit CustomLookAndFeel_KeyBtn (ImageCatalogue::Role keyStrip) : strip (keyStrip) {}

    void drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h, bool ticked,
                      bool isEnabled, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    const ImageCatalogue::Role strip;
};

class CustomLookAndFeel_KeyBlackBtn : public CustomLookAndFeel_KeyBtn
{
public:
    CustomLookAndFeel_KeyBlackBtn() : CustomLookAndFeel_KeyBtn (ImageCatalogue::Role::keyBlack) {}
};

class CustomLookAndFeel_KeyWhiteBtn : public CustomLookAndFeel_KeyBtn
{
public:
    CustomLookAndFeel_KeyWhiteBtn() : CustomLookAndFeel_KeyBtn (ImageCatalogue::Role::keyWhite) {}
};

class CustomLookAndFeel_EnableBtn : public CustomLookAndFeel
{
public:
    // Draws nothing: the switch the user sees is painted into the background.
    void drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h, bool ticked,
                      bool isEnabled, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};

// A vertical slider's thumb from one of the thumb strips; other styles get the framework's thumb.
class CustomLookAndFeel_Slider : public CustomLookAndFeel
{
public:
    explicit CustomLookAndFeel_Slider (ImageCatalogue::Role thumbStrip) : strip (thumbStrip) {}

    void drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle style,
                                juce::Slider& slider) override;

private:
    const ImageCatalogue::Role strip;
};

class CustomLookAndFeel_SliderH : public CustomLookAndFeel_Slider
{
public:
    CustomLookAndFeel_SliderH() : CustomLookAndFeel_Slider (ImageCatalogue::Role::thumbHpf) {}
};

class CustomLookAndFeel_SliderD : public CustomLookAndFeel_Slider
{
public:
    CustomLookAndFeel_SliderD() : CustomLookAndFeel_Slider (ImageCatalogue::Role::thumbDrive) {}
};

class CustomLookAndFeel_SliderL : public CustomLookAndFeel_Slider
{
public:
    CustomLookAndFeel_SliderL() : CustomLookAndFeel_Slider (ImageCatalogue::Role::thumbLevel) {}
};
