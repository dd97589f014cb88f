#pragma once

#include <juce_graphics/juce_graphics.h>

// One painter per kind of artwork. Each paints a single frame onto a cleared canvas of the
// frame's size; `frame` picks the frame of a strip and is 0 for single images.
namespace artgen
{
void paintBackground (juce::Image& canvas);
void paintDriveGlow (juce::Image& canvas, int glowIndex);
void paintLamp (juce::Image& canvas,
                juce::Point<float> centreInWindow,
                juce::Point<int> originInWindow,
                juce::Colour light);
void paintMeterGlow (juce::Image& canvas);
void paintLevelDial (juce::Image& canvas, int frame);
void paintDriveDial (juce::Image& canvas, int frame);
void paintHpfDial (juce::Image& canvas, int frame);
void paintIntroFlash (juce::Image& canvas, int frame);

void paintThumb (juce::Image& canvas, int frame, const juce::String& letter, juce::Colour light);
void paintKey (juce::Image& canvas, int frame, bool black);
void paintEnableSwitch (juce::Image& canvas, int frame);
void paintDigit (juce::Image& canvas, int glyph);
void paintLogo (juce::Image& canvas);
} // namespace artgen
