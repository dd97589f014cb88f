// The engine against a second, literal reading of its formulas, plus the behaviours a listener
// would notice: cycle lengths, silence, DC, mono/stereo filter entries and hostile input.
#include "DSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// -------- a straight transcription of the sound, kept deliberately naive -----------------------
struct ReferenceEngine
{
    // One direct-form-I section: five coefficients plus the last two inputs (x1, x2) and outputs
    // (y1, y2), all starting at zero, so a section that was never designed outputs exactly zero.
    struct Biquad
    {
        double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    // process uses entries 0 and 4 as the left and right detector high-passes and 2 and 6 as the
    // left and right output high-passes; design writes an entry and the one four above it.
    Biquad filters[16];
    int counter = 0;
    // envRate caches the rate the attack and release coefficients were computed for, so they are
    // recomputed only when the rate changes.
    double env = 0, envRate = 0, attack = 0, release = 0;
    // The two stages of the resonant low-pass that shapes the sine.
    double s1 = 0, s2 = 0;
    // Limiter memory in dB (smoothed gain reduction and its decaying peak), with limRate caching
    // the rate its coefficients belong to.
    double smoothed = 0, peak = 0, limAttack = 0, limRelease = 0, limRate = 0;
    // Lets a test compare against the signal before saturation, to prove drive 0 leaves it bit for
    // bit unchanged.
    bool skipSaturation = false;

    // Flushes NaN, infinities and subnormals (magnitudes below the smallest normal double) to
    // zero; zero itself also fails the test and maps to zero.
    static double clean (double v) { return (std::isfinite (v) && std::fabs (v) >= 2.2250738585072014e-308) ? v : 0.0; }

    // The input is cleaned before it enters the memory and the result before it is stored, so one
    // NaN or infinity never lodges in the state. The grouping of the sum is fixed, since the tests
    // demand bit-identical results.
    double run (int e, double x)
    {
        auto& f = filters[e];
        double xs = clean (x);
        double y = clean (((f.b0 * xs + f.b1 * f.x1) + f.b2 * f.x2) - f.a1 * f.y1 - f.a2 * f.y2);
        f.x2 = f.x1;
        f.x1 = xs;
        f.y2 = f.y1;
        f.y1 = y;
        return y;
    }

    // A high-pass with alpha = sin w / 1.414..., i.e. Q near 0.707: b0 = b2 = (1 + cos w) / 2 / (1
    // + alpha) and b1 = -2 b0, so b0 + b1 + b2 cancels to exactly zero and DC is blocked.
    void design (double fs, bool mono, int pos, double fc)
    {
        double w = (fc * 6.283185307179586) / fs;
        double sn = std::sin (w), cs = std::cos (w);
        double al = sn / 1.4142136573791504;
        double inv = 1 / (al + 1);
        double B0 = ((cs + 1) * inv) * 0.5;
        // Left entry first, then its right twin; in mono the loop stops after the left one, so the
        // right entry keeps whatever it last held, all zeros if it was never designed.
        for (int e : { pos, pos + 4 })
        {
            if (mono && e != pos)
                break;
            filters[e].b0 = B0;
            filters[e].b1 = B0 * -2;
            filters[e].b2 = B0;
            filters[e].a1 = (cs * -2) * inv;
            filters[e].a2 = (1 - al) * inv;
        }
    }

    void process (double inL, double inR, double* outL, double* outR, double fs, double level, double drive, int key,
                  bool mono)
    {
        // Index 11 holds the lowest frequency, 30.87 Hz, not the next one up.
        static const double notes[] = {
            32.7, 34.65, 36.71, 38.89, 41.2, 43.65, 46.25, 49.0, 51.91, 55.0, 58.27, 30.87
        };
        // Keys outside 0 to 11 fall back to 32.7 Hz.
        double f0 = (key >= 0 && key <= 11) ? notes[key] : 32.7;
        double hpL = run (0, inL), hpR = run (4, inR);
        // Input minus its high-passed copy is the low band; non-finite input counts as zero. With
        // an all-zero entry 4 the right detector sees the full-band magnitude instead.
        double dl = std::fabs ((std::isfinite (inL) ? inL : 0.0) - hpL);
        double dr = std::fabs ((std::isfinite (inR) ? inR : 0.0) - hpR);
        double d = dl > dr ? dl : dr;
        if (fs != envRate)
        {
            // 4.605... is ln 100, so the envelope moves by a factor 100 in 20 ms rising and 200 ms
            // falling.
            attack = std::exp (-4.605170185988091 / (fs * 20 * 0.001));
            release = std::exp (-4.605170185988091 / (fs * 200 * 0.001));
            envRate = fs;
        }
        env = (env - d) * (d > env ? attack : release) + d;
        double s = 0;
        // Below the threshold the oscillator is held at counter 0 and outputs 0, so the next onset
        // starts at phase 0.
        if (env < 1e-5)
            counter = 0;
        else
        {
            // The counter runs 0..n and wraps, so a cycle is n + 1 samples: 44100 / 55 gives n =
            // 801 and a cycle of 802.
            int n = (int) (fs / f0);
            // The phase is counter times the step, not an accumulated sum, so no rounding builds
            // up across a cycle.
            s = std::sin (counter * ((f0 * 6.283185307179586) * (1 / fs)));
            counter = counter < n ? counter + 1 : 0;
        }
        double g = s * env;
        // Cut-off factor 576 / fs, e.g. 0.012 at 48 kHz; the feedback fb grows as f approaches 1.
        // The 1e-24 term keeps s1 off zero, so in silence the low-pass settles on a small fixed
        // point rather than decaying to zero.
        double f = 576 / fs;
        double fb = 0.2 / (1 - f) + 0.2;
        s1 = ((s1 - s2) * fb + (g - s1)) * f + s1 + 1e-24;
        s2 = (s1 - s2) * f + s2;
        double v = s2;
        double k = 5 * drive;
        // With k = 0 this is (1 * v) / (0 + 1), which is v exactly.
        double w = skipSaturation ? v : ((k + 1) * v) / (std::fabs (v) * k + 1);
        // Threshold in dB from the envelope; the 0.0001 keeps the log finite, so an envelope of 0
        // gives -80 dB.
        double T = 20 * std::log10 (env + 0.0001);
        if (fs != limRate)
        {
            // exp(-1000 / (fs * ms)) gives time constants of 0.1 ms attack and 500 ms release.
            limAttack = std::exp (-1000 / (fs * 0.1));
            limRelease = std::exp (-1000 / (fs * 500));
            limRate = fs;
        }
        double ws = clean (w);
        double L = clean (ws == 0 ? -160.0 : 20 * std::log10 (std::fabs (ws)));
        // Below the threshold the level passes unchanged; above it the excess is divided by 100,
        // and r is the resulting gain reduction in dB.
        double G = 2 * (L - T) < -0.1 ? L : clean (T + (L - T) / 100);
        double r = L - G;
        // The peak decays toward the new reduction but never below it, then the attack smooths
        // that peak into q, which becomes the linear gain 10^(-q / 20).
        double blended = limRelease * clean (peak) + (1 - limRelease) * r;
        double p = r > blended ? r : blended;
        double q = clean (limAttack * clean (smoothed) + (1 - limAttack) * p);
        double gain = std::exp (q / -20 * 2.302585092994046);
        smoothed = q;
        peak = clean (p);
        // The output is twice the limited oscillator scaled by level plus the high-passed dry
        // input, which run cleans; mono never touches outR or entry 6.
        double sub = gain * ws;
        *outL = (sub + sub) * level + run (2, inL);
        if (! mono)
            *outR = (sub + sub) * level + run (6, inR);
    }
};

// A kick-and-bass-like test signal: decaying low thumps, a bass tone, some hiss, then silence.
std::vector<double> testSignal (int numSamples, double fs, double phaseOffset)
{
    std::vector<double> x ((size_t) numSamples);
    // A fixed seed makes both channels share the same hiss; only the thump phase differs between
    // them.
    uint32_t noise = 12345u;
    for (int i = 0; i < numSamples; ++i)
    {
        const double t = i / fs;
        const double beat = std::fmod (t, 0.5);
        noise = noise * 1664525u + 1013904223u;
        // noise >> 8 over 2^24 lies in [0, 1), so the hiss stays within plus or minus 0.01.
        const double hiss = ((noise >> 8) / 16777216.0 - 0.5) * 0.02;
        double v = 0.8 * std::exp (-beat * 12.0) * std::sin (6.283185307179586 * 48.0 * beat + phaseOffset)
                 + 0.3 * std::sin (6.283185307179586 * 82.4 * t) + hiss;
        if (t > 1.5)
            v = 0.0; // silence: the envelope decays and the oscillator must restart at phase 0
        x[(size_t) i] = v;
    }
    return x;
}

struct Settings
{
    double fs;
    // hpf runs 0 to 1 and maps to a cut-off of 10 + 90 * hpf Hz.
    double level, drive, hpf;
    int key;
    bool mono;
};

bool sameBits (double a, double b)
{
    // Compares representations, so matching NaNs pass and -0 against +0 fails.
    return std::memcmp (&a, &b, sizeof (double)) == 0;
}

void runEngines (CDSP& engine, ReferenceEngine& reference, const Settings& s, int blockSize, int numSamples)
{
    const auto left = testSignal (numSamples, s.fs, 0.0);
    const auto right = testSignal (numSamples, s.fs, 0.7);

    // Filters are redesigned at the start of every block, as the processor does: entry 0 at 100 Hz
    // for the detector and entry 2 at the HPF cut-off.
    for (int start = 0; start < numSamples; start += blockSize)
    {
        const double cutoff = 10.0 + 90.0 * s.hpf;
        engine.dofilter (s.fs, s.mono, 0, 100.0);
        engine.dofilter (s.fs, s.mono, 2, cutoff);
        reference.design (s.fs, s.mono, 0, 100.0);
        reference.design (s.fs, s.mono, 2, cutoff);

        for (int i = start; i < std::min (numSamples, start + blockSize); ++i)
        {
            const double inR = s.mono ? left[(size_t) i] : right[(size_t) i];
            // Outputs start at -1 so that, in mono, both right outputs staying at -1 shows neither
            // engine wrote them.
            double outL = -1, outR = -1, refL = -1, refR = -1;
            engine.DoProcess (left[(size_t) i], inR, &outL, &outR, s.fs, s.level, s.drive, s.key, s.mono);
            reference.process (left[(size_t) i], inR, &refL, &refR, s.fs, s.level, s.drive, s.key, s.mono);
            ASSERT_TRUE (sameBits (outL, refL)) << "left sample " << i << ": " << outL << " vs " << refL;
            ASSERT_TRUE (sameBits (outR, refR)) << "right sample " << i << ": " << outR << " vs " << refR;
        }
    }
}
} // namespace

TEST (Engine, MatchesTheLiteralFormulasBitForBit)
{
    const Settings table[] = {
        { 44100.0, 0.5, 0.0, 0.0, 9, false }, { 48000.0, 1.0, 1.0, 1.0, 11, false },
        { 96000.0, 0.25, 0.5, 0.5, 0, true }, { 22050.0, 0.8, 0.3, 0.2, 4, false },
        { 8000.0, 0.5, 1.0, 0.0, 12, true },  { 192000.0, 0.5, 0.7, 0.9, -1, false },
    };
    for (const auto& s : table)
    {
        SCOPED_TRACE (testing::Message() << "fs " << s.fs << " key " << s.key << (s.mono ? " mono" : " stereo"));
        CDSP engine;
        ReferenceEngine reference;
        // 2.5 s covers the 1.5 s of signal and a second of silence, long enough for the envelope
        // to fall and the oscillator to stop.
        runEngines (engine, reference, s, 512, (int) (s.fs * 2.5));
    }
}

TEST (Engine, SampleRateChangeRecomputesCoefficientsAndKeepsState)
{
    CDSP engine;
    ReferenceEngine reference;
    // The second call keeps the state from the first, so the 48 kHz run starts on 44.1 kHz state
    // and only the coefficients change.
    runEngines (engine, reference, { 44100.0, 0.5, 0.4, 0.1, 9, false }, 64, 30000);
    runEngines (engine, reference, { 48000.0, 0.5, 0.4, 0.1, 9, false }, 64, 30000);
    EXPECT_EQ (engine.envSampleRate, 48000.0);
    EXPECT_EQ (engine.limSampleRate, 48000.0);
}

TEST (Engine, DriveZeroIsTheIdentity)
{
    CDSP engine;
    ReferenceEngine reference;
    reference.skipSaturation = true;
    runEngines (engine, reference, { 44100.0, 0.7, 0.0, 0.3, 2, false }, 256, 44100);
}

// One cycle lasts floor(rate / f0) + 1 samples and restarts at phase 0.
TEST (Engine, OscillatorCycleLengthFollowsKeyTable)
{
    struct Row
    {
        int key;
        double fs;
        int cycle;
    };
    // 48000 / 32.7 = 1467.9, so n = 1467 and the cycle is 1468; 44100 / 32.7 gives 1349.
    const Row rows[] = {
        { 9, 44100.0, 802 },   // 55 Hz: N = 801
        { 11, 44100.0, 1429 }, // 30.87 Hz, the lowest note belongs to the last key
        { 0, 48000.0, 1468 },  // 32.7 Hz
        { 10, 48000.0, 824 },  // 58.27 Hz
        { 12, 44100.0, 1349 }, // out of range: 32.7 Hz
        { -1, 44100.0, 1349 },
    };
    for (const auto& row : rows)
    {
        CDSP engine;
        engine.dofilter (row.fs, false, 0, 100.0);
        engine.dofilter (row.fs, false, 2, 10.0);
        std::vector<int> wraps;
        for (int i = 0; i < 6000; ++i)
        {
            double l, r;
            engine.DoProcess (0.5, 0.5, &l, &r, row.fs, 0.5, 0.0, row.key, false);
            // A counter of 0 with the envelope above threshold is a real wrap, not the silence
            // reset; measuring between the second and third wraps avoids a first cycle that
            // depends on when the envelope rose.
            if (engine.oscCounter == 0 && engine.envelope >= 1e-5)
                wraps.push_back (i);
        }
        ASSERT_GE (wraps.size(), 3u) << "key " << row.key;
        EXPECT_EQ (wraps[2] - wraps[1], row.cycle) << "key " << row.key;
    }
}

TEST (Engine, SilenceStopsTheSineAndTheNextOnsetStartsAtPhaseZero)
{
    const double fs = 44100.0;
    CDSP engine;
    engine.dofilter (fs, false, 0, 100.0);
    engine.dofilter (fs, false, 2, 10.0);
    double l, r;
    for (int i = 0; i < 4410; ++i)
        engine.DoProcess (0.5, 0.5, &l, &r, fs, 0.5, 0.0, 9, false);
    ASSERT_GT (engine.oscCounter + engine.envelope, 0.0);

    const double envelopeAtSilence = engine.envelope;
    int samplesUntilStopped = 0;
    // Bounded at 10 s so an envelope that never falls fails the test instead of hanging it.
    while (engine.envelope >= 1e-5 && samplesUntilStopped < 10 * (int) fs)
    {
        engine.DoProcess (0.0, 0.0, &l, &r, fs, 0.5, 0.0, 9, false);
        ++samplesUntilStopped;
    }
    EXPECT_EQ (engine.oscCounter, 0);
    // The release covers a factor 100 every 200 ms (the detector's own 100 Hz tail adds a little).
    const double releaseSeconds = 0.2 * std::log (envelopeAtSilence / 1e-5) / std::log (100.0);
    EXPECT_NEAR (samplesUntilStopped / fs, releaseSeconds, 0.02);

    engine.DoProcess (0.5, 0.5, &l, &r, fs, 0.5, 0.0, 9, false);
    EXPECT_EQ (engine.oscCounter, 1) << "the first sample after silence runs at phase 0";
}

TEST (Engine, LevelZeroOutputsExactlyTheHighPassedInput)
{
    const double fs = 48000.0;
    CDSP engine;
    ReferenceEngine filterOnly;
    engine.dofilter (fs, false, 0, 100.0);
    engine.dofilter (fs, false, 2, 55.0);
    // Only the output entries are designed here; run(2) and run(6) reproduce the engine's left and
    // right output filters, fed x and -x.
    filterOnly.design (fs, false, 2, 55.0);
    const auto x = testSignal (48000, fs, 0.0);
    for (size_t i = 0; i < x.size(); ++i)
    {
        double l, r;
        // Drive 1 shows that saturation never leaks through when level is 0.
        engine.DoProcess (x[i], -x[i], &l, &r, fs, 0.0, 1.0, 3, false);
        ASSERT_TRUE (sameBits (l, filterOnly.run (2, x[i])));
        ASSERT_TRUE (sameBits (r, filterOnly.run (6, -x[i])));
    }
}

TEST (Engine, HighPassBlocksDcExactlyAtEveryCutoff)
{
    // Steps of 0.125 are exact in binary, so the loop covers nine cut-offs from 10 to 100 Hz.
    for (double hpf = 0.0; hpf <= 1.0; hpf += 0.125)
    {
        CDSP engine;
        engine.dofilter (44100.0, false, 2, 10.0 + 90.0 * hpf);
        EXPECT_EQ (engine.b0[2] + engine.b1[2] + engine.b2[2], 0.0);
    }
}

TEST (Engine, MonoLeavesRightChannelEntriesAlone)
{
    CDSP engine;
    engine.dofilter (44100.0, true, 0, 100.0);
    engine.dofilter (44100.0, true, 2, 10.0);
    for (int e : { 4, 6 })
        EXPECT_EQ (engine.b0[e] + engine.b1[e] + engine.b2[e] + engine.a1[e] + engine.a2[e], 0.0) << e;

    // Stereo designs set entry 6 to 30 Hz; the mono ones then change only entries 0 and 2, so
    // entry 4 still matches entry 0 at 100 Hz while entry 6 differs from entry 2 at 90 Hz.
    engine.dofilter (44100.0, false, 0, 100.0);
    engine.dofilter (44100.0, false, 2, 30.0);
    engine.dofilter (44100.0, true, 0, 100.0);
    engine.dofilter (44100.0, true, 2, 90.0);
    EXPECT_EQ (engine.b0[4], engine.b0[0]) << "detector entries match after stereo";
    EXPECT_NE (engine.b0[6], engine.b0[2]) << "entry 6 keeps the last stereo cut-off";

    // 42 is a sentinel: any write to the right output would change it.
    double outR = 42.0, outL;
    engine.DoProcess (0.3, 0.3, &outL, &outR, 44100.0, 0.5, 0.0, 9, true);
    EXPECT_EQ (outR, 42.0) << "mono never writes the right output";
    EXPECT_EQ (engine.x1[6], 0.0) << "entry 6 is not run in mono";
}

// A mono instance that never ran in stereo has an all-zero entry 4, so its detector sees the
// full-band magnitude; once entry 4 holds the 100 Hz design it sees the low band like the left.
TEST (Engine, MonoDetectorBeforeAndAfterStereo)
{
    const double fs = 44100.0;
    auto envelopeAfterHighTone = [fs] (bool ranStereoFirst)
    {
        CDSP engine;
        if (ranStereoFirst)
            engine.dofilter (fs, false, 0, 100.0);
        engine.dofilter (fs, true, 0, 100.0);
        engine.dofilter (fs, true, 2, 10.0);
        double l, r;
        for (int i = 0; i < 4410; ++i)
        {
            // 2 kHz lies far above the detector's 100 Hz cut-off, so only a full-band detector
            // responds to it.
            const double x = 0.5 * std::sin (6.283185307179586 * 2000.0 * i / fs);
            engine.DoProcess (x, x, &l, &r, fs, 0.5, 0.0, 9, true);
        }
        return engine.envelope;
    };
    EXPECT_GT (envelopeAfterHighTone (false), 0.3) << "full band: a 2 kHz tone drives the envelope";
    EXPECT_LT (envelopeAfterHighTone (true), 0.05) << "low band only: a 2 kHz tone barely registers";
}

TEST (Engine, NonFiniteInputCountsAsSilenceAndNeverPoisonsTheState)
{
    const double fs = 48000.0;
    const double poison[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity() };
    CDSP hit, clean;
    for (auto* e : { &hit, &clean })
    {
        e->dofilter (fs, false, 0, 100.0);
        e->dofilter (fs, false, 2, 10.0);
    }
    const auto x = testSignal (48000, fs, 0.0);
    for (size_t i = 0; i < x.size(); ++i)
    {
        // Bursts cover samples 300-399, 1000-1099 and so on; the right channel is poisoned only on
        // odd samples within them, while the clean engine gets zero wherever the hit engine gets
        // poison.
        const bool burst = (i / 100) % 7 == 3;
        const double bad = poison[i % 3];
        double hl, hr, cl, cr;
        hit.DoProcess (burst ? bad : x[i], burst && i % 2 ? bad : x[i], &hl, &hr, fs, 1.0, 1.0, 9, false);
        clean.DoProcess (burst ? 0.0 : x[i], burst && i % 2 ? 0.0 : x[i], &cl, &cr, fs, 1.0, 1.0, 9, false);
        ASSERT_TRUE (std::isfinite (hl) && std::isfinite (hr)) << i;
        ASSERT_TRUE (sameBits (hl, cl) && sameBits (hr, cr)) << i;
    }
    EXPECT_TRUE (std::isfinite (hit.envelope) && std::isfinite (hit.lpStage2));
}

TEST (Engine, MeterIsTheEnvelopeCappedAtOne)
{
    CDSP engine;
    engine.dofilter (44100.0, false, 0, 100.0);
    engine.dofilter (44100.0, false, 2, 10.0);
    double l, r;
    // The detector high-pass removes the constant 3.0 from its output, so the low-band difference
    // tends to 3 and the envelope passes 1 while the meter stays capped at 1.
    for (int i = 0; i < 20000; ++i)
        engine.DoProcess (3.0, 3.0, &l, &r, 44100.0, 0.5, 0.0, 9, false);
    EXPECT_GT (engine.envelope, 1.0);
    EXPECT_EQ (engine.meterValue, 1.0f);
}
