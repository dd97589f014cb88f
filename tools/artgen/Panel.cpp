// The window's background: a dark machined chassis with a lighter brushed plate for the sliders,
// the status screen and lamps on the right, heater vents for the drive glows, and the key deck.

#include "Effects.h"
#include "Layout.h"
#include "Machinery.h"
#include "Painters.h"
#include "SevenSegment.h"

namespace artgen
{
namespace
{
constexpr juce::uint32 printInk = 0xffe4e7ea;
constexpr juce::uint32 secondaryInk = 0xff9ba1a8;
constexpr juce::uint32 ghostSegment = 0xff2a2614;

// Height of the darker header strip; the groove under it is drawn at this y.
constexpr int headerHeight = 62;
// Filled as integers by fillBrushedMetal and converted to float for its raised edge.
const juce::Rectangle<int> sliderPlate { 98, 68, 286, 380 };
const juce::Rectangle<float> keyDeck { 22.0f, 471.0f, 436.0f, 166.0f };
const juce::Rectangle<float> screen { 399.0f, 96.0f, 78.0f, 78.0f };
constexpr float enableHousingRadius = 23.0f;
constexpr float meterBezelRadius = 25.0f;
constexpr float meterLensRadius = 19.0f;

// Thumb centre line at the top and bottom of its travel, where the scale starts and ends.
constexpr float scaleTop = (float) layout::sliderTop + (float) layout::thumbFrameHeight * 0.5f;
// The scale spans exactly the thumb's travel below scaleTop.
constexpr float scaleBottom = scaleTop + (float) layout::thumbTravel;
// Ten divisions give eleven ticks; divisions 0, 5 and 10 are major.
constexpr int scaleDivisions = 10;

// Square bounds of side twice the radius centred on `centre`, as fillEllipse needs.
juce::Rectangle<float> circle (juce::Point<float> centre, float radius)
{
    return juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
}

// A one-unit black line with a faint white line just below it across the full window width, which
// reads as a cut groove.
void drawGroove (juce::Graphics& g, float y)
{
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRect (0.0f, y, (float) layout::windowWidth, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.09f));
    g.fillRect (0.0f, y + 1.0f, (float) layout::windowWidth, 1.0f);
}

void paintChassis (juce::Image& canvas)
{
    // Brushed metal is written straight into the canvas first, so the Graphics below draws its
    // overlays on top of it.
    fillBrushedMetal (canvas, unitBounds (canvas), juce::Colour (0xff3a3e43), juce::Colour (0xff25282c), 11, 0.07f);

    juce::Graphics g (canvas);
    useWindowUnits (g);
    // The header is a darker anodised strip; a groove separates it from the chassis.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xd0141619), 0.0f, 0.0f, juce::Colour (0xb01b1d20), 0.0f,
                                             (float) headerHeight, false));
    g.fillRect (0, 0, layout::windowWidth, headerHeight);
    drawGroove (g, (float) headerHeight);

    // Darker towards the corners, as under a single light above the panel.
    juce::ColourGradient vignette (juce::Colours::transparentBlack, layout::windowWidth * 0.5f,
                                   layout::windowHeight * 0.4f, juce::Colours::black.withAlpha (0.35f), 0.0f,
                                   (float) layout::windowHeight, true);
    // Radial gradient from 40% down the window's centre line, reaching full strength at the
    // distance of the bottom-left corner.
    g.setGradientFill (vignette);
    g.fillAll();
}

void paintSliderPlate (juce::Image& canvas)
{
    // Painted after the chassis so the lighter plate covers it inside its rectangle.
    fillBrushedMetal (canvas, sliderPlate, juce::Colour (0xff4b5056), juce::Colour (0xff34383d), 23, 0.06f);
    juce::Graphics g (canvas);
    useWindowUnits (g);
    drawRaisedEdge (g, sliderPlate.toFloat(), 4.0f);
}

void paintScale (juce::Graphics& g, float centreX)
{
    for (int division = 0; division <= scaleDivisions; ++division)
    {
        // Example: division 5 lands halfway between scaleTop and scaleBottom, which is a major
        // tick.
        const float y = scaleTop + (scaleBottom - scaleTop) * (float) division / (float) scaleDivisions;
        const bool major = division % 5 == 0;
        // Ticks run from 31 units out to 39 (major) or 35 (minor) on both sides of the slot, so
        // majors are 8 long and minors 4.
        const float inner = 31.0f;
        const float outer = major ? 39.0f : 35.0f;
        g.setColour (juce::Colour (printInk).withAlpha (major ? 0.85f : 0.45f));

        g.fillRect (centreX - outer, y - 0.5f, outer - inner, 1.0f);
        g.fillRect (centreX + inner, y - 0.5f, outer - inner, 1.0f);
    }
}

void paintReadoutWindow (juce::Graphics& g, int readoutX)
{
    // The recess starts 5 units left of and above the read-out origin, framing the digit cells.
    const juce::Rectangle<float> window ((float) readoutX - 5.0f, (float) layout::readoutY - 5.0f, 81.0f, 27.0f);
    drawRecess (g, window, 3.0f, juce::Colour (0xff0c0d0b));

    // The unlit segments of every cell a read-out can light, as on a real display.
    g.setColour (juce::Colour (ghostSegment));

    // One unlit "8" per digit cell, at the same origins the lit digits use, so lit segments cover
    // their ghosts.
    for (const int offset : layout::readoutDigitOffsets)
        g.fillPath (segments::allSegments ({ (float) (readoutX + offset), (float) layout::readoutY }));

    // The decimal point ghost sits at its own offset, between the digit cells.
    g.fillPath (segments::glyph (segments::decimalPointGlyph,
                                 { (float) (readoutX + layout::readoutPointOffset), (float) layout::readoutY }));

    g.setColour (juce::Colours::white.withAlpha (0.04f));
    // Faint sheen over the top 40% of the window, inset 2 units from the recess edge.
    g.fillRect (window.reduced (2.0f).withHeight (window.getHeight() * 0.4f));
}

void paintSliderColumns (juce::Image& canvas)
{
    juce::Graphics g (canvas);
    useWindowUnits (g);

    for (const auto& column : layout::sliderColumns)
    {
        // Horizontal centre of the column, used by the accent bar, slot, scale ticks and tick
        // mirroring.
        const float centreX = (float) column.x + (float) layout::sliderWidth * 0.5f;

        drawPrintedText (g, column.caption, panelFont (12.0f, true, 0.18f),
                         { (float) column.x, 76.0f, (float) layout::sliderWidth, 14.0f }, juce::Justification::centred,
                         juce::Colour (printInk));
        g.setColour (juce::Colour (column.accent));
        // A short accent-coloured bar under the caption, 20 wide, centred on the column.
        g.fillRoundedRectangle (centreX - 10.0f, 93.0f, 20.0f, 2.0f, 1.0f);

        // The slot overruns the scale by 16 units at each end, so it is 32 taller than the thumb
        // travel.
        drawRecess (g, { centreX - 4.0f, scaleTop - 16.0f, 8.0f, scaleBottom - scaleTop + 32.0f }, 4.0f,
                    juce::Colour (0xff0a0b0d));
        paintScale (g, centreX);
        paintReadoutWindow (g, column.readoutX);
        drawPrintedText (g, column.unit, panelFont (10.5f, true),
                         { (float) column.readoutX - 5.0f, 430.0f, 81.0f, 12.0f }, juce::Justification::centred,
                         juce::Colour (secondaryInk));
    }
}

void paintEnableHousing (juce::Graphics& g)
{
    // Centre of the enable switch image, found from its origin plus half its size.
    const auto centre = (layout::enableSwitchOrigin.toFloat()
                         + juce::Point<float> (layout::enableSwitchSize * 0.5f, layout::enableSwitchSize * 0.5f));
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    // A lighter ellipse, one unit lower and half a unit larger, shows as a lip below the dark
    // housing drawn next.
    g.fillEllipse (circle (centre.translated (0.0f, 1.0f), enableHousingRadius + 0.5f));
    g.setColour (juce::Colour (0xff0b0c0d));
    g.fillEllipse (circle (centre, enableHousingRadius));

    // The label sits to the left of the housing, vertically centred on it.
    drawPrintedText (g, "ENABLE", panelFont (9.0f, true, 0.2f), { 60.0f, centre.y - 6.0f, 70.0f, 12.0f },
                     juce::Justification::centredLeft, juce::Colour (secondaryInk));
}

void paintMeterHousing (juce::Graphics& g)
{
    const auto centre = layout::meterCentre;
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // Soft shadow, offset down and slightly larger than the bezel.
    g.fillEllipse (circle (centre.translated (0.0f, 1.5f), meterBezelRadius + 1.0f));
    // Bezel lit from top left; the inner ring uses the reverse gradient so the step between them
    // reads as a chamfer.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffdfe3e7), centre.x - meterBezelRadius,
                                             centre.y - meterBezelRadius, juce::Colour (0xff3b4046),
                                             centre.x + meterBezelRadius, centre.y + meterBezelRadius, false));
    g.fillEllipse (circle (centre, meterBezelRadius));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2e3237), centre.x - meterBezelRadius,
                                             centre.y - meterBezelRadius, juce::Colour (0xffa9afb5),
                                             centre.x + meterBezelRadius, centre.y + meterBezelRadius, false));
    g.fillEllipse (circle (centre, meterLensRadius + 2.0f));

    // Dark amber glass, with the reflection of the room light across its top.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a2410), centre.x, centre.y + 4.0f,
                                             juce::Colour (0xff0b0a06), centre.x + meterLensRadius, centre.y, true));
    g.fillEllipse (circle (centre, meterLensRadius));
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.22f), centre.x,
                                             centre.y - meterLensRadius, juce::Colours::transparentWhite, centre.x,
                                             centre.y, false));
    // The highlight covers only the top of the lens: the 38-unit bounds reduced to 32 by 36 and
    // then trimmed by the lens radius leave 32 by 17.
    g.fillEllipse (circle (centre, meterLensRadius).reduced (3.0f, 1.0f).withTrimmedBottom (meterLensRadius));

    drawPrintedText (g, "INPUT", panelFont (8.0f, true, 0.25f),
                     { centre.x - 30.0f, centre.y + meterBezelRadius + 3.0f, 60.0f, 10.0f },
                     juce::Justification::centred, juce::Colour (secondaryInk));
}

void paintLouvres (juce::Graphics& g)
{
    constexpr int louvreCount = 7;

    // Seven slots 16 units apart, the first at y 152 and the last at 248.
    for (int i = 0; i < louvreCount; ++i)
        drawRecess (g, { 18.0f, 152.0f + 16.0f * (float) i, 60.0f, 6.0f }, 3.0f, juce::Colour (0xff0c0d0e));
}

void paintHeaterVents (juce::Graphics& g)
{
    for (const auto& vent : layout::heaterVents)
    {
        drawRecess (g, vent.opening, 3.0f, juce::Colour (0xff0d0b0b));

        // Each coil gets a dark full-thickness stroke, then a thinner, lighter stroke shifted up
        // and left as a highlight; the drive glows reuse these outlines.
        for (const auto& coil : heaterCoils (vent))
        {
            g.setColour (juce::Colour (0xff4a3428));
            g.strokePath (coil, juce::PathStrokeType (coilWireThickness));
            g.setColour (juce::Colour (0xff8c6a52).withAlpha (0.5f));
            g.strokePath (coil, juce::PathStrokeType (coilWireThickness * 0.4f),
                          juce::AffineTransform::translation (-0.4f, -0.4f));
        }
    }
}

void paintScreenGrid (juce::Graphics& g)
{
    constexpr float gridStep = 9.0f;
    const auto centre = screen.getCentre();

    // Radial green gradient from the screen centre, darkest at the corners.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0c3a1d), centre.x, centre.y, juce::Colour (0xff031408),
                                             screen.getRight(), screen.getBottom(), true));
    g.fillRect (screen);

    g.setColour (juce::Colour (0xff2a8a48).withAlpha (0.35f));

    // Grid lines step out from the centre on both sides, keeping the grid symmetric; for a width
    // of 78 the offsets are 0, 9, 18, 27 and 36.
    for (float offset = 0.0f; offset < screen.getWidth() * 0.5f; offset += gridStep)
        for (const float side : { -1.0f, 1.0f })
        {
            g.fillRect (centre.x + side * offset - 0.5f, screen.getY(), 1.0f, screen.getHeight());
            g.fillRect (screen.getX(), centre.y + side * offset - 0.5f, screen.getWidth(), 1.0f);
        }

    // Brighter axis lines through the centre, over the grid.
    g.setColour (juce::Colour (0xff46c46c).withAlpha (0.45f));
    g.fillRect (centre.x - 0.5f, screen.getY(), 1.0f, screen.getHeight());
    g.fillRect (screen.getX(), centre.y - 0.5f, screen.getWidth(), 1.0f);

    // Dark scanline on every other row across the screen.
    for (float y = screen.getY(); y < screen.getBottom(); y += 2.0f)
    {
        g.setColour (juce::Colours::black.withAlpha (0.18f));
        g.fillRect (screen.getX(), y, screen.getWidth(), 1.0f);
    }
}

void paintStatusScreen (juce::Graphics& g)
{
    // Bezel 4 units beyond the screen on every side.
    const auto bezel = screen.expanded (4.0f);
    g.setColour (juce::Colour (0xff121416));
    g.fillRoundedRectangle (bezel, 5.0f);
    drawRaisedEdge (g, bezel, 5.0f);

    {
        // The saved state restores the clip at the end of this block, so the outline drawn after
        // it is not clipped to the screen.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (screen.toNearestInt());
        paintScreenGrid (g);

        // Curved glass: dark rim, a faint sheen across the upper left.
        g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, screen.getCentreX(),
                                                 screen.getCentreY(), juce::Colours::black.withAlpha (0.55f),
                                                 screen.getX(), screen.getY(), true));
        g.fillRect (screen);
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.07f), screen.getX(), screen.getY(),
                                                 juce::Colours::transparentWhite, screen.getCentreX(),
                                                 screen.getCentreY(), false));
        g.fillRect (screen);
    }

    g.setColour (juce::Colours::black);
    g.drawRect (screen, 1.0f);
}

// What each colour on the screen stands for, with the mark that colour draws there.
void paintLegend (juce::Graphics& g)
{
    constexpr float rowHeight = 8.5f;
    const juce::Point<float> origin (401.0f, 183.0f);

    // One row per slider column, in column order, 8.5 units apart.
    for (size_t row = 0; row < layout::sliderColumns.size(); ++row)
    {
        const auto& column = layout::sliderColumns[row];
        const float y = origin.y + rowHeight * (float) row;
        // A 6-by-6 mark box centred 3 units right of the legend's left edge.
        const auto mark = juce::Rectangle<float> (6.0f, 6.0f).withCentre ({ origin.x + 3.0f, y + rowHeight * 0.5f });
        g.setColour (juce::Colour (column.accent));

        // The mark kind comes from the column itself, so legend and dial marks stay in step.
        switch (column.mark)
        {
        case layout::DialMark::dot:
            g.fillEllipse (mark.reduced (0.5f));
            break;
        case layout::DialMark::ring:
            g.drawEllipse (mark, 1.3f);
            break;
        case layout::DialMark::dashes:
            // Two short dashes 3.5 units apart within the mark box.
            for (const float dx : { 0.0f, 3.5f })
                g.fillRect (mark.getX() + dx - 0.5f, mark.getCentreY() - 0.75f, 2.5f, 1.5f);
            break;
        }

        drawPrintedText (g, column.caption, panelFont (7.5f, true, 0.15f), { origin.x + 10.0f, y, 60.0f, rowHeight },
                         juce::Justification::centredLeft, juce::Colour (secondaryInk));
    }
}

void paintLampHousing (juce::Graphics& g, juce::Point<float> centre, juce::Colour glass, const juce::String& label)
{
    // The metal rim extends 3.5 units beyond the lamp glass.
    const float rimRadius = layout::lampRadius + 3.5f;
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    // Shadow hexagon, offset down and half a unit larger.
    g.fillPath (hexagon (centre.translated (0.0f, 1.5f), rimRadius + 0.5f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffd3d8dd), centre.x, centre.y - rimRadius,
                                             juce::Colour (0xff3a3f45), centre.x, centre.y + rimRadius, false));
    g.fillPath (hexagon (centre, rimRadius));
    // Radial glass gradient, bright at the centre and dark at the lamp radius, tinted by the
    // passed colour.
    g.setGradientFill (juce::ColourGradient (glass.brighter (0.3f), centre.x, centre.y, glass.darker (0.8f),
                                             centre.x + layout::lampRadius, centre.y, true));
    g.fillPath (hexagon (centre, layout::lampRadius));
    g.setColour (juce::Colours::white.withAlpha (0.1f));
    // Small specular spot up and to the left of the centre.
    g.fillEllipse (centre.x - 8.0f, centre.y - 10.0f, 9.0f, 5.0f);

    // Right-aligned label whose box ends 3 units left of the rim: it starts at centre minus rim
    // minus 34 and is 31 wide.
    drawPrintedText (g, label, panelFont (7.5f, true, 0.15f),
                     { centre.x - rimRadius - 34.0f, centre.y - 5.0f, 31.0f, 10.0f }, juce::Justification::centredRight,
                     juce::Colour (secondaryInk));
}

void paintKeyDeck (juce::Graphics& g)
{
    // One recess for the whole key deck, drawn before the individual key wells.
    drawRecess (g, keyDeck, 8.0f, juce::Colour (0xee141518));

    for (size_t index = 0; index < layout::keys.size(); ++index)
    {
        const auto& key = layout::keys[index];
        const auto bounds = layout::keyBounds (key).toFloat();
        // Each well is inset 1.5 units on the left and right, 0.5 at the top and 1.5 at the bottom
        // of the key's bounds.
        drawRecess (g,
                    { bounds.getX() + 1.5f, bounds.getY() + 0.5f, bounds.getWidth() - 3.0f, bounds.getHeight() - 2.0f },
                    5.0f, juce::Colour (0xff08090a));

        // Note names run along the gap between the two rows.
        const float labelY = (float) (layout::blackKeyY + layout::keyHeight);
        // Labels are taken by key index, so the key list and the key parameter's scale labels must
        // share one order; the label box fills the gap between the black row's bottom and the
        // white row's top.
        drawPrintedText (g, Parameters::all[Parameters::key].scaleLabels[index], panelFont (8.5f, true),
                         { bounds.getCentreX() - 12.0f, labelY, 24.0f, (float) (layout::whiteKeyY) -labelY },
                         juce::Justification::centred, juce::Colour (key.black ? secondaryInk : printInk));
    }

    drawPrintedText (g, "KEY", panelFont (10.0f, true, 0.25f), { keyDeck.getX() + 2.0f, 505.0f, 50.0f, 14.0f },
                     juce::Justification::centred, juce::Colour (printInk));
}

void paintScrews (juce::Graphics& g)
{
    // Eight screws: the plate corners, the lower chassis corners, and two more on the right and
    // left edges.
    const juce::Point<float> screws[] { { 106.0f, 76.0f }, { 376.0f, 76.0f },  { 106.0f, 440.0f }, { 376.0f, 440.0f },
                                        { 10.0f, 630.0f }, { 470.0f, 630.0f }, { 470.0f, 432.0f }, { 10.0f, 76.0f } };
    // Each screw turns 0.7 radians more than the last, so no two slots line up.
    float angle = 0.2f;

    for (const auto& centre : screws)
    {
        drawScrew (g, centre, 4.0f, angle);
        angle += 0.7f;
    }
}
} // namespace

// Canvas-level fills come first, each with its own Graphics, then one Graphics draws everything
// else; screws come last so they sit on top. Lamp glass is darkened to look unlit.
void paintBackground (juce::Image& canvas)
{
    paintChassis (canvas);
    paintSliderPlate (canvas);
    paintSliderColumns (canvas);

    juce::Graphics g (canvas);
    useWindowUnits (g);
    paintEnableHousing (g);
    paintMeterHousing (g);
    paintLouvres (g);
    paintKeyDeck (g);
    paintHeaterVents (g);
    paintStatusScreen (g);
    paintLegend (g);
    paintLampHousing (g, layout::levelLampCentre, juce::Colour (layout::levelOrange).darker (2.2f), "LEVEL");
    paintLampHousing (g, layout::hpfLampCentre, juce::Colour (layout::hpfBlue).darker (2.2f), "HPF");
    paintScrews (g);
}
} // namespace artgen
