// What the engine's sound does, judged only from its output: the output high-pass's gain around
// its corner, the pitch of the added sub for each key, and how the sub's level follows the low
// band of the input. EngineTests.cpp pins every sample; these say why those samples are right.
#include "DSP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockLength = 512;
constexpr double twoPi = 6.283185307179586;

struct Settings
{
    double outputCutoffHz = 10.0;
    double level = 0.5;
    double drive = 0.0;
    int key = 9;
};

struct Stereo
{
    std::vector<double> left, right;
};

// Drives a fresh engine the way the processor does: both filters designed at the top of every
// block, then one call per sample, in stereo.
Stereo render (const Stereo& input, const Settings& s)
{
    CDSP engine;
    const size_t length = input.left.size();
    Stereo out { std::vector<double> (length), std::vector<double> (length) };
    for (size_t start = 0; start < length; start += blockLength)
    {
        engine.dofilter (sampleRate, false, CDSP::detectorPosition, CDSP::detectorCutoffHz);
        engine.dofilter (sampleRate, false, CDSP::outputPosition, s.outputCutoffHz);
        const size_t end = std::min (length, start + blockLength);
        for (size_t i = start; i < end; ++i)
            engine.DoProcess (input.left[i], input.right[i], &out.left[i], &out.right[i], sampleRate, s.level, s.drive,
                              s.key, false);
    }
    return out;
}

Stereo sameInBoth (const std::vector<double>& x)
{
    return { x, x };
}

// The added sub alone. Level 0 outputs exactly the high-passed input, and at Level 0.5 the sub is
// doubled and halved again, so the difference is the sub sample for sample.
std::vector<double> addedSub (const std::vector<double>& input, Settings s)
{
    s.level = 0.5;
    const auto withSub = render (sameInBoth (input), s).left;
    s.level = 0.0;
    const auto withoutSub = render (sameInBoth (input), s).left;
    std::vector<double> sub (input.size());
    for (size_t i = 0; i < sub.size(); ++i)
        sub[i] = withSub[i] - withoutSub[i];
    return sub;
}

size_t samplesIn (double seconds)
{
    return static_cast<size_t> (std::lround (seconds * sampleRate));
}

double rms (const std::vector<double>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += x[i] * x[i];
    return std::sqrt (sum / static_cast<double> (to - from));
}

double peak (const std::vector<double>& x, size_t from, size_t to)
{
    double m = 0.0;
    for (size_t i = from; i < to; ++i)
        m = std::max (m, std::fabs (x[i]));
    return m;
}

double toDb (double ratio)
{
    return 20.0 * std::log10 (ratio);
}

// A Hann-windowed stretch of a signal, ready for magnitudeAt.
std::vector<double> hannWindowed (const std::vector<double>& x, size_t from, size_t to)
{
    std::vector<double> w (to - from);
    for (size_t i = 0; i < w.size(); ++i)
        w[i] = x[from + i] * (0.5 - 0.5 * std::cos (twoPi * static_cast<double> (i) / static_cast<double> (w.size())));
    return w;
}

// Magnitude at one frequency (Goertzel): a single DFT bin placed anywhere, enough to locate a peak.
double magnitudeAt (const std::vector<double>& windowed, double hz)
{
    const double coeff = 2.0 * std::cos (twoPi * hz / sampleRate);
    double s1 = 0.0, s2 = 0.0;
    for (const double x : windowed)
    {
        const double s0 = x + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return std::sqrt (std::max (0.0, s1 * s1 + s2 * s2 - coeff * s1 * s2));
}

double strongestFrequency (const std::vector<double>& x, size_t from, size_t to, double lowHz, double highHz)
{
    const auto windowed = hannWindowed (x, from, to);
    auto bestIn = [&windowed] (double lo, double hi, double step)
    {
        double best = lo, bestMagnitude = -1.0;
        for (double hz = lo; hz <= hi; hz += step)
        {
            const double m = magnitudeAt (windowed, hz);
            if (m > bestMagnitude)
            {
                bestMagnitude = m;
                best = hz;
            }
        }
        return best;
    };
    // A coarse pass finds the main lobe (4 Hz wide for a one-second stretch), a fine one its top.
    const double coarse = bestIn (lowHz, highHz, 0.5);
    return bestIn (coarse - 0.5, coarse + 0.5, 0.01);
}
} // namespace

// A 2nd-order Butterworth section made by the bilinear transform pre-warped to its cut-off has
// exactly the analogue gain r^2 / sqrt(1 + r^4) at the corner (1/sqrt 2, -3.01 dB); a decade away,
// at these frequencies and 48 kHz, warping moves it by well under 0.001 dB. Whole periods of a
// settled sine leave only rounding in the measured RMS, so 0.01 dB is room enough. Level 0 keeps
// the sub out of the output, leaving the high-passed input alone.
TEST (EngineBehaviour, OutputHighPassGainAroundItsCorner)
{
    struct Case
    {
        double cutoffHz, toneHz;
    };
    const Case cases[] = {
        { 10.0, 10.0 },   { 10.0, 100.0 },   { 10.0, 1.0 },   // lowest setting: corner, decade above, decade below
        { 40.0, 40.0 },   { 40.0, 400.0 },   { 40.0, 4.0 },   // a setting in between
        { 100.0, 100.0 }, { 100.0, 1000.0 }, { 100.0, 10.0 }, // highest setting
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "cut-off " << c.cutoffHz << " Hz, tone " << c.toneHz << " Hz");
        const double r = c.toneHz / c.cutoffHz;
        const double expectedDb = toDb (r * r / std::sqrt (1.0 + r * r * r * r));

        // Long enough for the slowest (10 Hz) section to settle, then one second: whole periods of every tone.
        const size_t settled = samplesIn (0.5), end = settled + samplesIn (1.0);
        Stereo input { std::vector<double> (end), std::vector<double> (end) };
        for (size_t i = 0; i < end; ++i)
        {
            const double phase = twoPi * c.toneHz * static_cast<double> (i) / sampleRate;
            input.left[i] = 0.5 * std::sin (phase);
            input.right[i] = 0.25 * std::cos (phase);
        }
        const auto out = render (input, { c.cutoffHz, 0.0, 0.0, 9 });

        EXPECT_NEAR (toDb (rms (out.left, settled, end) / rms (input.left, settled, end)), expectedDb, 0.01);
        EXPECT_NEAR (toDb (rms (out.right, settled, end) / rms (input.right, settled, end)), expectedDb, 0.01);
    }
}

// The oscillator restarts its cycle on a whole sample, so its pitch lies below the nominal one by
// at most f^2 / rate (0.07 Hz for the top key at 48 kHz); 0.1 Hz is still about a twentieth of
// the smallest step between two keys (B to C, 1.8 Hz).
TEST (EngineBehaviour, AddedSubPeaksAtTheKeysFundamental)
{
    struct Case
    {
        int key;
        double hz;
    };
    const Case cases[] = {
        { 11, 30.87 }, // B, the lowest note, below C
        { 0, 32.70 },  // C
        { 1, 34.65 },  // C sharp, one step from C
        { 4, 41.20 },  // E
        { 9, 55.00 },  // A
        { 10, 58.27 }, // A sharp, the highest note
    };

    // A steady 70 Hz tone keeps the detector's envelope level; its rectified ripple (140 Hz) puts any
    // sidebands far outside the keys' range. Drive adds odd harmonics, the lowest at 92 Hz.
    const size_t length = samplesIn (1.5);
    std::vector<double> input (length);
    for (size_t i = 0; i < length; ++i)
        input[i] = 0.3 * std::sin (twoPi * 70.0 * static_cast<double> (i) / sampleRate);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "key " << c.key);
        const auto sub = addedSub (input, { 10.0, 0.5, 0.5, c.key });
        const size_t from = samplesIn (0.5);
        ASSERT_GT (rms (sub, from, length), 0.01) << "the low tone must make the oscillator sound";
        EXPECT_NEAR (strongestFrequency (sub, from, length, 25.0, 62.0), c.hz, 0.1);
    }
}

// A 45 Hz bass note that steps between two levels 12 dB apart and then stops.
TEST (EngineBehaviour, SubFollowsTheLowBandsEnvelope)
{
    struct Segment
    {
        double amplitude, seconds;
    };
    const Segment segments[] = { { 0.1, 0.5 }, { 0.4, 0.5 }, { 0.1, 0.5 }, { 0.4, 0.5 }, { 0.0, 1.0 } };
    std::vector<double> input;
    std::vector<size_t> segmentEnds;
    for (const auto& s : segments)
    {
        for (size_t i = 0, n = samplesIn (s.seconds); i < n; ++i)
            input.push_back (s.amplitude * std::sin (twoPi * 45.0 * static_cast<double> (input.size()) / sampleRate));
        segmentEnds.push_back (input.size());
    }

    // With the output high-pass at the detector's own 100 Hz, Level 0 outputs exactly what the
    // detector's high-pass lets through, so the input minus it is the low band the envelope follows.
    const auto highBand = render (sameInBoth (input), { CDSP::detectorCutoffHz, 0.0, 0.0, 9 }).left;
    std::vector<double> lowBand (input.size());
    for (size_t i = 0; i < input.size(); ++i)
        lowBand[i] = input[i] - highBand[i];

    struct Case
    {
        double drive, stepToleranceDb;
    };
    const Case cases[] = {
        { 0.0, 0.1 }, // a linear path: the sub's level is the envelope's
        { 1.0, 1.5 }, // saturation is not linear: the louder level comes out a little under 1 dB short
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "drive " << c.drive);
        const auto sub = addedSub (input, { CDSP::detectorCutoffHz, 0.5, c.drive, 9 });

        // Louder input, louder sub: each step of the input moves the sub's settled level by as many dB.
        const size_t settle = samplesIn (0.25);
        for (size_t s = 1; s + 1 < segmentEnds.size(); ++s)
        {
            const double subStepDb = toDb (rms (sub, segmentEnds[s] - settle, segmentEnds[s])
                                           / rms (sub, segmentEnds[s - 1] - settle, segmentEnds[s - 1]));
            EXPECT_NEAR (subStepDb, toDb (segments[s].amplitude / segments[s - 1].amplitude), c.stepToleranceDb)
                << "step into segment " << s;
        }

        // Never above the envelope beyond what the limiter allows: it caps the sub at the envelope
        // (+0.0001) with a 100:1 slope above it, so even full drive's 6x boost on top of the low-pass's
        // resonance leaves a few tenths of a dB, and its 0.1 ms attack lets a few samples through while
        // the sub rises; 1 dB covers both. The envelope itself falls by 100x every 200 ms, so it stays
        // below the low band's peak over the last 200 ms plus 1% of any earlier peak (10 ms blocks
        // make that window a little longer, which only loosens the bound).
        const size_t block = samplesIn (0.01), blocksPerRelease = 21;
        std::vector<double> blockPeaks;
        for (size_t start = 0; start < input.size(); start += block)
        {
            const size_t end = std::min (input.size(), start + block);
            blockPeaks.push_back (peak (lowBand, start, end));
            const auto recent =
                blockPeaks.end() - static_cast<std::ptrdiff_t> (std::min (blockPeaks.size(), blocksPerRelease));
            const double envelopeBound = *std::max_element (recent, blockPeaks.end())
                                       + 0.01 * *std::max_element (blockPeaks.begin(), blockPeaks.end()) + 0.0001;
            ASSERT_LE (toDb (peak (sub, start, end) / envelopeBound), 1.0)
                << "at " << static_cast<double> (start) / sampleRate << " s";
        }

        // After the input stops the sub fades with the envelope, 40 dB in every 200 ms (compared at
        // the same phase of the 55 Hz cycle; the +0.0001 floor and the detector's short tail cost a
        // fraction of a dB), and falls silent once the oscillator stops, when the envelope has
        // fallen below 0.00001: under half a second from this level.
        const size_t stop = segmentEnds[3], cycle = samplesIn (1.0 / 55.0);
        const double early = peak (sub, stop + samplesIn (0.01), stop + samplesIn (0.01) + cycle);
        const double late = peak (sub, stop + samplesIn (0.21), stop + samplesIn (0.21) + cycle);
        EXPECT_NEAR (toDb (late / early), -40.0, 1.0);
        EXPECT_LT (peak (sub, stop + samplesIn (0.7), input.size()), 1e-9);
    }
}
