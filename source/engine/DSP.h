#pragma once

#include <vector>

// The sub-bass engine: one instance per processor, run sample by sample on the audio thread.
// Every formula is evaluated in double precision and in a fixed order, so its output is
// bit-identical on every machine (the build forbids contraction into fused multiply-adds).
class CDSP
{
public:
    // Entries of the filter arrays: 4 per channel, channel 0 = left, channel 1 = right.
    static constexpr int numFilterEntries = 16;
    static constexpr int entriesPerChannel = 4;
    static constexpr int detectorPosition = 0;
    static constexpr int outputPosition = 2;
    static constexpr int numKeys = 12;

    static constexpr double detectorCutoffHz = 100.0;
    // Below this rate the resonant low-pass coefficient reaches 1 and its feedback divides by zero.
    static constexpr double lowPassCornerRate = 576.0;

    // Fundamentals in Hz by key index, C upwards; the last key is the B *below* C.
    static constexpr double noteFrequencies[numKeys] = { 32.7,  34.65, 36.71, 38.89, 41.2,  43.65,
                                                         46.25, 49.0,  51.91, 55.0,  58.27, 30.87 };

    static double fundamentalForKey (int keyIndex) noexcept;

    // Returns v when it is a finite normal double, else 0.
    static double sanitize (double v) noexcept;

    void DoProcess (double inL, double inR, double* outL, double* outR, double sampleRate, double level, double drive,
                    int keyIndex, bool isMono) noexcept;

    // Makes room for blocks of up to maxBlockSize samples in processBlock, and for a sine table
    // covering one cycle of the lowest key at rates up to maxTableRate. Allocates: call it before the
    // audio thread runs.
    void prepare (int maxBlockSize);
    static constexpr double maxTableRate = 384000.0;

    // DoProcess for every sample of a block, in place, with Level and Drive given per sample: the
    // same functions of the same operands in the same order, so every output bit and the meter are
    // those of calling DoProcess sample by sample. The work is staged over the block so that the
    // expensive calls of different samples (sine, logarithms, exponential) do not wait on each
    // other. In mono, `right` may be `left` and only `left` is written. Never allocates; a block
    // longer than prepared is processed in prepared-size pieces.
    void processBlock (double* left, double* right, int numSamples, double sampleRate, const double* level,
                       const double* drive, int keyIndex, bool isMono) noexcept;

    // Designs a 2nd-order Butterworth high-pass into entry `position` (and `position` + 4 in
    // stereo). The filter memories are left alone, so a new cut-off takes over without a click.
    void dofilter (double sampleRate, bool isMono, int position, double cutoffHz) noexcept;

    int oscCounter = 0;
    double b0[numFilterEntries] {}, b1[numFilterEntries] {}, b2[numFilterEntries] {};
    double a1[numFilterEntries] {}, a2[numFilterEntries] {};
    double x1[numFilterEntries] {}, x2[numFilterEntries] {};
    double y1[numFilterEntries] {}, y2[numFilterEntries] {};
    double envelope = 0.0;
    double envSampleRate = 0.0;
    double envCoeff[2] {};
    double lpStage1 = 0.0;
    double lpStage2 = 0.0;
    double lpFeedback = 0.0;
    double denormalBias = 1e-24;
    double limSmoothed = 0.0;
    double limPeak = 0.0;
    double limCoeff[2] {};
    double limSampleRate = 0.0;
    float meterValue = 0.0f;

private:
    // Values that depend only on the sample rate or the key, computed with the very same
    // expressions as the per-sample formulas, so reusing them changes no bit of the output.
    struct PerSampleConstants
    {
        double sampleRate = 0.0;
        double fundamental = 0.0;
        double inverseRate = 0.0;     // 1 / rate
        double lowPassCoeff = 0.0;    // 576 / rate
        double lowPassFeedback = 0.0; // 0.2 / (1 − f) + 0.2
        double phaseIncrement = 0.0;  // (f0 × 2π) × (1 / rate)
        int lastIndexOfCycle = 0;     // rate / f0, truncated
    };
    PerSampleConstants constants;

    const PerSampleConstants& constantsFor (double sampleRate, double f0) noexcept;

    // One array per stage of processBlock, each as long as the prepared block.
    struct Stages
    {
        std::vector<double> envelope, highPassedL, highPassedR, silentSub;
        std::vector<int> cyclePosition;
        std::vector<char> sounding;
        int capacity = 0;
    };
    Stages stages;

    // sin (position × phase increment) for the positions of the current cycle, each taken the first
    // time the oscillator reaches it. An entry is valid while its stamp equals the generation, which
    // moves on whenever the rate or the key changes the increment.
    struct SineTable
    {
        std::vector<double> value;
        std::vector<unsigned> stamp;
        unsigned generation = 1;
    };
    SineTable sines;
    void forgetSines() noexcept;
    double sineAt (int position, const PerSampleConstants& c) noexcept;

    bool restsInSilence (const double* left, const double* right, int numSamples, bool isMono,
                         const PerSampleConstants& c) const noexcept;
    bool playSilence (double* left, double* right, int numSamples, double sampleRate, const double* level,
                      const double* drive, bool isMono) noexcept;

    void processPiece (double* left, double* right, int numSamples, double sampleRate, const double* level,
                       const double* drive, int keyIndex, bool isMono) noexcept;
    void updateLimiterCoefficients (double sampleRate) noexcept;
    static double levelInDb (double ws) noexcept;
    static double thresholdInDb (double envelopeValue) noexcept;
    static double staticReduction (double levelDb, double threshold) noexcept;
    double smoothReduction (double reduction) noexcept;
    static double gainFor (double smoothed) noexcept;

    double filterStep (int entry, double x) noexcept;
    double detectorLevel (double inL, double inR) noexcept;
    void followEnvelope (double detector, double sampleRate) noexcept;
    bool advanceOscillator (double envelopeValue, const PerSampleConstants& c, int& position) noexcept;
    double oscillator (const PerSampleConstants& c) noexcept;
    double resonantLowPass (double g, const PerSampleConstants& c) noexcept;
    static double saturate (double v, double drive) noexcept;
    double limit (double w, double sampleRate) noexcept;
};
