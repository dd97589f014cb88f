#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

// Drawing techniques shared by the artwork painters. Everything is deterministic: noise comes
// from seeded generators and no step depends on time or on the machine's threads.
namespace artgen
{
using Painter = std::function<void (juce::Graphics&)>;

// Painters draw in window units. The artwork is painted at one pixel density at a time: 1 for the
// set the window shows at its own size, 2 for the set that high-density screens get. Only the
// canvases and the pixel-level effects below know about pixels, so the 2x set is the same painting
// at twice the resolution, not an enlargement.
int density() noexcept;

// Paints at `pixelsPerUnit` pixels per window unit while it lives.
class DensityScope
{
public:
    explicit DensityScope (int pixelsPerUnit);
    ~DensityScope();
    DensityScope (const DensityScope&) = delete;
    DensityScope& operator= (const DensityScope&) = delete;

private:
    int previous;
};

// A canvas of `width` x `height` window units at the current density.
juce::Image makeCanvas (int width, int height);

// A canvas's bounds in window units.
juce::Rectangle<int> unitBounds (const juce::Image& canvas);

// Makes a context on a canvas of the current density take window units.
void useWindowUnits (juce::Graphics& g);

// Blits a canvas of the current density onto a context in window units, its top-left at (x, y) units,
// pixel for pixel.
void drawCanvasAt (juce::Graphics& g, const juce::Image& canvas, int x, int y);

// Gaussian blur of a whole ARGB image, alpha included, in place; sigma in window units.
void blur (juce::Image& image, float sigma);

// Paints `shape` into a scratch layer, blurs it and composites it `strength` times onto the
// target, for halos and soft light whose edges fade into transparency.
void drawGlow (juce::Image& target, const Painter& shape, float sigma, int strength = 1);

// Lets light fade out over `margin` pixels towards the image's borders, so that a soft overlay
// never shows a hard edge where its image ends. The margin is in window units.
void fadeEdges (juce::Image& image, float margin);

// Sets every pixel from a function of its centre, for light that is easier to describe as a field
// than to draw with shapes. The function takes window units.
void paintField (juce::Image& image, const std::function<juce::Colour (float x, float y)>& colourAt);

// Brushed metal over `area` (window units): horizontal grain over a vertical gradient, seeded so
// it repeats exactly. The grain is as fine as the pixels.
void fillBrushedMetal (juce::Image& target, juce::Rectangle<int> area, juce::Colour top, juce::Colour bottom, int seed,
                       float grain);

// A machined recess: dark fill, shadow along the top and left inner edges, a highlight along the
// bottom and right outer edges.
void drawRecess (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize, juce::Colour fill);

// The opposite of a recess: a plate that stands out, lit from above.
void drawRaisedEdge (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize);

// Silkscreened panel print with a faint shadow, as on anodised faceplates.
void drawPrintedText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Rectangle<float> area,
                      juce::Justification justification, juce::Colour ink);

void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle);

juce::Font panelFont (float height, bool bold, float tracking = 0.0f);

// False when the panel typeface is not installed: the framework would substitute another one and
// the images would no longer match the committed ones.
bool panelTypefaceInstalled();

// A flat-topped hexagon with the given corner radius (centre to corner).
juce::Path hexagon (juce::Point<float> centre, float radius);

// A point on a dial face: angle in radians clockwise from twelve o'clock.
juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle);
} // namespace artgen
