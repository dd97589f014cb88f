/*
 * Drives the plug-in through a full soak. It first checks refused layouts and back-to-back
 * creation and destruction, then runs numbered rounds, then a recovery check at each rate. Each
 * round builds fresh instances and takes its rate and block mode from the round number, and its
 * layout from a generator seeded per round. Four phases then run through a LockstepRun, with
 * re-preparation, a state round trip and a layout switch between them. The round's digest lets
 * runSoak replay chosen rounds with the same seed and demand the same output.
 */
#include "Soak.h"

#include "Session.h"

#include <cmath>
#include <limits>

namespace morvane::validate
{
namespace
{
// Rounds cycle through these by index, and the recovery check runs once at each rate.
constexpr double sampleRates[] = { 8000.0,  11025.0, 22050.0,  44100.0,  48000.0,
                                   88200.0, 96000.0, 176400.0, 192000.0, 384000.0 };
constexpr int numRates = (int) std::size (sampleRates);
// A size of 0 makes every block empty; BlockSizes::random draws each block anew. With 10 rates and
// 7 modes, which share no factor, every rate meets every mode within 70 rounds.
constexpr int fixedBlockSizes[] = { 0, 1, 7, 64, 512, 4096, BlockSizes::random };
constexpr int numBlockModes = (int) std::size (fixedBlockSizes);
constexpr int phasesPerRound = 4;
// Roughly the mean random block size, used only to estimate how many blocks fill a phase.
constexpr int typicalRandomBlock = BlockSizes::largestRandom / 2;
constexpr int minBlocksPerPhase = 4;
constexpr int maxBlocksPerPhase = 3000;
// Rounds 1, 4, 7 and so on run two instances; the rest run one.
constexpr int pairEvery = 3;
// Added once per round to the base seed, so each round gets its own generator seed and a replay of
// round n rebuilds the same one.
constexpr juce::uint64 roundSeedSpread = 0x9e3779b97f4a7c15ull;

// Recovery: a steady low tone into two instances, one of which also gets NaN and infinity bursts
// early on; once the envelope, the filters and the limiter's 500 ms release have settled, both
// must give the same output again.
constexpr double recoveryToneHz = 45.0;
constexpr float recoveryToneLevel = 0.5f;
// Also the maximum block size given to prepare for both recovery instances.
constexpr int recoveryBlock = 512;
constexpr double recoveryBurstSeconds = 0.25;
constexpr double recoverySettleSeconds = 3.0;
constexpr double recoveryCompareSeconds = 0.25;
// Largest absolute sample difference allowed between the two outputs in the compare window.
constexpr float recoveryTolerance = 1.0e-3f;

// Stereo becomes mono, and any other set becomes stereo.
juce::AudioChannelSet otherLayout (const juce::AudioChannelSet& layout)
{
    return layout == juce::AudioChannelSet::stereo() ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
}

// Splits secondsPerRound over four phases and divides by a typical block. For example, 0.1 s at
// 48000 Hz in blocks of 64 gives 1200 samples per phase, and 1200 / 64 = 18.75, so 18 blocks. A
// size of 0 counts as 1, and the result is clamped to 4 to 3000.
int blocksPerPhase (const RunPlan& plan, double secondsPerRound)
{
    const int typicalBlock =
        plan.sizes.fixed == BlockSizes::random ? typicalRandomBlock : juce::jmax (1, plan.sizes.fixed);
    const double samplesPerPhase = plan.sampleRate * secondsPerRound / phasesPerRound;
    return juce::jlimit (minBlocksPerPhase, maxBlocksPerPhase, (int) (samplesPerPhase / typicalBlock));
}

std::vector<juce::AudioPluginInstance*>
pointersTo (const std::vector<std::unique_ptr<juce::AudioPluginInstance>>& owned)
{
    std::vector<juce::AudioPluginInstance*> pointers;
    for (const auto& instance : owned)
        pointers.push_back (instance.get());
    return pointers;
}

// Every random choice in the round comes from a generator seeded with roundSeed, so a second call
// with the same arguments on fresh instances is expected to give the same digest. Instances are
// created at the round's rate; the second phase runs at the next rate in the table, and the last
// phase uses the other layout.
juce::uint64 runRound (Rig& rig, juce::uint64 roundSeed, int round, const Effort& effort, Tally& tally)
{
    juce::Random random ((juce::int64) roundSeed);
    RunPlan plan;
    plan.sampleRate = sampleRates[round % numRates];
    plan.sizes.fixed = fixedBlockSizes[round % numBlockModes];
    plan.layout = random.nextBool() ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono();
    const int blocks = blocksPerPhase (plan, effort.secondsPerRound);

    // owned keeps the instances alive. The LockstepRun, declared after it, holds plain pointers
    // and is destroyed first.
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> owned;
    const int numInstances = round % pairEvery == 1 ? 2 : 1;
    for (int i = 0; i < numInstances; ++i)
        owned.push_back (rig.createInstance (plan.sampleRate, plan.sizes.maxBlockSize(), tally));

    LockstepRun run (pointersTo (owned), random, tally, "round " + juce::String (round));
    run.prepare (plan);
    run.processBlocks (blocks);
    run.reprepareWithoutRelease (sampleRates[(round + 1) % numRates]);
    run.processBlocks (blocks);
    run.checkStateRoundTrip();
    run.processBlocks (blocks);
    run.switchLayout (otherLayout (plan.layout));
    run.processBlocks (blocks);
    return run.digest();
}

// Asks one instance for mismatched input and output sets; each layout it accepts is a failure.
void checkRefusedLayouts (Rig& rig, Tally& tally)
{
    const auto plugin = rig.createInstance (48000.0, 512, tally);
    for (const auto& [in, out] : { std::pair { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() },
                                   std::pair { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() } })
    {
        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses.add (in);
        buses.outputBuses.add (out);
        tally.expect (! plugin->setBusesLayout (buses), "layouts",
                      layoutName (in) + " in with " + layoutName (out) + " out was accepted");
    }
}

// Each pass prepares a stereo instance and a mono one at different rates and block sizes, then
// destroys one explicitly; the other goes when the pass's scope ends.
void createAndDestroyPairs (Rig& rig, int pairs, Tally& tally)
{
    for (int i = 0; i < pairs; ++i)
    {
        auto first = rig.createInstance (44100.0, 512, tally);
        auto second = rig.createInstance (48000.0, 64, tally);
        prepareWithLayout (*first, juce::AudioChannelSet::stereo(), 44100.0, 512);
        prepareWithLayout (*second, juce::AudioChannelSet::mono(), 48000.0, 64);
        // Alternate which of the two goes first.
        if (i % 2 == 0)
            first.reset();
        else
            second.reset();
    }
}

// Time is counted from the start of the check, so the tone stays continuous across blocks; every
// channel gets the same value.
void fillTone (juce::AudioBuffer<float>& block, juce::int64 firstSample, double sampleRate)
{
    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        const double t = (double) (firstSample + i) / sampleRate;
        const auto value =
            recoveryToneLevel * (float) std::sin (juce::MathConstants<double>::twoPi * recoveryToneHz * t);
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            block.setSample (channel, i, value);
    }
}

// Splits the block into thirds and fills the first half of each third with NaN, +Inf and -Inf in
// turn. For 512 samples these are 85-sample runs starting at 0, 170 and 340, each counted as one
// injected fault.
void injectBursts (juce::AudioBuffer<float>& block, Tally& tally)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float values[] = { std::numeric_limits<float>::quiet_NaN(), inf, -inf };
    const int third = block.getNumSamples() / 3;
    for (int k = 0; k < 3; ++k)
    {
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            juce::FloatVectorOperations::fill (block.getWritePointer (channel, k * third), values[k], third / 2);
        ++tally.faultsInjected;
    }
}

// Both instances are prepared alike and get the same tone. Only hit gets bursts, in blocks 1, 5, 9
// and so on of the first 0.25 s.
void checkRecoveryAfterNonFinite (Rig& rig, double sampleRate, Tally& tally)
{
    auto clean = rig.createInstance (sampleRate, recoveryBlock, tally);
    auto hit = rig.createInstance (sampleRate, recoveryBlock, tally);
    for (auto* plugin : { clean.get(), hit.get() })
        prepareWithLayout (*plugin, juce::AudioChannelSet::stereo(), sampleRate, recoveryBlock);

    // At 48000 Hz, 0.25 s gives 23 blocks of 512 and 3 s gives 281. So 304 blocks run, and blocks
    // 281 to 303 are compared.
    const auto blockCount = [&] (double seconds) { return (int) (seconds * sampleRate / recoveryBlock); };
    const int burstBlocks = blockCount (recoveryBurstSeconds);
    const int totalBlocks = burstBlocks + blockCount (recoverySettleSeconds);
    const int compareFrom = totalBlocks - blockCount (recoveryCompareSeconds);
    float largestDifference = 0.0f;

    for (int b = 0; b < totalBlocks; ++b)
    {
        juce::AudioBuffer<float> cleanBlock (2, recoveryBlock);
        fillTone (cleanBlock, (juce::int64) b * recoveryBlock, sampleRate);
        juce::AudioBuffer<float> hitBlock (cleanBlock);
        if (b < burstBlocks && b % 4 == 1)
            injectBursts (hitBlock, tally);

        juce::MidiBuffer noMidi;
        clean->processBlock (cleanBlock, noMidi);
        hit->processBlock (hitBlock, noMidi);
        // Two instances were processed, so two blocks are counted.
        tally.countBlock (sampleRate, recoveryBlock);
        tally.countBlock (sampleRate, recoveryBlock);

        if (b < compareFrom)
            continue;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < recoveryBlock; ++i)
                largestDifference = juce::jmax (
                    largestDifference, std::abs (cleanBlock.getSample (channel, i) - hitBlock.getSample (channel, i)));
    }

    tally.expect (largestDifference <= recoveryTolerance, "recovery at " + juce::String (sampleRate, 0) + " Hz",
                  "after NaN and infinity bursts the output still differs from an untouched instance by "
                      + juce::String (largestDifference));
}
} // namespace

// Values follow Effort's field order: 14 rounds of 0.1 s, every 7th round replayed, 3 instance
// pairs, 2 editor cycles, open 400 ms.
Effort shortEffort()
{
    return { 14, 0.1, 7, 3, 2, 400 };
}

// 420 rounds make six passes over the 70 rate and block-mode pairs.
Effort longEffort()
{
    return { 420, 3.0, 5, 60, 12, 1000 };
}

// Rounds 0, n, 2n and so on, where n is determinismEvery, run again with the same seed on new
// instances and must give the same digest; n must be positive.
void runSoak (Rig& rig, juce::uint64 seed, const Effort& effort, Tally& tally)
{
    checkRefusedLayouts (rig, tally);
    createAndDestroyPairs (rig, effort.instancePairs, tally);

    for (int round = 0; round < effort.rounds; ++round)
    {
        // Unsigned arithmetic wraps, so the sum is defined for any base seed.
        const auto roundSeed = seed + roundSeedSpread * (juce::uint64) round;
        const auto digest = runRound (rig, roundSeed, round, effort, tally);
        if (round % effort.determinismEvery == 0)
            tally.expect (runRound (rig, roundSeed, round, effort, tally) == digest, "round " + juce::String (round),
                          "a second run with the same seed and input gave different output");
    }

    for (const double sampleRate : sampleRates)
        checkRecoveryAfterNonFinite (rig, sampleRate, tally);
}
} // namespace morvane::validate
