#include "DSP.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double lnOnePercent = -4.605170185988091;
constexpr double ln10 = 2.302585092994046;
// The single-precision number nearest to 1.4142136, widened: the section's Q is 0.70710683.
constexpr double butterworthQDivisor = 1.4142136573791504;

constexpr double envAttackMs = 20.0;
constexpr double envReleaseMs = 200.0;
constexpr double oscSilenceThreshold = 1e-5;
constexpr double lowPassFeedback = 0.2;
constexpr double driveRange = 5.0;
constexpr double limiterFloorDb = -160.0;
constexpr double limiterThresholdOffset = 0.0001;
constexpr double limiterRatio = 100.0;
constexpr double limiterKneeDb = -0.1;
constexpr double limiterAttackSamplesPerSecond = 0.1; // rate × 0.1 = 0.1 ms in the formula below
constexpr double limiterReleaseSamplesPerSecond = 500.0;
constexpr double quietLevel = 1e-5; // -100 dB
constexpr double belowKneeRatio = 0.99;
constexpr double unreduced = 0.0; // what the static curve gives a level well below its threshold: level − level

// The design takes the detector from the raw input, where one NaN or infinity would poison the
// envelope, the oscillator and the low-pass for good. Non-finite samples count as silence here;
// every finite sample (subnormals included) is used exactly as it came.
double finiteOrZero (double v) noexcept
{
    return std::isfinite (v) ? v : 0.0;
}
} // namespace

double CDSP::fundamentalForKey (int keyIndex) noexcept
{
    return (keyIndex >= 0 && keyIndex < numKeys) ? noteFrequencies[keyIndex] : noteFrequencies[0];
}

double CDSP::sanitize (double v) noexcept
{
    // One range test covers NaN (every comparison is false), the infinities, zero and subnormals,
    // and compiles to a mask instead of branches.
    const double magnitude = std::fabs (v);
    return (magnitude >= std::numeric_limits<double>::min() && magnitude <= std::numeric_limits<double>::max()) ? v
                                                                                                                : 0.0;
}

double CDSP::filterStep (int e, double x) noexcept
{
    const double xs = sanitize (x);
    double y = ((b0[e] * xs + b1[e] * x1[e]) + b2[e] * x2[e]) - a1[e] * y1[e] - a2[e] * y2[e];
    y = sanitize (y);
    x2[e] = x1[e];
    x1[e] = xs;
    y2[e] = y1[e];
    y1[e] = y;
    return y;
}

double CDSP::detectorLevel (double inL, double inR) noexcept
{
    const double hpL = filterStep (detectorPosition, inL);
    const double hpR = filterStep (detectorPosition + entriesPerChannel, inR);
    return std::max (std::fabs (finiteOrZero (inL) - hpL), std::fabs (finiteOrZero (inR) - hpR));
}

void CDSP::followEnvelope (double d, double sampleRate) noexcept
{
    if (sampleRate != envSampleRate)
    {
        envCoeff[0] = std::exp (lnOnePercent / (sampleRate * envAttackMs * 0.001));
        envCoeff[1] = std::exp (lnOnePercent / (sampleRate * envReleaseMs * 0.001));
        envSampleRate = sampleRate;
    }

    const double c = d > envelope ? envCoeff[0] : envCoeff[1];
    envelope = (envelope - d) * c + d;
    meterValue = std::min (1.0f, static_cast<float> (envelope));
}

const CDSP::PerSampleConstants& CDSP::constantsFor (double sampleRate, double f0) noexcept
{
    if (sampleRate != constants.sampleRate || f0 != constants.fundamental)
    {
        constants.sampleRate = sampleRate;
        constants.fundamental = f0;
        constants.inverseRate = 1.0 / sampleRate;
        constants.lowPassCoeff = lowPassCornerRate / sampleRate;
        constants.lowPassFeedback = lowPassFeedback / (1.0 - constants.lowPassCoeff) + lowPassFeedback;
        constants.phaseIncrement = (f0 * twoPi) * constants.inverseRate;
        constants.lastIndexOfCycle = static_cast<int> (sampleRate / f0);
        forgetSines();
    }
    return constants;
}

void CDSP::forgetSines() noexcept
{
    if (++sines.generation == 0)
    {
        std::fill (sines.stamp.begin(), sines.stamp.end(), 0u);
        sines.generation = 1;
    }
}

// The oscillator's own call on the same operand, so a kept value is the very value it would give.
double CDSP::sineAt (int position, const PerSampleConstants& c) noexcept
{
    const auto index = static_cast<size_t> (position);
    if (index >= sines.value.size())
        return std::sin (position * c.phaseIncrement);
    if (sines.stamp[index] != sines.generation)
    {
        sines.value[index] = std::sin (position * c.phaseIncrement);
        sines.stamp[index] = sines.generation;
    }
    return sines.value[index];
}

// Steps the cycle counter and gives this sample's position in the cycle; false (and the counter
// back at the start of a cycle) while the envelope is below the threshold, where the sine is silent.
bool CDSP::advanceOscillator (double envelopeValue, const PerSampleConstants& c, int& position) noexcept
{
    if (envelopeValue < oscSilenceThreshold)
    {
        oscCounter = 0;
        return false;
    }

    position = oscCounter;
    oscCounter = oscCounter < c.lastIndexOfCycle ? oscCounter + 1 : 0;
    return true;
}

double CDSP::oscillator (const PerSampleConstants& c) noexcept
{
    int position = 0;
    return advanceOscillator (envelope, c, position) ? std::sin (position * c.phaseIncrement) : 0.0;
}

double CDSP::resonantLowPass (double g, const PerSampleConstants& c) noexcept
{
    const double f = c.lowPassCoeff;
    lpFeedback = c.lowPassFeedback;
    lpStage1 = ((lpStage1 - lpStage2) * lpFeedback + (g - lpStage1)) * f + lpStage1 + denormalBias;
    lpStage2 = (lpStage1 - lpStage2) * f + lpStage2;
    return lpStage2;
}

double CDSP::saturate (double v, double drive) noexcept
{
    const double k = driveRange * drive;
    return ((k + 1.0) * v) / (std::fabs (v) * k + 1.0);
}

double CDSP::thresholdInDb (double envelopeValue) noexcept
{
    return 20.0 * std::log10 (envelopeValue + limiterThresholdOffset);
}

void CDSP::updateLimiterCoefficients (double sampleRate) noexcept
{
    if (sampleRate != limSampleRate)
    {
        limCoeff[0] = std::exp (-1000.0 / (sampleRate * limiterAttackSamplesPerSecond));
        limCoeff[1] = std::exp (-1000.0 / (sampleRate * limiterReleaseSamplesPerSecond));
        limSampleRate = sampleRate;
    }
}

// The level of the sanitized signal; silence sits at the floor.
double CDSP::levelInDb (double ws) noexcept
{
    const double levelDb = ws == 0.0 ? limiterFloorDb : 20.0 * std::log10 (std::fabs (ws));
    return sanitize (levelDb);
}

// The limiter's static curve: the gain reduction in dB this sample's level asks for.
double CDSP::staticReduction (double levelDb, double threshold) noexcept
{
    // Both sides are computed so that the knee is a select, not a branch the signal flips every cycle.
    const double compressed = sanitize (threshold + (levelDb - threshold) / limiterRatio);
    const double curve = 2.0 * (levelDb - threshold) < limiterKneeDb ? levelDb : compressed;
    return levelDb - curve;
}

// The limiter's peak hold and smoothing: the gain reduction in dB for this sample.
double CDSP::smoothReduction (double reduction) noexcept
{
    // Every operand is finite here, so no NaN can reach the max() or the smoothing.
    const double peak = std::max (reduction, limCoeff[1] * sanitize (limPeak) + (1.0 - limCoeff[1]) * reduction);
    const double smoothed = sanitize (limCoeff[0] * sanitize (limSmoothed) + (1.0 - limCoeff[0]) * peak);
    limSmoothed = smoothed;
    limPeak = sanitize (peak);
    return smoothed;
}

double CDSP::gainFor (double smoothed) noexcept
{
    return std::exp (smoothed / -20.0 * ln10);
}

double CDSP::limit (double w, double sampleRate) noexcept
{
    const double threshold = thresholdInDb (envelope);
    updateLimiterCoefficients (sampleRate);
    const double ws = sanitize (w);
    return gainFor (smoothReduction (staticReduction (levelInDb (ws), threshold))) * ws;
}

void CDSP::DoProcess (double inL, double inR, double* outL, double* outR, double sampleRate, double level, double drive,
                      int keyIndex, bool isMono) noexcept
{
    const auto& perSample = constantsFor (sampleRate, fundamentalForKey (keyIndex));
    followEnvelope (detectorLevel (inL, inR), sampleRate);
    const double g = oscillator (perSample) * envelope;
    const double v = resonantLowPass (g, perSample);
    const double sub = limit (saturate (v, drive), sampleRate);

    const double hL = filterStep (outputPosition, inL);
    *outL = (sub + sub) * level + hL;

    if (! isMono)
    {
        const double hR = filterStep (outputPosition + entriesPerChannel, inR);
        *outR = (sub + sub) * level + hR;
    }
}

void CDSP::prepare (int maxBlockSize)
{
    const auto size = static_cast<size_t> (maxBlockSize > 0 ? maxBlockSize : 1);
    for (auto* stage : { &stages.envelope, &stages.silentSub, &stages.highPassedL, &stages.highPassedR })
        stage->assign (size, 0.0);
    stages.cyclePosition.assign (size, 0);
    stages.sounding.assign (size, 0);
    stages.capacity = static_cast<int> (size);

    // The table's size never changes, so only the first preparation allocates it.
    const auto longestCycle = static_cast<size_t> (maxTableRate / noteFrequencies[numKeys - 1]) + 1;
    sines.value.resize (longestCycle);
    sines.stamp.resize (longestCycle);
    forgetSines();
}

void CDSP::processBlock (double* left, double* right, int numSamples, double sampleRate, const double* level,
                         const double* drive, int keyIndex, bool isMono) noexcept
{
    if (stages.capacity == 0)
    {
        for (int i = 0; i < numSamples; ++i)
            DoProcess (left[i], right[i], &left[i], &right[i], sampleRate, level[i], drive[i], keyIndex, isMono);
        return;
    }

    for (int start = 0; start < numSamples; start += stages.capacity)
        processPiece (left + start, right + start, std::min (stages.capacity, numSamples - start), sampleRate,
                      level + start, drive + start, keyIndex, isMono);
}

// DoProcess's chain, one stage at a time over the piece. Only the detector and envelope, the
// oscillator's counter, the low-pass, the limiter's smoothing and the output filters carry state
// from sample to sample; everything else is a function of its own sample's values.
void CDSP::processPiece (double* left, double* right, int n, double sampleRate, const double* level,
                         const double* drive, int keyIndex, bool isMono) noexcept
{
    const auto& perSample = constantsFor (sampleRate, fundamentalForKey (keyIndex));
    if (restsInSilence (left, right, n, isMono, perSample)
        && playSilence (left, right, n, sampleRate, level, drive, isMono))
        return;

    double* const envelopeAt = stages.envelope.data();
    int* const position = stages.cyclePosition.data();
    char* const sounding = stages.sounding.data();
    double* const highPassedL = stages.highPassedL.data();
    double* const highPassedR = stages.highPassedR.data();

    // The output high-pass depends on the input alone, so its chain runs beside the detector's.
    for (int i = 0; i < n; ++i)
    {
        followEnvelope (detectorLevel (left[i], right[i]), sampleRate);
        envelopeAt[i] = envelope;
        sounding[i] = advanceOscillator (envelope, perSample, position[i]) ? 1 : 0;
        highPassedL[i] = filterStep (outputPosition, left[i]);
        highPassedR[i] = isMono ? 0.0 : filterStep (outputPosition + entriesPerChannel, right[i]);
    }

    // The low-pass and the limiter's smoothing are chains from sample to sample, independent of each
    // other, so they share one loop where each overlaps the other and the calls hanging off them.
    // - A sine depends on its position in the cycle alone, so each is taken once per key and rate;
    //   below the threshold there is none.
    // - A sample at most 0.99 of the threshold's level (envelope + 0.0001) lies 0.087 dB or more
    //   below it, past the knee's 0.05 dB by far more than the logarithms' rounding, so the static
    //   curve passes it unreduced: reduction = level − level = 0, whatever the logarithms would have
    //   given. Neither they nor the curve are taken.
    // - The gain is exactly 1 once the smoothed reduction has settled to 0, and finite always (the
    //   reduction never falls below the knee's -0.05 dB), so neither case needs its exponential.
    updateLimiterCoefficients (sampleRate);
    for (int i = 0; i < n; ++i)
    {
        const double sine = sounding[i] != 0 ? sineAt (position[i], perSample) : 0.0;
        const double ws = sanitize (saturate (resonantLowPass (sine * envelopeAt[i], perSample), drive[i]));
        const bool belowKnee = std::fabs (ws) <= (envelopeAt[i] + limiterThresholdOffset) * belowKneeRatio;
        const double smoothed =
            smoothReduction (belowKnee ? unreduced : staticReduction (levelInDb (ws), thresholdInDb (envelopeAt[i])));
        const double sub = smoothed == 0.0 || ws == 0.0 ? ws : gainFor (smoothed) * ws;
        left[i] = (sub + sub) * level[i] + highPassedL[i];
        if (! isMono)
            right[i] = (sub + sub) * level[i] + highPassedR[i];
    }
}

// Silence keeps the engine in a state it cannot leave: every filter memory at zero, the oscillator
// quiet, the low-pass at the fixed point its denormal bias holds it at, and the limiter at rest. In
// that state and on input every filter and the detector read as zero (zeros and non-finite
// samples), a sample's output is (sub + sub) × level with sub the saturated low-pass value, and the
// envelope decays on its own.
bool CDSP::restsInSilence (const double* left, const double* right, int n, bool isMono,
                           const PerSampleConstants& c) const noexcept
{
    const auto readsAsZero = [] (double x) { return x == 0.0 || ! std::isfinite (x); };
    const auto filterAtRest = [this] (int e) { return x1[e] == 0.0 && x2[e] == 0.0 && y1[e] == 0.0 && y2[e] == 0.0; };

    if (! (envelope < oscSilenceThreshold) || limPeak != 0.0 || limSmoothed != 0.0)
        return false;
    for (const int e : { detectorPosition, detectorPosition + entriesPerChannel, outputPosition })
        if (! filterAtRest (e))
            return false;
    if (! isMono && ! filterAtRest (outputPosition + entriesPerChannel))
        return false;

    // One step of the low-pass on a silent oscillator must leave it where it is.
    const double f = c.lowPassCoeff;
    const double stage1 = ((lpStage1 - lpStage2) * c.lowPassFeedback + (0.0 - lpStage1)) * f + lpStage1 + denormalBias;
    const double stage2 = (stage1 - lpStage2) * f + lpStage2;
    if (stage1 != lpStage1 || stage2 != lpStage2)
        return false;

    for (int i = 0; i < n; ++i)
        if (! readsAsZero (left[i]) || ! readsAsZero (right[i]))
            return false;
    return true;
}

// The resting state's output; false, with nothing touched, if some drive would lift the low-pass
// value out of the quiet range where the limiter leaves it alone.
bool CDSP::playSilence (double* left, double* right, int n, double sampleRate, const double* level, const double* drive,
                        bool isMono) noexcept
{
    double* const sub = stages.silentSub.data();
    for (int i = 0; i < n; ++i)
    {
        sub[i] = i > 0 && drive[i] == drive[i - 1] ? sub[i - 1] : sanitize (saturate (lpStage2, drive[i]));
        if (! (std::fabs (sub[i]) < quietLevel))
            return false;
    }

    // The full chain would write every other memory back unchanged (the resting state holds
    // sanitized zeros and a counter at the start of its cycle); the feedback it stores is the rate's.
    lpFeedback = constants.lowPassFeedback;

    constexpr double silentFilterOutput = 0.0;
    for (int i = 0; i < n; ++i)
    {
        followEnvelope (0.0, sampleRate);
        left[i] = (sub[i] + sub[i]) * level[i] + silentFilterOutput;
        if (! isMono)
            right[i] = (sub[i] + sub[i]) * level[i] + silentFilterOutput;
    }
    return true;
}

void CDSP::dofilter (double sampleRate, bool isMono, int position, double cutoffHz) noexcept
{
    const double w = (cutoffHz * twoPi) / sampleRate;
    const double sn = std::sin (w);
    const double cs = std::cos (w);
    const double alpha = sn / butterworthQDivisor;
    const double inv = 1.0 / (alpha + 1.0);
    const double B0 = ((cs + 1.0) * inv) * 0.5;
    const double B1 = B0 * -2.0;
    const double B2 = B0;
    const double A1 = (cs * -2.0) * inv;
    const double A2 = (1.0 - alpha) * inv;

    const int lastEntry = isMono ? position : position + entriesPerChannel;
    for (int e = position; e <= lastEntry; e += entriesPerChannel)
    {
        b0[e] = B0;
        b1[e] = B1;
        b2[e] = B2;
        a1[e] = A1;
        a2[e] = A2;
    }
}
