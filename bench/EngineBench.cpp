// What one sample costs: the engine, the whole processBlock, and a floor made of the math every
// sample must do anyway (one sine, two base-10 logarithms, one exponential, four biquad steps).
// The ratios at the end say how close the engine runs to that floor.
#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <iostream>
#include <map>
#include <vector>

namespace
{
// All benchmarks share this rate, so the 45 Hz test tone, the engine setup and the real-time
// budget printed in main all assume 48 kHz.
constexpr double sampleRate = 48000.0;
// One timed iteration covers 4096 samples, which is eight host blocks of 512.
constexpr int frames = 4096;
constexpr int hostBlock = 512;

// Gives a 45 Hz sine of the given amplitude. A period is 48000 / 45 ≈ 1067 samples, so 4096 frames
// hold about 3.8 cycles, and an amplitude of 0 gives the all-zero silent input.
std::vector<double> lowTone (double amplitude)
{
    std::vector<double> x (frames);
    for (int i = 0; i < frames; ++i)
        x[(size_t) i] = amplitude * std::sin (6.283185307179586 * 45.0 * i / sampleRate);
    return x;
}

// Runs dofilter twice at the bench rate, once at the detector position with its cutoff and once at
// the output position with 10.0, before any sample is processed.
CDSP preparedEngine (bool mono)
{
    CDSP engine;
    engine.dofilter (sampleRate, mono, CDSP::detectorPosition, CDSP::detectorCutoffHz);
    engine.dofilter (sampleRate, mono, CDSP::outputPosition, 10.0);
    return engine;
}

void engineBench (benchmark::State& state, bool mono, double amplitude)
{
    const auto input = lowTone (amplitude);
    auto engine = preparedEngine (mono);
    double left = 0.0, right = 0.0;
    for (auto _ : state)
        for (double x : input)
        {
            // The same sample feeds both channels. The 0.5, 0.3 and 9 match the level, drive and
            // trailing argument of the block benchmark, so both paths get the same settings.
            engine.DoProcess (x, x, &left, &right, sampleRate, 0.5, 0.3, 9, mono);
            benchmark::DoNotOptimize (left);
            benchmark::DoNotOptimize (right);
        }
    // Counting one item per frame lets the reporter turn items_per_second into nanoseconds per
    // frame.
    state.SetItemsProcessed (state.iterations() * frames);
}

// The staged block path, in the host's block size, as the processor drives it.
void engineBlockBench (benchmark::State& state, double amplitude)
{
    const auto input = lowTone (amplitude);
    auto engine = preparedEngine (false);
    // Each processBlock call below passes exactly hostBlock samples, the size given here.
    engine.prepare (hostBlock);
    // processBlock overwrites these buffers in place, so they start as copies of the tone.
    std::vector<double> left (input), right (input);
    const std::vector<double> level (hostBlock, 0.5), drive (hostBlock, 0.3);
    for (auto _ : state)
    {
        // Eight calls per iteration, starting at 0, 512, and so on up to 3584.
        for (int start = 0; start < frames; start += hostBlock)
            engine.processBlock (&left[(size_t) start], &right[(size_t) start], hostBlock, sampleRate, level.data(),
                                 drive.data(), 9, false);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        // Restoring the input outside the timed region means each pass processes the tone again
        // rather than the previous pass's output.
        state.PauseTiming();
        left = input;
        right = input;
        state.ResumeTiming();
    }
    state.SetItemsProcessed (state.iterations() * frames);
}

void BM_EngineBlockStereoSounding (benchmark::State& state)
{
    engineBlockBench (state, 0.5);
}
void BM_EngineBlockStereoSilent (benchmark::State& state)
{
    engineBlockBench (state, 0.0);
}

void BM_EngineStereoSounding (benchmark::State& state)
{
    engineBench (state, false, 0.5);
}
void BM_EngineStereoSilent (benchmark::State& state)
{
    engineBench (state, false, 0.0);
}
void BM_EngineMonoSounding (benchmark::State& state)
{
    engineBench (state, true, 0.5);
}
void BM_EngineMonoSilent (benchmark::State& state)
{
    engineBench (state, true, 0.0);
}

struct Biquad
{
    // The feedback pair puts the poles at radius √0.96 ≈ 0.98, inside the unit circle, so the
    // state stays bounded however long the loop runs.
    double b0 = 0.98, b1 = -1.96, b2 = 0.98, a1 = -1.95, a2 = 0.96, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double step (double x)
    {
        const double y = ((b0 * x + b1 * x1) + b2 * x2) - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

void BM_Floor (benchmark::State& state)
{
    const auto input = lowTone (0.5);
    Biquad filters[4];
    int counter = 0;
    for (auto _ : state)
        for (double x : input)
        {
            // The engine's phase runs over one cycle only, so the floor's does too.
            const double s = std::sin (counter * 0.0072);
            // The counter wraps after 872 steps, and 872 × 0.0072 ≈ 6.278, just under 2π.
            counter = counter < 872 ? counter + 1 : 0;
            // Adding 1e-4 keeps the argument positive, so silence gives log10 = −4 instead of
            // minus infinity.
            const double a = std::log10 (std::fabs (filters[0].step (x)) + 1e-4);
            const double b = std::log10 (std::fabs (filters[1].step (x) * s) + 1e-4);
            const double g = std::exp ((a - b) * 0.1151);
            double out = filters[2].step (x) + g * s;
            out += filters[3].step (x);
            // Without this, the whole chain could be optimised away because its result is never
            // used.
            benchmark::DoNotOptimize (out);
        }
    state.SetItemsProcessed (state.iterations() * frames);
}

void BM_ProcessBlockStereo512 (benchmark::State& state)
{
    // Declared first so it is destroyed last, after the processor that depends on it.
    juce::ScopedJuceInitialiser_GUI framework;
    MorvaneAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (sampleRate, hostBlock);
    processor.prepareToPlay (sampleRate, hostBlock);
    juce::AudioBuffer<float> block (2, hostBlock);
    const auto input = lowTone (0.5);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        // The refill runs inside the timed region, unlike the block benchmark's restore, so its
        // cost counts here.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < hostBlock; ++i)
                block.setSample (c, i, (float) input[(size_t) i]);
        processor.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0)[0]);
    }
    // Here one item is one frame of a 512-frame block.
    state.SetItemsProcessed (state.iterations() * hostBlock);
}

BENCHMARK (BM_Floor);
BENCHMARK (BM_EngineStereoSounding);
BENCHMARK (BM_EngineStereoSilent);
BENCHMARK (BM_EngineMonoSounding);
BENCHMARK (BM_EngineMonoSilent);
BENCHMARK (BM_EngineBlockStereoSounding);
BENCHMARK (BM_EngineBlockStereoSilent);
BENCHMARK (BM_ProcessBlockStereo512);

// Keeps the console output and remembers nanoseconds per frame for the ratio summary: of the
// median where runs are repeated, else of the single run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // A std::map lists its keys alphabetically, so the summary prints in name order, not
    // registration order.
    std::map<std::string, double> nsPerFrame;

    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
        {
            // Mean and deviation aggregates are ignored. A missing or zero rate adds no entry, so
            // the division never uses zero.
            const bool counts = run.run_type == Run::RT_Iteration || run.aggregate_name == "median";
            const auto items = run.counters.find ("items_per_second");
            if (counts && items != run.counters.end() && items->second.value > 0)
                nsPerFrame[run.run_name.str()] = 1e9 / items->second.value;
        }
    }
};
} // namespace

int main (int argc, char** argv)
{
    // Consumes the benchmark flags. A filter that leaves out BM_Floor makes every ratio below
    // print nothing.
    benchmark::Initialize (&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    const auto& ns = reporter.nsPerFrame;
    auto show = [&ns] (const char* label, const char* name, const char* over)
    {
        if (ns.count (name) != 0 && ns.count (over) != 0)
            std::cout << label << ns.at (name) / ns.at (over) << "x\n";
    };
    std::cout << "\nns per stereo frame / mono sample:\n";
    for (const auto& [name, value] : ns)
        std::cout << "  " << name << ": " << value << " ns\n";
    show ("engine per sample (stereo, sounding) / floor: ", "BM_EngineStereoSounding", "BM_Floor");
    show ("engine block (stereo, sounding) / floor: ", "BM_EngineBlockStereoSounding", "BM_Floor");
    show ("engine block (stereo, silent) / floor: ", "BM_EngineBlockStereoSilent", "BM_Floor");
    show ("processBlock (stereo 512) / floor: ", "BM_ProcessBlockStereo512", "BM_Floor");
    // 1e9 / 48000 ≈ 20833 ns is the budget for one frame, so 500 ns per frame prints about 41.7x.
    if (ns.count ("BM_ProcessBlockStereo512") != 0)
        std::cout << "real-time factor (processBlock, 48 kHz stereo): "
                  << 1e9 / sampleRate / ns.at ("BM_ProcessBlockStereo512") << "x\n";
    return 0;
}
