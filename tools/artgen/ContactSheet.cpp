/*
 * Builds one review image from the painted artwork sets. For each density set it first composes a
 * mock-up of the window from that set's strips at fixed settings. It then turns each of the set's
 * images into a mosaic of its frames, and each picture becomes a captioned entry. The entries are
 * shelf-packed left to right into rows on a sheet of fixed width. Each entry is scaled to fit the
 * width, a 2x limit and a height cap that grows with density. Finally every entry is drawn over a
 * checkerboard with its title and scale. frameOf cuts single frames from strips, using the
 * catalogue's frame count.
 */
#include "ContactSheet.h"

#include "Effects.h"
#include "Layout.h"
#include "PluginProcessor.h"
#include "SevenSegment.h"

#include <cmath>

namespace artgen
{
namespace
{
using Role = ImageCatalogue::Role;

// The sheet's fixed pixel width; entries wrap to a new row when they would pass it less the
// margin.
constexpr int sheetWidth = 1640;
constexpr int margin = 20;
constexpr int captionHeight = 30;
constexpr int maxFramesPerRow = 7;
// Caps enlargement, so small images are shown at most twice their pixel size.
constexpr float maxScale = 2.0f;
// Multiplied by the entry's density, so a 2x picture may be 1280 pixels tall before the height cap
// shrinks it.
constexpr float maxEntryHeight = 640.0f;

// Settings shown in the mock-up: enough to see every overlay lit, but not all at full strength.
constexpr double mockLevel = 0.5;
constexpr double mockDrive = 0.7;
constexpr double mockHpf = 0.35;
constexpr float mockMeter = 0.8f;
// An index into layout::keys; that key is drawn with frame 1, every other key with frame 0.
constexpr int mockSelectedKey = 9;

using Images = std::map<Role, juce::Image>;

juce::Image frameOf (const juce::Image& strip, Role role, int frame)
{
    // The strip height divided by the catalogue frame count, so the strip must hold exactly that
    // many frames stacked vertically.
    const int height = strip.getHeight() / ImageCatalogue::info (role).frameCount;
    return strip.getClippedImage ({ 0, frame * height, strip.getWidth(), height });
}

// The frames of a strip side by side, wrapping after a few, so tall strips stay readable.
juce::Image mosaic (const juce::Image& strip, Role role)
{
    const int frames = ImageCatalogue::info (role).frameCount;
    const int columns = juce::jmin (frames, maxFramesPerRow);
    // Ceiling division: 12 frames with 7 columns need 2 rows.
    const int rows = (frames + columns - 1) / columns;
    const int frameHeight = strip.getHeight() / frames;
    constexpr int gap = 4;
    // The last gap is subtracted, so no gap trails the final column or row: 7 columns of an
    // 80-wide strip give 7 × 84 − 4 = 584 pixels.
    auto image = juce::Image (juce::Image::ARGB, columns * (strip.getWidth() + gap) - gap,
                              rows * (frameHeight + gap) - gap, true, juce::SoftwareImageType());
    juce::Graphics g (image);

    for (int frame = 0; frame < frames; ++frame)
        g.drawImageAt (frameOf (strip, role, frame), (frame % columns) * (strip.getWidth() + gap),
                       (frame / columns) * (frameHeight + gap));

    return image;
}

void drawCheckerboard (juce::Graphics& g, juce::Rectangle<int> area)
{
    constexpr int square = 8;
    // The area is filled with the first grey, then every other square of the second grey is laid
    // on top.
    g.setColour (juce::Colour (0xff6b6b6b));
    g.fillRect (area);
    g.setColour (juce::Colour (0xff8e8e8e));

    for (int y = area.getY(); y < area.getBottom(); y += square)
        for (int x = area.getX() + ((y - area.getY()) / square % 2) * square; x < area.getRight(); x += 2 * square)
            g.fillRect (juce::Rectangle<int> (x, y, square, square).getIntersection (area));
}

void drawFrameAt (juce::Graphics& g, const Images& images, Role role, int frame, juce::Point<int> at)
{
    drawCanvasAt (g, frameOf (images.at (role), role, frame), at.x, at.y);
}

void drawWholeAt (juce::Graphics& g, const Images& images, Role role, juce::Point<int> at)
{
    drawFrameAt (g, images, role, 0, at);
}

// Truncates the value times 11: 0.5 gives frame 5, 0.7 gives 7 (from 7.7), 0.35 gives 3 (from
// 3.85).
int dialFrame (double value)
{
    return (int) (value * 11.0);
}

// Composes the window as the editor will, with the settings above, from the set of one density.
juce::Image mockUp (const Images& images, int density)
{
    // Lives until the function returns, so every helper called below runs within this set's
    // density scope.
    const DensityScope scope (density);
    auto window = makeCanvas (layout::windowWidth, layout::windowHeight);
    juce::Graphics g (window);
    useWindowUnits (g);
    // The background goes first; every later draw covers what came before, so the order of the
    // calls below is the stacking order.
    drawWholeAt (g, images, Role::background, {});

    // All three dials share dialOrigin; each strip supplies its own frame, chosen from its own
    // setting.
    drawFrameAt (g, images, Role::levelDial, dialFrame (mockLevel), layout::dialOrigin);
    drawFrameAt (g, images, Role::driveDial, dialFrame (mockDrive), layout::dialOrigin);
    drawFrameAt (g, images, Role::hpfDial, dialFrame (mockHpf), layout::dialOrigin);

    const Role glows[] { Role::driveGlow1, Role::driveGlow2, Role::driveGlow3, Role::driveGlow4, Role::driveGlow5 };

    for (size_t i = 0; i < std::size (glows); ++i)
    {
        g.setOpacity ((float) mockDrive);
        drawWholeAt (g, images, glows[i], layout::driveGlowOrigins[i]);
    }

    // Each overlay is drawn at an opacity equal to its setting. Opacity returns to 1 before the
    // read-outs, so digits, thumbs, keys and logo are opaque.
    g.setOpacity ((float) mockHpf);
    drawWholeAt (g, images, Role::hpfLamp, layout::hpfLampOrigin);
    g.setOpacity ((float) mockLevel);
    drawWholeAt (g, images, Role::levelLamp, layout::levelLampOrigin);
    g.setOpacity (mockMeter);
    drawWholeAt (g, images, Role::meterGlow, layout::meterGlowOrigin);
    g.setOpacity (1.0f);

    // The read-outs come out as 50.0 and 70.0, and the HPF's shows the processor's cutoff for
    // 0.35.
    const double readouts[] { mockLevel * 100.0, mockDrive * 100.0,
                              MorvaneAudioProcessor::outputCutoffHz (static_cast<float> (mockHpf)) };
    const double values[] { mockLevel, mockDrive, mockHpf };
    const Role thumbs[] { Role::thumbLevel, Role::thumbDrive, Role::thumbHpf };

    // Assumes the columns follow the same level, drive, HPF order as the three arrays above, which
    // hold three entries each.
    for (size_t i = 0; i < layout::sliderColumns.size(); ++i)
    {
        const auto& column = layout::sliderColumns[i];
        const auto text = juce::String (readouts[i], 1);
        // Right-aligns the text in five cells: "50.0" has length 4, so it starts one cell in.
        int pen = column.readoutX + (5 - text.length()) * segments::cellWidth;

        for (auto c : text)
        {
            const bool point = c == '.';
            // A digit character minus '0' gives glyph 0 to 9; a point uses the decimal-point
            // glyph. The point is drawn readoutPointShift to the left, and the pen advances less
            // after it.
            drawFrameAt (g, images, Role::digits, point ? segments::decimalPointGlyph : (int) (c - '0'),
                         { point ? pen - WindowLayout::readoutPointShift : pen, layout::readoutY });
            pen += point ? segments::cellWidth - WindowLayout::readoutPointPullback : segments::cellWidth;
        }

        const float t = 1.0f - (float) values[i];
        // Value times 25, modulo 5, picks the thumb frame, and so which of its five LEDs is lit:
        // level 12 → 2, drive 17 → 2, HPF 8 → 3. The thumb's y grows with t, so a value of 1 puts
        // it at sliderTop.
        const int frame = (int) ((1.0f - t) * 25.0f) % 5;
        drawFrameAt (g, images, thumbs[i], frame,
                     { column.x, layout::sliderTop + (int) ((float) layout::thumbTravel * t) });
    }

    for (size_t k = 0; k < layout::keys.size(); ++k)
    {
        const auto bounds = layout::keyBounds (layout::keys[k]);
        drawFrameAt (g, images, layout::keys[k].black ? Role::keyBlack : Role::keyWhite,
                     (int) k == mockSelectedKey ? 1 : 0, bounds.getPosition());
    }

    // Frame 1 is the switch's on state.
    drawFrameAt (g, images, Role::enableSwitch, 1, layout::enableSwitchOrigin);
    drawWholeAt (g, images, Role::logo, layout::logoOrigin);
    return window;
}

// density is kept so the packing can scale the height cap for high-density pictures.
struct Entry
{
    juce::String title;
    juce::Image picture;
    int density;
};

// The caption band takes the bottom captionHeight pixels of the area. The picture is stretched
// into the rest; because the area's width comes from the picture width times the scale, it keeps
// its proportions up to rounding.
void drawEntry (juce::Graphics& g, const Entry& entry, juce::Rectangle<int> area, float scale)
{
    const auto pictureArea = area.withTrimmedBottom (captionHeight);
    drawCheckerboard (g, pictureArea);
    g.drawImage (entry.picture, pictureArea.toFloat(), juce::RectanglePlacement::stretchToFit);
    g.setColour (juce::Colours::white);
    g.setFont (panelFont (13.0f, true));
    g.drawText (entry.title, area.withTop (pictureArea.getBottom() + 4).withHeight (14),
                juce::Justification::centredLeft, true);
    g.setColour (juce::Colours::grey);
    g.setFont (panelFont (11.0f, false));
    g.drawText (juce::String::formatted ("scale %.2f", scale),
                area.withTop (pictureArea.getBottom() + 17).withHeight (12), juce::Justification::centredLeft, true);
}
} // namespace

juce::Image makeContactSheet (const ArtworkSets& sets)
{
    std::vector<Entry> entries;

    // std::map orders sets by ascending density and images by role, so each set's mock-up is
    // followed by its images in role order.
    for (const auto& [density, images] : sets)
    {
        const auto setName = juce::String (density) + "x";
        entries.push_back ({ setName + " window mock-up (level 50%, drive 70%, HPF 35%, meter 80%, key A)",
                             mockUp (images, density), density });

        for (const auto& [role, image] : images)
        {
            const auto& info = ImageCatalogue::info (role);
            // The singular "frame" is used only when the count is 1.
            entries.push_back ({ setName + " " + juce::String (info.name) + "  " + juce::String (image.getWidth())
                                     + " x " + juce::String (image.getHeight()) + ", " + juce::String (info.frameCount)
                                     + (info.frameCount == 1 ? " frame" : " frames"),
                                 mosaic (image, role), density });
        }
    }

    // Shelf packing: left to right, a new row when the next picture does not fit.
    struct Placed
    {
        // Points into entries, which is not changed after packing starts, so the pointers stay
        // valid.
        const Entry* entry;
        juce::Rectangle<int> area;
        float scale;
    };

    std::vector<Placed> placed;
    int x = margin;
    int y = margin;
    int rowHeight = 0;

    for (const auto& entry : entries)
    {
        // An 800 × 300 picture at density 1 gets min(2, 1600 / 800, 640 / 300) = 2.
        const float scale = juce::jmin (maxScale, (float) (sheetWidth - 2 * margin) / (float) entry.picture.getWidth(),
                                        maxEntryHeight * (float) entry.density / (float) entry.picture.getHeight());
        const int width = juce::jmax (200, juce::roundToInt ((float) entry.picture.getWidth() * scale));
        const int height = juce::roundToInt ((float) entry.picture.getHeight() * scale) + captionHeight;

        if (x + width > sheetWidth - margin)
        {
            x = margin;
            // The next row starts below the tallest entry of the row just finished.
            y += rowHeight + margin;
            rowHeight = 0;
        }

        const int pictureWidth = juce::roundToInt ((float) entry.picture.getWidth() * scale);
        placed.push_back ({ &entry, { x, y, pictureWidth, height }, scale });
        x += width + margin;
        rowHeight = juce::jmax (rowHeight, height);
    }

    // The sheet's height is where the last row ends plus a margin, so it fits whatever the packing
    // produced.
    auto sheet = juce::Image (juce::Image::ARGB, sheetWidth, y + rowHeight + margin, true, juce::SoftwareImageType());
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff202124));
    // Pictures are drawn scaled, mostly up to 2x, so resampling quality matters.
    g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);

    for (const auto& item : placed)
        drawEntry (g, *item.entry, item.area, item.scale);

    return sheet;
}
} // namespace artgen
