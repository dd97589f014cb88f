/*
 * Draws a before-and-after picture of one render from an input and an output WAV: a 20 to 200 Hz
 * spectrum of both with the chosen key's fundamental marked, above a level-over-time chart of the
 * input's low-band envelope, taken from the engine's own detector, against the sub the output
 * added. Chart maps values to pixels; drawSpectrum and drawLevels draw each chart's frame first,
 * then its curves, then its legend. plotRender lays both charts out on one image and writePng
 * saves it, and both throw runtime_error when a file cannot be read or written.
 */
#include "DemoPlot.h"

#include "DSP.h"
#include "DemoAudio.h"

#include <complex>

namespace morvane::demo
{
namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

// The points are log-spaced, so 360 of them from 20 to 200 Hz lie about 0.64 % apart.
constexpr double lowestHz = 20.0;
constexpr double highestHz = 200.0;
constexpr int spectrumPoints = 360;
// Half-overlapping Hann windows of 0.68 s at 48 kHz: neighbouring keys, 2 Hz apart at the bottom,
// stay apart.
constexpr int segmentLength = 32768;
// The spectrum chart shows this many dB below its top gridline; lower values are drawn at its
// floor.
constexpr double spectrumRangeDb = 60.0;
constexpr double levelFloorDb = -40.0;
// 480 samples at 48 kHz; the same 10 ms spaces the points on the level chart's time axis.
constexpr double levelWindowSeconds = 0.01;
// Used for zero amplitude instead of -inf; it lies below both charts' ranges, so such points are
// drawn at the floor.
constexpr double silentDb = -200.0;

constexpr int imageWidth = 1280;
constexpr int imageHeight = 1000;
constexpr float margin = 90.0f;
constexpr auto fontName = "DejaVu Sans";

const juce::Colour paper (0xfffbfaf7);
const juce::Colour ink (0xff24292e);
const juce::Colour gridColour (0xffdfe3e6);
const juce::Colour inputColour (0xff3a6ea5);
const juce::Colour outputColour (0xffe0762b);
const juce::Colour keyColour (0xffc0392b);

double toDb (double amplitude)
{
    return amplitude > 0.0 ? 20.0 * std::log10 (amplitude) : silentDb;
}

// Geometric steps: 20 to 200 with a count of 3 gives 20, 63.2 and 200. The count must be at least
// 2, since it divides by count - 1.
std::vector<double> logSpaced (double from, double to, int count)
{
    std::vector<double> values;
    for (int i = 0; i < count; ++i)
        values.push_back (from * std::pow (to / from, i / (count - 1.0)));
    return values;
}

std::vector<double> monoMix (const juce::AudioBuffer<float>& audio)
{
    // Each channel adds its sample divided by the channel count, so 0.5 and 0.3 in stereo make
    // 0.4.
    std::vector<double> mix ((size_t) audio.getNumSamples());
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            mix[(size_t) i] += audio.getSample (channel, i) / (double) audio.getNumChannels();
    return mix;
}

// Averaged over half-overlapping Hann windows and scaled so that a sine of amplitude A reads
// 20·log10 A, whatever the window.
std::vector<double> spectrumDb (const std::vector<double>& signal, double sampleRate,
                                const std::vector<double>& frequencies)
{
    std::vector<double> window ((size_t) segmentLength);
    double windowSum = 0.0;
    for (size_t n = 0; n < window.size(); ++n)
        windowSum += window[n] = 0.5 - 0.5 * std::cos (twoPi * (double) n / segmentLength);

    std::vector<double> power (frequencies.size());
    int segments = 0;
    // Segments advance by half a window, so 65536 samples give three (starting at 0, 16384 and
    // 32768); a signal shorter than 32768 samples gives none, and every point then reads silentDb.
    for (size_t start = 0; start + window.size() <= signal.size(); start += window.size() / 2, ++segments)
        for (size_t k = 0; k < frequencies.size(); ++k)
        {
            // The phasor turns by one step per sample instead of a sine and cosine per sample.
            const auto step = std::polar (1.0, -twoPi * frequencies[k] / sampleRate);
            std::complex<double> phasor (1.0), sum;
            for (size_t n = 0; n < window.size(); ++n, phasor *= step)
                sum += window[n] * signal[start + n] * phasor;
            // Powers add across segments and are averaged below, so the result is the RMS
            // amplitude over all segments, not the loudest one.
            power[k] += std::norm (2.0 * sum / windowSum);
        }

    std::vector<double> db;
    for (const double p : power)
        db.push_back (toDb (std::sqrt (p / juce::jmax (1, segments))));
    return db;
}

int windowLength (double sampleRate)
{
    // At least one sample whatever the rate; 0.01 s at 48 kHz is 480.
    return juce::jmax (1, juce::roundToInt (levelWindowSeconds * sampleRate));
}

// The envelope the plug-in follows, from its own engine's detector run over the input; the largest
// value in each window.
std::vector<double> lowBandEnvelopeDb (const juce::AudioBuffer<float>& input, double sampleRate)
{
    const bool isMono = input.getNumChannels() < 2;
    // A mono input feeds channel 0 to both engine inputs.
    const int right = isMono ? 0 : 1;
    CDSP engine;
    engine.dofilter (sampleRate, isMono, CDSP::detectorPosition, CDSP::detectorCutoffHz);

    std::vector<double> levels;
    const int length = windowLength (sampleRate);
    for (int start = 0; start < input.getNumSamples(); start += length)
    {
        double peak = 0.0;
        for (int i = start; i < juce::jmin (start + length, input.getNumSamples()); ++i)
        {
            double unusedL = 0.0, unusedR = 0.0;
            // The processed outputs are discarded; only the detector's envelope, read after every
            // sample, is used.
            engine.DoProcess (input.getSample (0, i), input.getSample (right, i), &unusedL, &unusedR, sampleRate, 0.0,
                              0.0, 0, isMono);
            peak = juce::jmax (peak, engine.envelope);
        }
        // One value per 10 ms window, the last one possibly shorter.
        levels.push_back (toDb (peak));
    }
    return levels;
}

// Output minus input, the largest magnitude in each window: the sub the plug-in added (plus the
// few hertz its high-pass took away, which the demo does not have).
std::vector<double> addedSubDb (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                                double sampleRate)
{
    std::vector<double> levels;
    const int length = windowLength (sampleRate);
    // Takes the shorter length and smaller channel count of the two, so neither buffer is read
    // past its end.
    const int numSamples = juce::jmin (input.getNumSamples(), output.getNumSamples());
    const int channels = juce::jmin (input.getNumChannels(), output.getNumChannels());
    for (int start = 0; start < numSamples; start += length)
    {
        double peak = 0.0;
        for (int channel = 0; channel < channels; ++channel)
            for (int i = start; i < juce::jmin (start + length, numSamples); ++i)
                peak =
                    juce::jmax (peak, std::abs ((double) output.getSample (channel, i) - input.getSample (channel, i)));
        levels.push_back (toDb (peak));
    }
    return levels;
}

juce::Font font (float height, bool bold = false)
{
    return juce::Font (fontName, height, bold ? juce::Font::bold : juce::Font::plain);
}

// A chart area with its value ranges; the x axis may be logarithmic.
struct Chart
{
    juce::Rectangle<float> area;
    double xMin, xMax;
    bool logX;
    double yMin, yMax;

    float x (double value) const
    {
        // The log mapping puts the geometric mean at the centre: 63.2 Hz on a 20 to 200 Hz axis
        // gives t = 0.5. xMin and xMax must then both be positive.
        const double t = logX ? std::log (value / xMin) / std::log (xMax / xMin) : (value - xMin) / (xMax - xMin);
        return area.getX() + (float) t * area.getWidth();
    }

    float y (double value) const
    {
        // Values are clamped to the range, so -200 dB on a -40 to 0 dB chart is drawn on the
        // bottom edge.
        const double t = (juce::jlimit (yMin, yMax, value) - yMin) / (yMax - yMin);
        return area.getBottom() - (float) t * area.getHeight();
    }
};

struct Tick
{
    double value;
    juce::String label;
};

void drawFrame (juce::Graphics& g, const Chart& chart, const juce::String& title, const juce::String& xLabel,
                const std::vector<Tick>& xTicks, const juce::String& yLabel, double yStep)
{
    g.setFont (font (13.0f));
    for (const auto& tick : xTicks)
    {
        g.setColour (gridColour);
        g.drawVerticalLine (juce::roundToInt (chart.x (tick.value)), chart.area.getY(), chart.area.getBottom());
        g.setColour (ink);
        g.drawText (tick.label,
                    juce::Rectangle<float> (chart.x (tick.value) - 30.0f, chart.area.getBottom() + 6.0f, 60.0f, 16.0f),
                    juce::Justification::centred);
    }
    // The small tolerance keeps the top gridline when repeated additions of yStep round to just
    // above yMax.
    for (double value = chart.yMin; value <= chart.yMax + 1e-9; value += yStep)
    {
        g.setColour (gridColour);
        g.drawHorizontalLine (juce::roundToInt (chart.y (value)), chart.area.getX(), chart.area.getRight());
        g.setColour (ink);
        // Labels are rounded to whole numbers, so a fractional step would print rounded labels.
        g.drawText (juce::String (juce::roundToInt (value)),
                    juce::Rectangle<float> (chart.area.getX() - 56.0f, chart.y (value) - 8.0f, 48.0f, 16.0f),
                    juce::Justification::centredRight);
    }

    g.setColour (ink);
    g.drawRect (chart.area, 1.0f);
    g.setFont (font (17.0f, true));
    g.drawText (title, chart.area.withY (chart.area.getY() - 34.0f).withHeight (24.0f),
                juce::Justification::centredLeft);
    g.setFont (font (14.0f));
    g.drawText (xLabel, chart.area.withY (chart.area.getBottom() + 26.0f).withHeight (18.0f),
                juce::Justification::centred);

    juce::GlyphArrangement rotated;
    rotated.addLineOfText (font (14.0f), yLabel, 0.0f, 0.0f);
    // The label's width, measured before rotation, centres it along the chart's height once it is
    // turned a quarter turn to read from bottom to top.
    const float labelWidth = rotated.getBoundingBox (0, -1, true).getWidth();
    rotated.draw (g, juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi)
                         .translated (chart.area.getX() - 66.0f, chart.area.getCentreY() + labelWidth / 2.0f));
}

void drawCurve (juce::Graphics& g, const Chart& chart, const std::vector<double>& xs, const std::vector<double>& ys,
                juce::Colour colour)
{
    juce::Path curve;
    for (size_t i = 0; i < xs.size(); ++i)
    {
        const juce::Point<float> point (chart.x (xs[i]), chart.y (ys[i]));
        // The first point starts the path and the rest join it with straight segments, which are
        // stroked with curved joins.
        if (i == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }
    // The clip confines the stroke to the chart area, and the saved state restores the clip on
    // return.
    juce::Graphics::ScopedSaveState clipped (g);
    g.reduceClipRegion (chart.area.toNearestInt());
    g.setColour (colour);
    g.strokePath (curve, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

struct LegendEntry
{
    juce::Colour colour;
    juce::String text;
};

// In the chart's top or bottom right corner, wherever its curves leave room.
void drawLegend (juce::Graphics& g, const Chart& chart, const std::vector<LegendEntry>& entries, bool atTop)
{
    constexpr float rowHeight = 22.0f, swatchSpace = 36.0f, padding = 10.0f, inset = 12.0f;
    const auto legendFont = font (14.0f);
    float textWidth = 0.0f;
    for (const auto& entry : entries)
        textWidth = juce::jmax (textWidth, legendFont.getStringWidthFloat (entry.text));
    const float width = textWidth + swatchSpace + 2.0f * padding;
    // Two entries make a box 22 × 2 + 10 = 54 px tall; the width fits the longest text plus the
    // swatch and padding.
    const float height = rowHeight * (float) entries.size() + padding;
    auto box = juce::Rectangle<float> (chart.area.getRight() - width - inset,
                                       atTop ? chart.area.getY() + inset : chart.area.getBottom() - height - inset,
                                       width, height);
    g.setColour (paper.withAlpha (0.92f));
    g.fillRect (box);
    g.setColour (gridColour.darker (0.2f));
    g.drawRect (box, 1.0f);
    g.setFont (legendFont);
    auto row = box.reduced (padding, padding / 2.0f).withHeight (rowHeight);
    for (const auto& entry : entries)
    {
        g.setColour (entry.colour);
        // A 26 × 4 px bar, centred vertically in the row's left 26 px.
        g.fillRect (row.withWidth (26.0f).withSizeKeepingCentre (26.0f, 4.0f));
        g.setColour (ink);
        g.drawText (entry.text, row.withTrimmedLeft (swatchSpace), juce::Justification::centredLeft);
        row.translate (0.0f, rowHeight);
    }
}

double ceilingOf (const std::vector<double>& a, const std::vector<double>& b, double step)
{
    // Both vectors must be non-empty. The highest value in either is rounded up to the next step,
    // so -13.2 with a step of 10 gives -10.
    const double top = juce::jmax (*std::max_element (a.begin(), a.end()), *std::max_element (b.begin(), b.end()));
    return std::ceil (top / step) * step;
}

void drawSpectrum (juce::Graphics& g, juce::Rectangle<float> area, const Recording& input, const Recording& output,
                   int keyNote)
{
    const auto frequencies = logSpaced (lowestHz, highestHz, spectrumPoints);
    const auto before = spectrumDb (monoMix (input.audio), input.sampleRate, frequencies);
    const auto after = spectrumDb (monoMix (output.audio), output.sampleRate, frequencies);
    constexpr double gridDb = 10.0;
    const double top = ceilingOf (before, after, gridDb);
    // The chart spans spectrumRangeDb below that ceiling, so a top of -10 shows -70 to -10 dB.
    const Chart chart { area, lowestHz, highestHz, true, top - spectrumRangeDb, top };

    std::vector<Tick> ticks;
    for (const double hz : { 20.0, 30.0, 40.0, 50.0, 60.0, 70.0, 80.0, 100.0, 120.0, 150.0, 200.0 })
        ticks.push_back ({ hz, juce::String (juce::roundToInt (hz)) });
    drawFrame (g, chart, "Spectrum of the whole render, 20 to 200 Hz (left and right averaged)",
               "frequency (Hz, logarithmic)", ticks, "level (dB, a full-scale sine = 0)", gridDb);

    // Any MIDI note picks its key by note number modulo the key count; the name uses flats and no
    // octave number.
    const int keyIndex = keyNote % CDSP::numKeys;
    const double keyHz = CDSP::fundamentalForKey (keyIndex);
    const auto keyName = juce::MidiMessage::getMidiNoteName (keyIndex, false, false, 0);
    const float keyX = chart.x (keyHz);
    juce::Path marker;
    marker.startNewSubPath (keyX, chart.area.getY());
    marker.lineTo (keyX, chart.area.getBottom());
    const float dashes[] = { 6.0f, 4.0f };
    juce::Path dashed;
    // Dashes of 6 px with 4 px gaps.
    juce::PathStrokeType (1.5f).createDashedStroke (dashed, marker, dashes, 2);
    g.setColour (keyColour);
    g.fillPath (dashed);

    // Drawn after the key marker so that the curves lie over it, with the output drawn over the
    // input.
    drawCurve (g, chart, frequencies, before, inputColour);
    drawCurve (g, chart, frequencies, after, outputColour);

    g.setColour (keyColour);
    g.setFont (font (14.0f, true));
    g.drawText ("key " + keyName + ": " + juce::String (keyHz, 1) + " Hz",
                juce::Rectangle<float> (keyX + 6.0f, chart.area.getY() + 8.0f, 200.0f, 18.0f),
                juce::Justification::centredLeft);
    // Top right here; the level chart puts its legend at the bottom right.
    drawLegend (g, chart, { { inputColour, "input" }, { outputColour, "output (after Morvane)" } }, true);
}

void drawLevels (juce::Graphics& g, juce::Rectangle<float> area, const Recording& input, const Recording& output)
{
    const auto envelope = lowBandEnvelopeDb (input.audio, input.sampleRate);
    // Both the sub and the time axis use the input's sample rate.
    const auto sub = addedSubDb (input.audio, output.audio, input.sampleRate);
    const double seconds = input.audio.getNumSamples() / input.sampleRate;
    const Chart chart { area, 0.0, seconds, false, levelFloorDb, 0.0 };

    std::vector<double> times;
    // One time for each 10 ms window of whichever series is longer.
    for (size_t i = 0; i < juce::jmax (envelope.size(), sub.size()); ++i)
        times.push_back ((double) i * levelWindowSeconds);

    std::vector<Tick> ticks;
    // Whole-second ticks, or one every 5 s past 20 s: a 32 s render gets 0, 5, ..., 30.
    const int tickStep = seconds > 20.0 ? 5 : 1;
    for (int second = 0; second <= (int) seconds; second += tickStep)
        ticks.push_back ({ (double) second, juce::String (second) });
    drawFrame (g, chart, "Level over time (largest value in each 10 ms)", "time (s)", ticks, "level (dBFS)", 10.0);

    drawCurve (g, chart, times, envelope, inputColour);
    drawCurve (g, chart, times, sub, outputColour);
    drawLegend (g, chart,
                { { inputColour, "input below 100 Hz: the envelope Morvane follows" },
                  { outputColour, "sub Morvane added (output minus input)" } },
                false);
}
} // namespace

juce::Image plotRender (const juce::File& inputFile, const juce::File& outputFile, int keyNote)
{
    const auto input = readWav (inputFile);
    const auto output = readWav (outputFile);

    // An RGB image, so the PNG has no alpha; it is cleared, then filled with paper.
    juce::Image image (juce::Image::RGB, imageWidth, imageHeight, true);
    juce::Graphics g (image);
    g.fillAll (paper);

    g.setColour (ink);
    g.setFont (font (24.0f, true));
    g.drawText ("What Morvane did to " + inputFile.getFileName(),
                juce::Rectangle<float> (margin, 18.0f, imageWidth - 2 * margin, 32.0f),
                juce::Justification::centredLeft);
    g.setFont (font (15.0f));
    g.drawText ("output: " + outputFile.getFileName() + "    key chosen by MIDI note " + juce::String (keyNote),
                juce::Rectangle<float> (margin, 50.0f, imageWidth - 2 * margin, 20.0f),
                juce::Justification::centredLeft);

    // 1280 - 90 - 40 = 1150 px wide, leaving 40 px on the right.
    const auto plotWidth = (float) imageWidth - margin - 40.0f;
    // The spectrum fills 130 to 560 px down and the level chart 660 to 930 px, leaving room
    // between them for axis labels and titles.
    drawSpectrum (g, { margin, 130.0f, plotWidth, 430.0f }, input, output, keyNote);
    drawLevels (g, { margin, 660.0f, plotWidth, 270.0f }, input, output);
    return image;
}

void writePng (const juce::Image& image, const juce::File& file)
{
    // FileOutputStream appends to an existing file, so the old picture is removed first.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
        throw std::runtime_error ("cannot write " + file.getFullPathName().toStdString());
}
} // namespace morvane::demo
