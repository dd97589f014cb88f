// The controls' artwork: slider thumbs, keys, the enable switch, the read-out digits and the logo.

#include "Effects.h"
#include "Painters.h"
#include "SevenSegment.h"

namespace artgen
{
namespace
{
// Shared by the selected key's glow and lamp and by the logo's wave and tagline.
constexpr juce::uint32 selectionAmber = 0xffffb02e;
constexpr juce::uint32 digitYellow = 0xffffd84a;
// Used for the blurred halos behind the digits and the lit bolt.
constexpr juce::uint32 digitHalo = 0xffffa800;

// Builds a path, so the same shape can serve for the shadow, the clip and the outline stroke.
juce::Path roundedBox (juce::Rectangle<float> area, float corner)
{
    juce::Path path;
    path.addRoundedRectangle (area, corner);
    return path;
}

// Paints `paint` through a clip to `shape`.
void withinShape (juce::Graphics& g, const juce::Path& shape, const Painter& paint)
{
    // The saved state restores the clip when the function returns, so the reduced clip never
    // reaches later drawing on g.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (shape);
    paint (g);
}

// The gradient spans the given area rather than the path's bounds, so the caller chooses where the
// colours start and end.
void fillVerticalGradient (juce::Graphics& g, const juce::Path& shape, juce::Rectangle<float> area,
                           juce::Colour topColour, juce::Colour bottomColour)
{
    g.setGradientFill (
        juce::ColourGradient (topColour, area.getX(), area.getY(), bottomColour, area.getX(), area.getBottom(), false));
    g.fillPath (shape);
}

// The shape is filled in translucent black, moved by offset, through drawGlow with softness as its
// spread. Callers paint it before the object, so the object covers its own shadow.
void drawShadow (juce::Image& canvas, const juce::Path& shape, juce::Point<float> offset, float softness, float alpha)
{
    drawGlow (
        canvas,
        [&] (juce::Graphics& g)
        {
            g.setColour (juce::Colours::black.withAlpha (alpha));
            g.fillPath (shape, juce::AffineTransform::translation (offset));
        },
        softness);
}

void drawLed (juce::Image& canvas, juce::Point<float> centre, float radius, juce::Colour light, bool lit)
{
    const auto lens = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);

    // A lit LED first gets a glow one unit wider than its lens, then the lens is painted over it.
    if (lit)
        drawGlow (
            canvas,
            [&] (juce::Graphics& g)
            {
                g.setColour (light);
                g.fillEllipse (lens.expanded (1.0f));
            },
            1.6f, 2);

    juce::Graphics g (canvas);
    useWindowUnits (g);
    // The unlit lens is the light colour darkened and desaturated, so an off LED still hints at
    // its colour.
    const auto core = lit ? light.brighter (0.7f) : light.darker (1.6f).withMultipliedSaturation (0.6f);
    const auto rim = lit ? light : light.darker (2.5f);
    // Radial gradient (the final true), centred a little above the middle, so the lens looks
    // domed.
    g.setGradientFill (
        juce::ColourGradient (core, centre.x, centre.y - radius * 0.3f, rim, centre.x, centre.y + radius, true));
    g.fillEllipse (lens);
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.85f : 0.25f));
    // A small specular spot in the upper left of the lens, stronger when lit.
    g.fillEllipse (lens.getX() + radius * 0.5f, lens.getY() + radius * 0.35f, radius * 0.7f, radius * 0.55f);
}
} // namespace

// frame picks the one LED of five that is lit: frame 2 lights the third; a frame outside 0 to 4
// lights none.
void paintThumb (juce::Image& canvas, int frame, const juce::String& letter, juce::Colour light)
{
    constexpr int ledCount = 5;
    constexpr float corner = 5.0f;
    const juce::Rectangle<float> cap (13.0f, 6.0f, 58.0f, 63.0f);
    const auto capShape = roundedBox (cap, corner);

    // Drawn first and 3.5 units down, so the cap covers all of its shadow except the part below
    // it.
    drawShadow (canvas, capShape, { 0.0f, 3.5f }, 2.5f, 0.9f);

    // The same grain on every frame: the frames may differ only in their light.
    const auto units = unitBounds (canvas);
    // A separate canvas the size of the whole canvas in units, so the metal drawn at 0, 0 lines up
    // with the cap's rectangle.
    auto metal = makeCanvas (units.getWidth(), units.getHeight());
    fillBrushedMetal (metal, cap.toNearestInt(), juce::Colour (0xffe9edf0), juce::Colour (0xff858c93), 1707, 0.09f);

    juce::Graphics g (canvas);
    useWindowUnits (g);
    // Everything inside is clipped to the rounded cap, so full-width ridges and the index line
    // stop at its corners.
    withinShape (g, capShape,
                 [&] (juce::Graphics& clipped)
                 {
                     drawCanvasAt (clipped, metal, 0, 0);
                     clipped.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.35f), 0.0f,
                                                                    cap.getY(), juce::Colours::black.withAlpha (0.28f),
                                                                    0.0f, cap.getBottom(), false));
                     clipped.fillPath (capShape);

                     // Grip ridges above the index line.
                     for (float y = cap.getY() + 5.0f; y < cap.getY() + 24.0f; y += 4.0f)
                     {
                         clipped.setColour (juce::Colours::black.withAlpha (0.32f));
                         clipped.fillRect (cap.getX() + 4.0f, y, cap.getWidth() - 8.0f, 1.0f);
                         clipped.setColour (juce::Colours::white.withAlpha (0.5f));
                         clipped.fillRect (cap.getX() + 4.0f, y + 1.0f, cap.getWidth() - 8.0f, 1.0f);
                     }

                     // The index line that marks the value on the scale, on the thumb's centre.
                     const float indexY = cap.getCentreY() - 1.5f;
                     clipped.setColour (juce::Colour (0xff1a1c1f));
                     clipped.fillRect (cap.getX(), indexY, cap.getWidth(), 3.0f);
                     clipped.setColour (juce::Colours::white.withAlpha (0.95f));
                     clipped.fillRect (cap.getX(), indexY + 1.0f, cap.getWidth(), 1.0f);
                 });

    // The plate sits 5 units inside the cap's sides and 38 below its top: 48 wide, 18 high,
    // starting at x 18.
    const juce::Rectangle<float> plate (cap.getX() + 5.0f, cap.getY() + 38.0f, cap.getWidth() - 10.0f, 18.0f);
    drawRecess (g, plate, 3.0f, juce::Colour (0xff1b1d20));
    // The letter takes the first 16 units of the plate; the LEDs start at plate x plus 21.
    drawPrintedText (g, letter, panelFont (13.0f, true), plate.withWidth (16.0f).translated (1.0f, 0.0f),
                     juce::Justification::centred, juce::Colour (0xffe4e7ea));

    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawRoundedRectangle (cap.reduced (0.5f), corner, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.6f));
    // The top highlight stops short of the corner radius on each side, so it does not cross the
    // rounded corners.
    g.drawLine (cap.getX() + corner, cap.getY() + 1.0f, cap.getRight() - corner, cap.getY() + 1.0f, 1.0f);

    const float ledSpacing = 6.2f;
    // The LEDs are centred at 39 and then every 6.2 units; the last, at 63.8 with radius 2.1, ends
    // inside the plate's right edge at 66.
    const float firstLedX = plate.getX() + 21.0f;

    for (int led = 0; led < ledCount; ++led)
        drawLed (canvas, { firstLedX + ledSpacing * (float) led, plate.getCentreY() }, 2.1f, light, led == frame);
}

// Frame 1 is the selected key; every other frame paints it unselected.
void paintKey (juce::Image& canvas, int frame, bool black)
{
    constexpr float corner = 4.0f;
    constexpr float lipHeight = 9.0f;
    const bool lit = frame == 1;
    const auto amber = juce::Colour (selectionAmber);
    // A selected key sits a pixel lower, as if held down.
    const auto body = juce::Rectangle<float> (3.0f, 2.0f, 45.0f, 63.0f).translated (0.0f, lit ? 1.0f : 0.0f);
    const auto bodyShape = roundedBox (body, corner);

    // A pressed key casts a shorter shadow, 1.5 units instead of 3.
    drawShadow (canvas, bodyShape, { 0.0f, lit ? 1.5f : 3.0f }, 2.0f, 0.9f);

    // The amber stroke is blurred before the body is painted, so the body hides its inner half and
    // leaves a halo outside.
    if (lit)
        drawGlow (
            canvas,
            [&] (juce::Graphics& g)
            {
                g.setColour (amber);
                g.strokePath (bodyShape, juce::PathStrokeType (3.0f));
            },
            2.2f, 3);

    const auto top = black ? juce::Colour (0xff3a3b41) : juce::Colour (0xfffcfbf7);
    const auto bottom = black ? juce::Colour (0xff0c0c0f) : juce::Colour (0xffdcd7cd);
    // The bottom 9 units of the body form the lip.
    const auto lip = body.withTop (body.getBottom() - lipHeight);

    juce::Graphics g (canvas);
    useWindowUnits (g);
    fillVerticalGradient (g, bodyShape, body, top, bottom);

    withinShape (
        g, bodyShape,
        [&] (juce::Graphics& clipped)
        {
            // Rounded sides: darker towards the edges.
            juce::ColourGradient sides (juce::Colours::black.withAlpha (0.14f), body.getX(), 0.0f,
                                        juce::Colours::black.withAlpha (0.14f), body.getRight(), 0.0f, false);
            // Black only at the outer 15% on each side, shading towards the edges.
            sides.addColour (0.15, juce::Colours::transparentBlack);
            sides.addColour (0.85, juce::Colours::transparentBlack);
            clipped.setGradientFill (sides);
            clipped.fillRect (body);

            if (black)
            {
                // Ebony keys have bevelled sides that catch the light.
                juce::ColourGradient bevels (juce::Colour (0x70a0a4ad), body.getX(), 0.0f, juce::Colour (0x50a0a4ad),
                                             body.getRight(), 0.0f, false);
                // The bevel tint covers only the outer 9% on each side.
                bevels.addColour (0.09, juce::Colours::transparentWhite);
                bevels.addColour (0.91, juce::Colours::transparentWhite);
                clipped.setGradientFill (bevels);
                clipped.fillRect (body);
            }

            // Gloss on the upper part.
            clipped.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (black ? 0.28f : 0.5f), 0.0f,
                                                           body.getY(), juce::Colours::transparentWhite, 0.0f,
                                                           body.getY() + body.getHeight() * 0.45f, false));
            // The gloss is limited to the upper 45% and inset 3 units from the sides.
            clipped.fillRect (body.reduced (3.0f, 1.0f).withHeight (body.getHeight() * 0.45f));

            // The front lip, turned towards the player.
            clipped.setGradientFill (juce::ColourGradient (
                black ? juce::Colour (0xff2c2d33) : juce::Colour (0xffd3cec4), 0.0f, lip.getY(),
                black ? juce::Colour (0xff141418) : juce::Colour (0xffaaa59b), 0.0f, lip.getBottom(), false));
            clipped.fillRect (lip);
            clipped.setColour (juce::Colours::white.withAlpha (black ? 0.22f : 0.8f));
            // A light row at the lip's top and a dark row just above it mark the fold between top
            // and lip.
            clipped.fillRect (lip.getX(), lip.getY(), lip.getWidth(), 1.0f);
            clipped.setColour (juce::Colours::black.withAlpha (0.25f));
            clipped.fillRect (lip.getX(), lip.getY() - 1.0f, lip.getWidth(), 1.0f);

            if (lit)
            {
                // The amber wash grows from clear at the top to 0.28 at the lip, and stops there.
                clipped.setGradientFill (juce::ColourGradient (amber.withAlpha (0.0f), 0.0f, body.getY(),
                                                               amber.withAlpha (0.28f), 0.0f, lip.getY(), false));
                clipped.fillRect (body.withBottom (lip.getY()));
            }
        });

    // Only a selected key gets an amber outline; black keys get a darker one than white keys.
    g.setColour (lit ? amber : juce::Colours::black.withAlpha (black ? 0.9f : 0.45f));
    g.strokePath (bodyShape, juce::PathStrokeType (lit ? 1.2f : 1.0f));

    if (lit)
    {
        // A lamp in the lip, the key's own selection light.
        const auto lamp = juce::Rectangle<float> (18.0f, 2.0f).withCentre (lip.getCentre());
        // The glow goes down first; the sharp, brighter lamp is painted over it by a fresh
        // Graphics below.
        drawGlow (
            canvas,
            [&] (juce::Graphics& glow)
            {
                glow.setColour (amber);
                glow.fillRoundedRectangle (lamp.expanded (1.0f), 1.0f);
            },
            1.5f, 2);
        juce::Graphics lampGraphics (canvas);
        useWindowUnits (lampGraphics);
        lampGraphics.setColour (amber.brighter (0.8f));
        lampGraphics.fillRoundedRectangle (lamp, 1.0f);
    }
}

// Frame 1 is on; every other frame paints the switch off.
void paintEnableSwitch (juce::Image& canvas, int frame)
{
    const bool on = frame == 1;
    const auto centre = unitBounds (canvas).toFloat().getCentre();
    const auto ring = juce::Rectangle<float> (40.0f, 40.0f).withCentre (centre);
    const auto cap = ring.reduced (4.0f);
    const auto light = juce::Colour (digitYellow);

    juce::Path bolt;
    bolt.startNewSubPath (0.56f, 0.0f);
    bolt.lineTo (0.16f, 0.56f);
    bolt.lineTo (0.46f, 0.56f);
    bolt.lineTo (0.34f, 1.0f);
    bolt.lineTo (0.84f, 0.40f);
    bolt.lineTo (0.54f, 0.40f);
    bolt.lineTo (0.72f, 0.0f);
    bolt.closeSubPath();
    // The bolt is laid out in a unit square, scaled to 15 × 19 and moved by half that size around
    // the centre: point (0.56, 0) ends up at (centre.x + 0.9, centre.y − 9.5).
    bolt.applyTransform (juce::AffineTransform::scale (15.0f, 19.0f).translated (centre.x - 7.5f, centre.y - 9.5f));

    {
        // This context ends with the block, before drawGlow works on the canvas; the bolt is then
        // painted by a new context, so the layers run ring, cap, glow, bolt.
        juce::Graphics g (canvas);
        useWindowUnits (g);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffd6dbe0), ring.getX(), ring.getY(),
                                                 juce::Colour (0xff3a3e43), ring.getRight(), ring.getBottom(), false));
        g.fillEllipse (ring);
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.drawEllipse (ring.reduced (0.5f), 1.0f);

        // A concave cap: darker in the middle, lit at its lower rim.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1f2225), centre.x, centre.y - 2.0f,
                                                 juce::Colour (0xff50565d), centre.x, cap.getBottom(), true));
        g.fillEllipse (cap);
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.drawEllipse (cap, 1.0f);

        if (on)
        {
            g.setColour (light.withAlpha (0.85f));
            // When on, a ring of light just outside the cap's edge.
            g.drawEllipse (cap.expanded (1.5f), 1.2f);
        }
    }

    if (on)
    {
        drawGlow (
            canvas,
            [&] (juce::Graphics& g)
            {
                // A faint wash over the cap and the bolt in the halo colour, both blurred; the
                // sharp bolt is drawn on top afterwards.
                g.setColour (light.withAlpha (0.18f));
                g.fillEllipse (cap.reduced (2.0f));
                g.setColour (juce::Colour (digitHalo));
                g.fillPath (bolt);
            },
            2.5f, 2);
    }

    juce::Graphics g (canvas);
    useWindowUnits (g);

    if (on)
    {
        g.setColour (juce::Colour (0xfffff6c8));
        g.fillPath (bolt);
        g.setColour (light);
        g.strokePath (bolt, juce::PathStrokeType (0.8f));
    }
    else
    {
        // Stamped into the cap: shadow inside, highlight on the lower edge.
        g.setColour (juce::Colours::white.withAlpha (0.18f));
        // The off bolt is filled dark over a light copy one unit lower, so only a thin highlight
        // shows along its lower edges.
        g.fillPath (bolt, juce::AffineTransform::translation (0.0f, 1.0f));
        g.setColour (juce::Colour (0xff0e0f11));
        g.fillPath (bolt);
    }
}

void paintDigit (juce::Image& canvas, int glyph)
{
    // The outline for glyph comes from segments::glyph, and one path serves for both the halo and
    // the face.
    const auto outline = segments::glyph (glyph, {});

    // The blurred halo goes under the sharp face filled below with the same outline.
    drawGlow (
        canvas,
        [&] (juce::Graphics& g)
        {
            g.setColour (juce::Colour (digitHalo));
            g.fillPath (outline);
        },
        1.2f);

    juce::Graphics g (canvas);
    useWindowUnits (g);
    g.setColour (juce::Colour (digitYellow));
    g.fillPath (outline);
}

void paintLogo (juce::Image& canvas)
{
    constexpr auto wordmark = "Morvane";
    constexpr auto tagline = "SUB-BASS GENERATOR";
    const juce::Point<float> emblemCentre (22.0f, 23.5f);
    constexpr float emblemRadius = 18.5f;

    juce::GlyphArrangement letters;
    auto wordFont = panelFont (34.0f, true, 0.02f);
    wordFont.setHorizontalScale (1.04f);
    // The wordmark's path starts at x 48 on baseline 31. The emblem spans 3.5 to 40.5 across,
    // leaving a 7.5-unit gap before the word.
    letters.addLineOfText (wordFont, wordmark, 48.0f, 31.0f);
    juce::Path word;
    letters.createPath (word);

    const auto emblem = juce::Rectangle<float> (emblemRadius * 2.0f, emblemRadius * 2.0f).withCentre (emblemCentre);
    juce::Path wave;
    constexpr int waveSteps = 48;

    // 49 points over one full sine period, 22 units wide with an amplitude of 7. The minus sign
    // turns the downward y axis around, so the wave rises first.
    for (int i = 0; i <= waveSteps; ++i)
    {
        const float phase = (float) i / (float) waveSteps;
        const juce::Point<float> point (emblemCentre.x - 11.0f + 22.0f * phase,
                                        emblemCentre.y - 7.0f * std::sin (phase * juce::MathConstants<float>::twoPi));
        if (i == 0)
            wave.startNewSubPath (point);
        else
            wave.lineTo (point);
    }

    // Word and emblem are combined, so one shadow pass covers both.
    juce::Path silhouette (word);
    silhouette.addEllipse (emblem);
    drawShadow (canvas, silhouette, { 0.0f, 2.0f }, 1.8f, 0.9f);

    juce::Graphics g (canvas);
    useWindowUnits (g);
    const auto bounds = word.getBounds();

    // Polished chrome: bright sky above a dark horizon line, a lighter ground below.
    juce::ColourGradient chrome (juce::Colours::white, 0.0f, bounds.getY(), juce::Colour (0xffd9dee4), 0.0f,
                                 bounds.getBottom(), false);
    // The stops at 0.48 and 0.52 change sharply from light to dark, making the horizon line across
    // the letters.
    chrome.addColour (0.48, juce::Colour (0xffc3c9d0));
    chrome.addColour (0.52, juce::Colour (0xff6d747c));
    chrome.addColour (0.75, juce::Colour (0xffaab1b8));
    g.setGradientFill (chrome);
    g.fillPath (word);
    g.setColour (juce::Colour (0xff15171a));
    g.strokePath (word, juce::PathStrokeType (0.8f));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffeef1f4), emblem.getX(), emblem.getY(),
                                             juce::Colour (0xff50565d), emblem.getRight(), emblem.getBottom(), false));
    g.fillEllipse (emblem);
    g.setColour (juce::Colour (0xff15171a));
    // A dark disc 3 units inside the gradient disc leaves a metal ring around the emblem.
    g.fillEllipse (emblem.reduced (3.0f));
    g.setColour (juce::Colour (selectionAmber));
    g.strokePath (wave, juce::PathStrokeType (2.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    // A soft gloss over the upper 42% of the emblem, drawn last so it lies over the wave.
    g.fillEllipse (emblem.reduced (4.0f).withHeight (emblem.getHeight() * 0.42f));

    // The tagline starts at x 50, just past the wordmark's start, below the baseline.
    drawPrintedText (g, tagline, panelFont (8.0f, true, 0.32f), { 50.0f, 36.0f, 170.0f, 10.0f },
                     juce::Justification::centredLeft, juce::Colour (selectionAmber));
}
} // namespace artgen
