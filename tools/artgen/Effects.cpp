/*
 * Implements the shared drawing helpers around one file-wide pixel density, which DensityScope
 * sets and every canvas and pixel effect reads to turn window units into pixels. makeCanvas
 * creates canvases, useWindowUnits lets a context draw on them in window units, and drawCanvasAt
 * blits them back at their unit size. The pixel effects (blur, fadeEdges, paintField,
 * fillBrushedMetal) work on bitmap data directly and scale their window-unit parameters by the
 * density. drawGlow chains a scratch canvas through blur and repeated compositing. The remaining
 * helpers draw vectors on a Graphics context and do not read the density themselves.
 */
#include "Effects.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace artgen
{
namespace
{
// panelTypefaceInstalled compares the name of the typeface actually resolved against this string,
// so a substituted font shows up as a mismatch.
constexpr auto fontName = "DejaVu Sans";

std::vector<float> gaussianKernel (float sigma)
{
    // Three sigma holds nearly all of the curve's weight, and jmax keeps at least three taps for a
    // tiny sigma.
    const int radius = juce::jmax (1, (int) std::ceil (sigma * 3.0f));
    std::vector<float> kernel ((size_t) (2 * radius + 1));
    float sum = 0.0f;

    for (int i = -radius; i <= radius; ++i)
    {
        const float weight = std::exp (-(float) (i * i) / (2.0f * sigma * sigma));
        kernel[(size_t) (i + radius)] = weight;
        sum += weight;
    }

    // Normalising makes the weights add up to 1, so a uniform area away from the borders keeps its
    // value after blurring.
    for (auto& weight : kernel)
        weight /= sum;

    return kernel;
}

// One pass of a separable blur over `count` lines of `length` samples; `stride` steps along a
// line and `lineStep` from one line to the next, so the same code blurs rows and columns.
void blurLines (std::vector<float>& samples, int count, int length, int stride, int lineStep,
                const std::vector<float>& kernel)
{
    const int radius = (int) kernel.size() / 2;
    // The line is copied first because results are written back into samples, and reading
    // neighbours from there would mix already-blurred values in.
    std::vector<float> line ((size_t) length);

    for (int l = 0; l < count; ++l)
    {
        for (int i = 0; i < length; ++i)
            line[(size_t) i] = samples[(size_t) (l * lineStep + i * stride)];

        for (int i = 0; i < length; ++i)
        {
            float sum = 0.0f;

            for (int k = -radius; k <= radius; ++k)
            {
                const int j = i + k;

                // Taps that fall outside the line are dropped and the rest are not renormalised,
                // so values fade towards the ends, as if the image were transparent beyond its
                // edges. With radius 6, the sample at i = 0 gets only 7 of the 13 taps.
                if (j >= 0 && j < length)
                    sum += line[(size_t) j] * kernel[(size_t) (k + radius)];
            }

            samples[(size_t) (l * lineStep + i * stride)] = sum;
        }
    }
}

// Rounds to nearest and clamps to 0..255, so a small float overshoot cannot wrap around.
juce::uint8 toByte (float value)
{
    return (juce::uint8) juce::jlimit (0, 255, (int) std::lround (value));
}

// Pixels per window unit, 1 outside any DensityScope. This is a plain global shared by every
// density-aware function here, not a per-thread value.
int currentDensity = 1;
} // namespace

int density() noexcept
{
    return currentDensity;
}

// std::exchange saves the old density and installs the new one in one step, so nested scopes
// unwind to the right value as they are destroyed in reverse order.
DensityScope::DensityScope (int pixelsPerUnit) : previous (std::exchange (currentDensity, pixelsPerUnit)) {}

DensityScope::~DensityScope()
{
    currentDensity = previous;
}

// The size is given in window units. At density 2, a 100 x 40 canvas is 200 x 80 pixels, cleared
// to transparent.
juce::Image makeCanvas (int width, int height)
{
    return juce::Image (juce::Image::ARGB, width * currentDensity, height * currentDensity, true,
                        juce::SoftwareImageType());
}

// This uses integer division, so it is only exact for canvases made at the current density. A
// 201-pixel-wide canvas at density 2 reports 100 units.
juce::Rectangle<int> unitBounds (const juce::Image& canvas)
{
    return { canvas.getWidth() / currentDensity, canvas.getHeight() / currentDensity };
}

// At density 1 no transform is added, and the context is left untouched.
void useWindowUnits (juce::Graphics& g)
{
    if (currentDensity != 1)
        g.addTransform (juce::AffineTransform::scale ((float) currentDensity));
}

// The destination is the canvas's size in units and the source is all of its pixels. On a context
// scaled by the density, each pixel therefore lands on exactly one pixel.
void drawCanvasAt (juce::Graphics& g, const juce::Image& canvas, int x, int y)
{
    const auto units = unitBounds (canvas);
    g.drawImage (canvas, x, y, units.getWidth(), units.getHeight(), 0, 0, canvas.getWidth(), canvas.getHeight());
}

// Splits the image into float planes for alpha, red, green and blue, blurs each with the same
// separable kernel, first along rows and then along columns, and writes them back. Blurring the
// premultiplied channels the same way as alpha keeps colour and coverage consistent at soft edges.
void blur (juce::Image& image, float sigma)
{
    const int width = image.getWidth();
    const int height = image.getHeight();
    constexpr int channels = 4;
    std::vector<float> planes[channels];

    for (auto& plane : planes)
        plane.resize ((size_t) (width * height));

    {
        // The read-only access lives in its own block, so it ends before the write access below is
        // opened.
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto* p = reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y));
                const auto index = (size_t) (y * width + x);
                planes[0][index] = p->getAlpha();
                planes[1][index] = p->getRed();
                planes[2][index] = p->getGreen();
                planes[3][index] = p->getBlue();
            }
    }

    // Sigma is in window units, so it is scaled to pixels to keep the blur the same visible size
    // at every density. For example, 1.8 at density 2 becomes 3.6 pixels, with radius 11.
    const auto kernel = gaussianKernel (sigma * (float) currentDensity);

    for (auto& plane : planes)
    {
        // The row pass blurs height lines of width samples, with stride 1 and lines width apart.
        // The column pass swaps these values, and the two one-dimensional passes equal one
        // two-dimensional Gaussian.
        blurLines (plane, height, width, 1, width, kernel);
        blurLines (plane, width, height, width, 1, kernel);
    }

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto index = (size_t) (y * width + x);
            const auto alpha = toByte (planes[0][index]);
            auto* p = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            // The planes hold premultiplied values; rounding must not leave a colour above its alpha.
            p->setARGB (alpha, std::min (alpha, toByte (planes[1][index])), std::min (alpha, toByte (planes[2][index])),
                        std::min (alpha, toByte (planes[3][index])));
        }
}

// The layer takes the target's unit size at the same density, so it covers the target pixel for
// pixel and is composited at (0, 0) with no scaling. Each of the strength passes adds the blurred
// light again, so 2 gives a denser halo than 1, and 0 or less draws nothing.
void drawGlow (juce::Image& target, const Painter& shape, float sigma, int strength)
{
    const auto units = unitBounds (target);
    auto layer = makeCanvas (units.getWidth(), units.getHeight());

    {
        // The context is destroyed before blur runs, so all of the shape's drawing has reached the
        // layer's pixels.
        juce::Graphics g (layer);
        useWindowUnits (g);
        shape (g);
    }

    blur (layer, sigma);
    juce::Graphics g (target);

    for (int i = 0; i < strength; ++i)
        g.drawImageAt (layer, 0, 0);
}

void fadeEdges (juce::Image& image, float margin)
{
    const int width = image.getWidth();
    const int height = image.getHeight();
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Distance to the nearest border is measured from the pixel's centre, hence the extra
            // 0.5.
            const float toEdge =
                (float) juce::jmin (juce::jmin (x, width - 1 - x), juce::jmin (y, height - 1 - y)) + 0.5f;
            // The margin is converted to pixels and then t is eased with a smoothstep. With margin
            // 6 at density 1, a corner pixel has t of about 0.083 and weight of about 0.019, while
            // pixels 6 or more in have weight 1 and are skipped.
            const float t = juce::jlimit (0.0f, 1.0f, toEdge / (margin * (float) currentDensity));
            const float weight = t * t * (3.0f - 2.0f * t);

            if (weight < 1.0f)
                reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y))->multiplyAlpha (weight);
        }
}

// Calls colourAt at each pixel's centre in window units. At density 2, pixel (3, 0) samples (1.75,
// 0.25). Every pixel is overwritten, whatever was there before.
void paintField (juce::Image& image, const std::function<juce::Colour (float x, float y)>& colourAt)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            pixels.setPixelColour (
                x, y,
                colourAt (((float) x + 0.5f) / (float) currentDensity, ((float) y + 0.5f) / (float) currentDensity));
}

void fillBrushedMetal (juce::Image& target, juce::Rectangle<int> area, juce::Colour top, juce::Colour bottom, int seed,
                       float grain)
{
    // The area is converted to pixels and clipped to the target, and all later coordinates are
    // pixels relative to its corner.
    area = (area * currentDensity).getIntersection (target.getBounds());
    const int width = area.getWidth();
    const int height = area.getHeight();
    // The streak length is fixed in window units (24 each side), so streaks keep their length at
    // 2x while the noise stays one pixel fine.
    const int streakHalfLength = 24 * currentDensity;

    // All per-pixel noise is drawn first and the row tones after it, from one seeded generator.
    // The same seed and area size therefore reproduce the same pattern.
    juce::Random random (seed);
    std::vector<float> fine ((size_t) (width * height));

    for (auto& value : fine)
        value = random.nextFloat() * 2.0f - 1.0f;

    std::vector<float> rowTone ((size_t) height);

    for (auto& tone : rowTone)
        tone = random.nextFloat() * 2.0f - 1.0f;

    const juce::Image::BitmapData pixels (target, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < height; ++y)
    {
        const float* row = fine.data() + y * width;
        float running = 0.0f;

        // Keeps a running box sum over 2h + 1 samples centred on x. Starting at x = -h preloads
        // samples 0..h-1, and each step adds sample x + h and removes sample x - h - 1, with
        // missing samples past either end counting as zero.
        for (int x = -streakHalfLength; x < width; ++x)
        {
            const int entering = x + streakHalfLength;
            const int leaving = x - streakHalfLength - 1;

            if (entering < width)
                running += row[entering];
            if (leaving >= 0)
                running -= row[leaving];
            if (x < 0)
                continue;

            // Averaging 49 uniform samples at density 1 shrinks the spread to a standard deviation
            // of about 0.08, and the factor 4 widens that to about 0.33.
            const float streak = running / (float) (2 * streakHalfLength + 1) * 4.0f;
            // The three noise terms are weighted to sum to 1 before grain scales them. A positive
            // shade brightens the base colour and a negative one darkens it by its magnitude.
            const float shade = grain * (0.55f * streak + 0.25f * row[x] + 0.2f * rowTone[(size_t) y]);
            // The gradient runs from 0 on the first row to 1 on the last. jmax avoids a division
            // by zero for a one-row area.
            const auto base = top.interpolatedWith (bottom, (float) y / (float) juce::jmax (1, height - 1));
            const auto colour = shade >= 0.0f ? base.brighter (shade) : base.darker (-shade);
            pixels.setPixelColour (area.getX() + x, area.getY() + y, colour);
        }
    }
}

// The layers depend on their order. A faint ring shifted right and down is mostly covered by the
// fill, leaving a light lip on the bottom and right. A shadow gradient and a dark inner outline
// then go on top.
void drawRecess (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize, juce::Colour fill)
{
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.drawRoundedRectangle (area.translated (0.5f, 1.0f).expanded (0.5f), cornerSize + 0.5f, 1.0f);
    g.setColour (fill);
    g.fillRoundedRectangle (area, cornerSize);

    // The shadow fades out over 14 units or 40% of the height, whichever is less; a 20-unit-tall
    // recess gets 8.
    const juce::ColourGradient innerShadow (juce::Colours::black.withAlpha (0.55f), area.getX(), area.getY(),
                                            juce::Colours::transparentBlack, area.getX(),
                                            area.getY() + juce::jmin (14.0f, area.getHeight() * 0.4f), false);
    g.setGradientFill (innerShadow);
    g.fillRoundedRectangle (area, cornerSize);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (area.reduced (0.5f), cornerSize, 1.0f);
}

// A dark outline one unit lower sits under a rim whose gradient runs from brighter at the top to
// almost clear at the bottom.
void drawRaisedEdge (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize)
{
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.drawRoundedRectangle (area.translated (0.0f, 1.0f).expanded (0.5f), cornerSize, 1.5f);
    const juce::ColourGradient rim (juce::Colours::white.withAlpha (0.28f), area.getX(), area.getY(),
                                    juce::Colours::white.withAlpha (0.03f), area.getX(), area.getBottom(), false);
    g.setGradientFill (rim);
    g.drawRoundedRectangle (area.reduced (0.5f), cornerSize, 1.0f);
}

void drawPrintedText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Rectangle<float> area,
                      juce::Justification justification, juce::Colour ink)
{
    g.setFont (font);
    // The shadow copy, one unit lower, is drawn first so the ink covers all of it except a faint
    // lower edge.
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawText (text, area.translated (0.0f, 1.0f), justification, false);
    g.setColour (ink);
    g.drawText (text, area, justification, false);
}

void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle)
{
    // Layers are drawn bottom to top: an offset drop shadow, a head lit from the top-left by a
    // diagonal gradient, a socket rotated by slotAngle, and a faint rim highlight.
    const auto head = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillEllipse (head.translated (0.0f, 1.0f).expanded (1.0f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffc9ced3), head.getX(), head.getY(),
                                             juce::Colour (0xff4a4f55), head.getRight(), head.getBottom(), false));
    g.fillEllipse (head);

    // A hex socket, turned a little differently on every screw.
    juce::Path socket;
    socket.addPolygon (centre, 6, radius * 0.45f, slotAngle);
    g.setColour (juce::Colour (0xff17191b));
    g.fillPath (socket);
    g.setColour (juce::Colours::white.withAlpha (0.25f));
    g.drawEllipse (head.reduced (0.5f), 0.8f);
}

juce::Font panelFont (float height, bool bold, float tracking)
{
    juce::Font font (fontName, height, bold ? juce::Font::bold : juce::Font::plain);
    // Tracking is passed as JUCE's extra kerning factor, which spaces glyphs in proportion to the
    // font height.
    font.setExtraKerningFactor (tracking);
    return font;
}

bool panelTypefaceInstalled()
{
    // Requests the font at an arbitrary size and checks which typeface was actually resolved,
    // since a substitute reports a different name.
    return panelFont (12.0f, false).getTypefacePtr()->getName() == fontName;
}

juce::Path hexagon (juce::Point<float> centre, float radius)
{
    juce::Path path;
    // Path::addPolygon puts a corner at the top; turning by half a side puts a flat edge there.
    path.addPolygon (centre, 6, radius, juce::MathConstants<float>::pi / 6.0f);
    return path;
}

juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
{
    return centre.getPointOnCircumference (radius, angle);
}
} // namespace artgen
