#pragma once

#include "ImageCatalogue.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The skin of the editor's controls. Each subclass replaces one drawing operation of one kind of
// control with frames of its artwork, blitted 1:1 from the control's top-left corner; everything
// else is the framework's own behaviour. No instance keeps decoded images: they come from the
// framework's image cache on every draw.
class CustomLookAndFeel : public juce::LookAndFeel_V3
{
public:
    ~CustomLookAndFeel() override = default;

    // No track and no groove: the slots are part of the background artwork.
    void drawLinearSlider (juce::Graphics& g,
                           int x,
                           int y,
                           int width,
                           int height,
                           float sliderPos,
                           float minSliderPos,
                           float maxSliderPos,
                           const juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;

    // The intro overlay's animation state; every instance carries it, only the intro uses it.
    int delayCount = 0; // paints counted before the animation starts
    int stepCount = 0;  // 2 per animated paint; the editor ends the intro once it reaches 51
    float fadeOpacity = 1.0f;

protected:
    // A vertical slider's thumb from one of the thumb strips; other styles get the framework's thumb.
    void drawThumbFromStrip (juce::Graphics& g,
                             int x,
                             int y,
                             int width,
                             int height,
                             float sliderPos,
                             float minSliderPos,
                             float maxSliderPos,
                             const juce::Slider::SliderStyle style,
                             juce::Slider& slider,
                             ImageCatalogue::Role strip);

    // A key: the lit frame while ticked, whatever the mouse or the enablement.
    static void drawKeyFromStrip (juce::Graphics& g, bool ticked, ImageCatalogue::Role strip);
};

class CustomLookAndFeel_NoticationBtn : public CustomLookAndFeel
{
public:
    // A red badge with a white exclamation mark, the same in every button state.
    void drawImageButton (juce::Graphics& g,
                          juce::Image* image,
                          int imageX,
                          int imageY,
                          int imageW,
                          int imageH,
                          const juce::Colour& overlayColour,
                          float imageOpacity,
                          juce::ImageButton& button) override;
};

class CustomLookAndFeel_HighLight : public CustomLookAndFeel
{
public:
    // One step of the opening animation per paint of the full-window overlay.
    void drawImageButton (juce::Graphics& g,
                          juce::Image* image,
                          int imageX,
                          int imageY,
                          int imageW,
                          int imageH,
                          const juce::Colour& overlayColour,
                          float imageOpacity,
                          juce::ImageButton& button) override;

    // Advances the counters and draws the step's frame of `strip`. With an invalid strip nothing
    // is drawn, but the counters run all the same so the intro still ends.
    void playIntroStep (juce::Graphics& g, const juce::Image& strip);
};

class CustomLookAndFeel_KeyBlackBtn : public CustomLookAndFeel
{
public:
    void drawTickBox (juce::Graphics& g,
                      juce::Component& component,
                      float x,
                      float y,
                      float w,
                      float h,
                      bool ticked,
                      bool isEnabled,
                      bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;
};

class CustomLookAndFeel_KeyWhiteBtn : public CustomLookAndFeel
{
public:
    void drawTickBox (juce::Graphics& g,
                      juce::Component& component,
                      float x,
                      float y,
                      float w,
                      float h,
                      bool ticked,
                      bool isEnabled,
                      bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;
};

class CustomLookAndFeel_EnableBtn : public CustomLookAndFeel
{
public:
    // Draws nothing: the switch the user sees is painted into the background.
    void drawTickBox (juce::Graphics& g,
                      juce::Component& component,
                      float x,
                      float y,
                      float w,
                      float h,
                      bool ticked,
                      bool isEnabled,
                      bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;
};

class CustomLookAndFeel_SliderH : public CustomLookAndFeel
{
public:
    void drawLinearSliderThumb (juce::Graphics& g,
                                int x,
                                int y,
                                int width,
                                int height,
                                float sliderPos,
                                float minSliderPos,
                                float maxSliderPos,
                                const juce::Slider::SliderStyle style,
                                juce::Slider& slider) override;
};

class CustomLookAndFeel_SliderD : public CustomLookAndFeel
{
public:
    void drawLinearSliderThumb (juce::Graphics& g,
                                int x,
                                int y,
                                int width,
                                int height,
                                float sliderPos,
                                float minSliderPos,
                                float maxSliderPos,
                                const juce::Slider::SliderStyle style,
                                juce::Slider& slider) override;
};

class CustomLookAndFeel_SliderL : public CustomLookAndFeel
{
public:
    void drawLinearSliderThumb (juce::Graphics& g,
                                int x,
                                int y,
                                int width,
                                int height,
                                float sliderPos,
                                float minSliderPos,
                                float maxSliderPos,
                                const juce::Slider::SliderStyle style,
                                juce::Slider& slider) override;
};
