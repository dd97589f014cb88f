// Everything that lights up: the drive glows over the heater vents, the lamps, the meter glow,
// the three dials of the status screen and the intro's light sweep and glint.

#include "Effects.h"
#include "Layout.h"
#include "Machinery.h"
#include "Painters.h"

#include <cmath>

namespace artgen
{
namespace
{
constexpr juce::uint32 heatRed = 0xffff2a12;
constexpr juce::uint32 hotWire = 0xffff8a4a;
constexpr juce::uint32 whiteHot = 0xffffe2b8;
constexpr juce::uint32 meterYellow = 0xffffd000;
// Border fade in window units, applied last on every glow and lamp canvas below so that their
// light reaches zero at the canvas edge.
constexpr float edgeFade = 6.0f;

constexpr float dialSweep = juce::MathConstants<float>::pi * 1.5f; // 270 degrees, seven to five o'clock
// Starting half the sweep before twelve o'clock makes the dial symmetric, running from -135 to
// +135 degrees.
constexpr float dialStart = -dialSweep * 0.5f;
// Steps are one fewer than frames, so the first frame sits at dialStart and the last at the end of
// the sweep.
constexpr int dialSteps = ImageCatalogue::info (ImageCatalogue::Role::levelDial).frameCount - 1;

// Frame 0 gives -0.75 pi, and frame dialSteps / 2 gives 0, straight up.
float dialAngle (int frame)
{
    return dialStart + dialSweep * (float) frame / (float) dialSteps;
}

juce::Point<float> dialCentre()
{
    // The dial canvases are dialSize units square, so this is their centre in canvas units.
    return { layout::dialSize * 0.5f, layout::dialSize * 0.5f };
}

juce::Path arc (float radius, float from, float to)
{
    juce::Path path;
    const auto centre = dialCentre();
    path.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    return path;
}

// Phosphor on the status screen: a soft bloom under every lit stroke.
void drawPhosphor (juce::Image& canvas, const Painter& strokes)
{
    // A bloom with sigma 1.8, composited twice, goes underneath. The same strokes are then drawn
    // sharp on top so the lines stay crisp, which means the painter must draw the same thing on
    // both calls.
    drawGlow (canvas, strokes, 1.8f, 2);
    juce::Graphics g (canvas);
    useWindowUnits (g);
    strokes (g);
}

float gaussian (float distance, float width)
{
    // An unnormalised bell that is 1 at distance 0 and about 0.37 at distance equal to width.
    return std::exp (-(distance * distance) / (width * width));
}

// Light adds up like exposures: each source removes a share of what is still dark.
float combine (float a, float b)
{
    // For example, 0.5 and 0.5 give 0.75, and inputs in 0..1 never combine to more than 1.
    return 1.0f - (1.0f - a) * (1.0f - b);
}

// paintIntroFlash draws the sweep for frames below this value and glints[frame - sweepFrames] from
// this value on.
constexpr int sweepFrames = 9;

// A band of white light, leaning like a reflection on glass, moving from left to right, with a
// short flash of the whole window as the sweep starts.
juce::Colour sweepLight (int frame, float x, float y)
{
    constexpr float lean = 0.35f;
    // From just left of the window to its far corner, so every frame has some light in it.
    constexpr float firstCentre = -60.0f;
    constexpr float travelPerFrame = 95.0f;
    // Adding lean times y slants the lines of equal distance. The band's centre is at -60 on frame
    // 0 and moves 95 units per frame, reaching 700 on frame 8.
    const float distance = x + lean * y - (firstCentre + travelPerFrame * (float) frame);
    // A wide soft band (width 42) plus a narrow bright core (width 6) gives an alpha of 0.95 at
    // the centre line.
    const float band = 0.5f * gaussian (distance, 42.0f) + 0.45f * gaussian (distance, 6.0f);
    // The flash starts at 0.25 on frame 0, drops by a quarter each frame and is zero from frame 4.
    const float flash = 0.25f * juce::jmax (0.0f, 1.0f - (float) frame / 4.0f);
    // At the band's centre on frame 0, 1 - 0.05 x 0.75 gives an alpha of about 0.96.
    return juce::Colours::white.withAlpha (combine (band, flash));
}

struct Glint
{
    // scale stretches every width and length in glintLight, while brightness scales its final
    // alpha.
    float scale;
    float brightness;
};

// Frames 9 to 13: the glint flares up, peaks and dies away.
constexpr Glint glints[] { { 0.45f, 0.75f }, { 0.8f, 1.0f }, { 1.0f, 1.0f }, { 1.15f, 0.85f }, { 1.25f, 0.4f } };

juce::Colour glintLight (const Glint& glint, float x, float y)
{
    const auto centre = layout::meterCentre;
    const float dx = x - centre.x;
    const float dy = y - centre.y;
    const float radius = std::hypot (dx, dy);
    const float s = glint.scale;

    // A bright centre plus a wider halo at 35%, both growing with the glint's scale.
    const float core = gaussian (radius, 9.0f * s) + 0.35f * gaussian (radius, 22.0f * s);
    // The rays are thin streaks 1.5 units across that decay exponentially along their length. The
    // horizontal ray (130) reaches further than the vertical one (85), so the star is wider than
    // it is tall.
    const float horizontal = gaussian (dy, 1.5f) * std::exp (-std::abs (dx) / (130.0f * s));
    const float vertical = gaussian (dx, 1.5f) * std::exp (-std::abs (dy) / (85.0f * s));
    // Diagonal rays along dx = +/-dy are halved in strength and die out quickly with the radius.
    const float diagonal =
        0.5f * (gaussian (dx - dy, 1.4f) + gaussian (dx + dy, 1.4f)) * std::exp (-radius / (22.0f * s));
    // A thin ring 32 units out at scale 1, which grows outward as the glint's scale grows.
    const float ring = 0.7f * gaussian (radius - 32.0f * s, 2.2f);

    // The sum is capped at 1 before brightness dims it, so overlapping rays do not exceed full
    // light.
    const float light = glint.brightness * juce::jmin (1.0f, core + horizontal + vertical + diagonal + ring);
    // The ring catches a cooler tint than the white-hot centre.
    const auto tint = juce::Colours::white.interpolatedWith (juce::Colour (0xffbfe0ff),
                                                             juce::jlimit (0.0f, 1.0f, ring * 2.0f - core));
    return tint.withAlpha (juce::jlimit (0.0f, 1.0f, light));
}
} // namespace

void paintDriveGlow (juce::Image& canvas, int glowIndex)
{
    // glowIndex selects matching entries from heaterVents and driveGlowOrigins, so the two tables
    // must share their order.
    const auto& vent = layout::heaterVents[(size_t) glowIndex];
    const auto origin = layout::driveGlowOrigins[(size_t) glowIndex].toFloat();
    // The coil paths are in window coordinates, so they are shifted by this transform, while the
    // opening is moved by subtracting the origin directly.
    const auto toCanvas = juce::AffineTransform::translation (-origin);
    const auto coils = heaterCoils (vent);
    const auto opening = vent.opening - origin;

    // Red light filling the vent and spilling onto the panel around it.
    drawGlow (
        canvas,
        [&] (juce::Graphics& g)
        {
            g.setColour (juce::Colour (heatRed).withAlpha (0.45f));
            g.fillRoundedRectangle (opening.reduced (2.0f), 3.0f);
        },
        7.0f);

    drawGlow (
        canvas,
        [&] (juce::Graphics& g)
        {
            g.setColour (juce::Colour (heatRed));
            for (const auto& coil : coils)
                g.strokePath (coil, juce::PathStrokeType (coilWireThickness * 2.5f), toCanvas);
        },
        2.5f, 2);

    juce::Graphics g (canvas);
    useWindowUnits (g);

    for (const auto& coil : coils)
    {
        // The hot-wire stroke is drawn first and a thinner white-hot core on top of it, so each
        // coil reads as hotter in its middle.
        g.setColour (juce::Colour (hotWire));
        g.strokePath (coil, juce::PathStrokeType (coilWireThickness), toCanvas);
        g.setColour (juce::Colour (whiteHot).withAlpha (0.8f));
        g.strokePath (coil, juce::PathStrokeType (coilWireThickness * 0.4f), toCanvas);
    }

    fadeEdges (canvas, edgeFade);
}

void paintLamp (juce::Image& canvas, juce::Point<float> centreInWindow, juce::Point<int> originInWindow,
                juce::Colour light)
{
    // The centre is converted from window coordinates to the canvas's own.
    const auto centre = centreInWindow - originInWindow.toFloat();
    const auto glass = hexagon (centre, layout::lampRadius);

    drawGlow (
        canvas,
        [&] (juce::Graphics& g)
        {
            g.setColour (light);
            // The glow comes from a hexagon 3 units larger than the glass, so light spills past
            // its rim.
            g.fillPath (hexagon (centre, layout::lampRadius + 3.0f));
        },
        6.0f, 2);

    juce::Graphics g (canvas);
    useWindowUnits (g);
    // A radial gradient runs from a bright centre, through the base colour at 55%, to a darker
    // shade at the corner radius.
    juce::ColourGradient fill (light.brighter (1.2f), centre.x, centre.y, light.darker (0.5f),
                               centre.x + layout::lampRadius, centre.y, true);
    fill.addColour (0.55, light);
    g.setGradientFill (fill);
    g.fillPath (glass);

    // Cut-glass facets from the centre to each corner.
    g.setColour (juce::Colours::white.withAlpha (0.22f));

    for (int corner = 0; corner < 6; ++corner)
    {
        // These angles, pi / 6 plus multiples of pi / 3, match the corners of hexagon(), whose
        // polygon is turned by pi / 6.
        const float angle =
            juce::MathConstants<float>::pi / 6.0f + juce::MathConstants<float>::pi / 3.0f * (float) corner;
        g.drawLine ({ centre, onCircle (centre, layout::lampRadius, angle) }, 0.7f);
    }

    g.setColour (juce::Colours::white.withAlpha (0.5f));
    // A small highlight sits above and left of the centre, spanning x from -8 to +1 and y from -10
    // to -5 relative to it.
    g.fillEllipse (centre.x - 8.0f, centre.y - 10.0f, 9.0f, 5.0f);
    g.setColour (light.brighter (0.5f));
    g.strokePath (glass, juce::PathStrokeType (1.0f));

    fadeEdges (canvas, edgeFade);
}

void paintMeterGlow (juce::Image& canvas)
{
    const auto centre = layout::meterCentre - layout::meterGlowOrigin.toFloat();
    // The lens is 38 units across around the meter centre in canvas coordinates.
    const auto lens = juce::Rectangle<float> (38.0f, 38.0f).withCentre (centre);
    const auto yellow = juce::Colour (meterYellow);

    drawGlow (
        canvas,
        [&] (juce::Graphics& g)
        {
            g.setColour (yellow.withAlpha (0.8f));
            g.fillEllipse (lens);
        },
        7.0f);

    juce::Graphics g (canvas);
    useWindowUnits (g);
    // The gradient's centre sits 2 units above the lens centre, so the brightest spot is high in
    // the lens.
    juce::ColourGradient fill (juce::Colour (0xfffffbe6), centre.x, centre.y - 2.0f, yellow.withAlpha (0.75f),
                               lens.getRight(), centre.y, true);
    fill.addColour (0.45, juce::Colour (0xffffe45a));
    g.setGradientFill (fill);
    g.fillEllipse (lens);

    fadeEdges (canvas, edgeFade);
}

void paintLevelDial (juce::Image& canvas, int frame)
{
    const auto orange = juce::Colour (layout::levelOrange);
    const auto centre = dialCentre();
    const float angle = dialAngle (frame);
    // The pointer runs from radius 4.5 to 12.5 and the dot sits at 17, all turning with the
    // frame's angle.
    const auto dot = onCircle (centre, 17.0f, angle);

    drawPhosphor (canvas,
                  [&] (juce::Graphics& g)
                  {
                      g.setColour (orange);
                      g.drawLine ({ onCircle (centre, 4.5f, angle), onCircle (centre, 12.5f, angle) }, 2.2f);
                      g.fillEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre (dot));
                      g.drawEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (centre), 1.4f);
                  });

    juce::Graphics g (canvas);
    useWindowUnits (g);
    g.setColour (juce::Colour (0xfffff0c0));
    // The pale core on the dot is drawn after the phosphor, with no bloom of its own.
    g.fillEllipse (juce::Rectangle<float> (2.5f, 2.5f).withCentre (dot));
}

void paintDriveDial (juce::Image& canvas, int frame)
{
    const auto red = juce::Colour (layout::driveRed);
    const auto centre = dialCentre();
    constexpr float radius = 29.5f;
    const float angle = dialAngle (frame);

    drawPhosphor (
        canvas,
        [&] (juce::Graphics& g)
        {
            // A dim track covers the whole sweep, and the bright arc over it grows from the start
            // to the current angle, so frame 0 shows only the track and the tick.
            g.setColour (red.withAlpha (0.3f));
            g.strokePath (arc (radius, dialStart, dialStart + dialSweep), juce::PathStrokeType (2.5f));
            g.setColour (red);
            g.strokePath (arc (radius, dialStart, angle), juce::PathStrokeType (2.5f));
            g.drawLine ({ onCircle (centre, radius - 3.5f, angle), onCircle (centre, radius + 3.0f, angle) }, 2.0f);
        });
}

void paintHpfDial (juce::Image& canvas, int frame)
{
    // Each dash covers half a pitch, so dashes and gaps are equal at pi / 16 each.
    constexpr int dashCount = 16;
    constexpr float radius = 22.5f;
    const auto blue = juce::Colour (layout::hpfBlue);
    const float pitch = juce::MathConstants<float>::twoPi / (float) dashCount;
    // Each step turns the ring by half a dash, so it visibly rotates as HPF rises.
    const float turn = pitch * 0.5f * (float) frame;

    drawPhosphor (canvas,
                  [&] (juce::Graphics& g)
                  {
                      g.setColour (blue);

                      for (int dash = 0; dash < dashCount; ++dash)
                      {
                          const float from = turn + pitch * (float) dash;
                          g.strokePath (arc (radius, from, from + pitch * 0.5f), juce::PathStrokeType (3.0f));
                      }
                  });
}

void paintIntroFlash (juce::Image& canvas, int frame)
{
    // frame must be below sweepFrames plus the five glints, that is 0 to 13, because later frames
    // index glints out of range.
    if (frame < sweepFrames)
        paintField (canvas, [frame] (float x, float y) { return sweepLight (frame, x, y); });
    else
        paintField (canvas, [frame] (float x, float y) { return glintLight (glints[frame - sweepFrames], x, y); });
}
} // namespace artgen
