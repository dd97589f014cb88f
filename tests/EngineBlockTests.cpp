// The staged block path against DoProcess sample by sample: every output bit and the meter must
// agree, whatever the material, the rate, the key, the block size and the automation inside blocks.
#include "DSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr int preparedBlock = 512;

// Long, varied input: silence, DC, kick-like bursts, a sweep, notes, hiss, subnormal runs and bursts
// of NaN and infinity, one part of each (a second unless told) at the given rate, left and right a
// little apart.
struct Material
{
    std::vector<double> left, right;
};

Material material (double rate, std::uint32_t seed, double partSeconds)
{
    Material m;
    const int second = static_cast<int> (rate * partSeconds);
    std::uint32_t noise = seed;
    auto hiss = [&noise]
    {
        noise = noise * 1664525u + 1013904223u;
        return (static_cast<double> (noise >> 8) / 16777216.0 - 0.5) * 0.2;
    };
    for (int part = 0; part < 7; ++part)
        for (int i = 0; i < second; ++i)
        {
            const double t = i / rate;
            double l = 0.0, r = 0.0;
            switch (part)
            {
            case 0:
                break;
            case 1:
                l = 0.5, r = -0.25;
                break;
            case 2:
            {
                const double beat = std::fmod (t, 0.25);
                l = r = 0.9 * std::exp (-beat * 18.0) * std::sin (twoPi * 55.0 * beat);
                break;
            }
            case 3:
                l = r = 0.6 * std::sin (twoPi * (20.0 * t + 90.0 * t * t));
                break;
            case 4:
                l = 0.4 * std::sin (twoPi * 41.2 * t) + 0.2 * std::sin (twoPi * 82.4 * t);
                r = 0.3 * std::sin (twoPi * 49.0 * t + 1.0);
                break;
            case 5:
                l = hiss(), r = hiss();
                break;
            default:
                l = (i / 97) % 2 == 0 ? std::numeric_limits<double>::denorm_min() * (i % 13)
                                      : 0.7 * std::sin (twoPi * 35.0 * t);
                r = l;
                if (i % 1009 < 5)
                    l = i % 2 == 0 ? std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::infinity();
                if (i % 1711 < 3)
                    r = -std::numeric_limits<double>::infinity();
                break;
            }
            m.left.push_back (l);
            m.right.push_back (r);
        }
    return m;
}

bool sameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof (a)) == 0;
}

// Both engines run the same material in the same blocks, with the processor's per-block filter
// design; Level and Drive move inside every block and the key and the cut-off change between them.
void expectBlockPathMatchesSampleBySample (CDSP& staged, CDSP& reference, double rate, bool mono,
                                           const std::vector<int>& blockSizes, std::uint32_t seed,
                                           double partSeconds = 1.0)
{
    const auto input = material (rate, seed, partSeconds);
    auto stagedL = input.left, stagedR = mono ? input.left : input.right;
    auto referenceL = stagedL, referenceR = stagedR;
    const int total = static_cast<int> (input.left.size());

    std::vector<double> level (static_cast<size_t> (total)), drive (level.size());
    for (size_t i = 0; i < level.size(); ++i)
    {
        level[i] = std::fmod (static_cast<double> (i) * 0.00037, 1.0);
        drive[i] = (i / 300) % 3 == 0 ? 0.0 : std::fmod (static_cast<double> (i) * 0.00011, 1.0);
    }

    int block = 0;
    for (int start = 0; start < total; ++block)
    {
        const int n = std::min (blockSizes[static_cast<size_t> (block) % blockSizes.size()], total - start);
        const int key = block % 14 - 1; // -1 and 12 are out of range on purpose
        const double cutoff = 10.0 + 90.0 * static_cast<double> (static_cast<float> ((block % 11) / 10.0));
        for (auto* engine : { &staged, &reference })
        {
            engine->dofilter (rate, mono, CDSP::detectorPosition, CDSP::detectorCutoffHz);
            engine->dofilter (rate, mono, CDSP::outputPosition, cutoff);
        }

        double* right = mono ? &stagedL[static_cast<size_t> (start)] : &stagedR[static_cast<size_t> (start)];
        staged.processBlock (&stagedL[static_cast<size_t> (start)], right, n, rate, &level[static_cast<size_t> (start)],
                             &drive[static_cast<size_t> (start)], key, mono);
        for (int i = start; i < start + n; ++i)
        {
            const auto s = static_cast<size_t> (i);
            double* referenceRight = mono ? &referenceL[s] : &referenceR[s];
            reference.DoProcess (referenceL[s], *referenceRight, &referenceL[s], referenceRight, rate, level[s],
                                 drive[s], key, mono);
        }

        for (int i = start; i < start + n; ++i)
        {
            const auto s = static_cast<size_t> (i);
            ASSERT_TRUE (sameBits (stagedL[s], referenceL[s]) && sameBits (stagedR[s], referenceR[s]))
                << "sample " << i << " at " << rate << " Hz, block " << block << " of " << n << ": " << stagedL[s]
                << " / " << stagedR[s] << " against " << referenceL[s] << " / " << referenceR[s];
        }
        ASSERT_EQ (staged.meterValue, reference.meterValue) << "after block " << block;
        start += n;
    }
}
} // namespace

TEST (EngineBlock, StagedBlocksAreBitIdenticalToSampleBySample)
{
    struct Case
    {
        double rate;
        bool mono;
        std::vector<int> blockSizes;
        double partSeconds = 1.0;
    };
    // 768 kHz is past the rates the sine table covers, so its sines are taken on the spot.
    const Case cases[] = {
        { 48000.0, false, { 512 } },          { 44100.0, false, { 1, 7, 64, 512, 4096, 333 } },
        { 96000.0, true, { 4096, 1000, 1 } }, { 8000.0, false, { 7, 129 } },
        { 192000.0, true, { 512, 513, 64 } }, { 768000.0, false, { 512, 97 }, 0.05 },
    };

    // One pair of engines through every case, so each rate change lands on running state, as when
    // a host re-prepares without a reset.
    CDSP staged, reference;
    staged.prepare (preparedBlock);
    std::uint32_t seed = 1;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.rate) + (c.mono ? " mono" : " stereo"));
        expectBlockPathMatchesSampleBySample (staged, reference, c.rate, c.mono, c.blockSizes, seed++, c.partSeconds);
    }
}

TEST (EngineBlock, UnpreparedEngineStillProcessesEveryBlock)
{
    CDSP unprepared, reference;
    expectBlockPathMatchesSampleBySample (unprepared, reference, 48000.0, false, { 256, 31 }, 7);
}

// Long silence after sound brings the engine to rest: every filter memory and the limiter at zero,
// the oscillator quiet and the low-pass at its fixed point, where the block path plays silence
// without running the chain. Getting there takes the limiter's peak memory minutes to decay to
// zero; at 8 kHz the whole way is short enough to run here, NaN and infinity in the silence and
// automation included, and so is the way back when sound returns.
TEST (EngineBlock, SilenceAtRestAndTheWayBackAreBitIdenticalToSampleBySample)
{
    constexpr double rate = 8000.0;
    constexpr int blockSize = 512;
    CDSP staged, reference;
    staged.prepare (blockSize);
    for (auto* engine : { &staged, &reference })
    {
        engine->dofilter (rate, false, CDSP::detectorPosition, CDSP::detectorCutoffHz);
        engine->dofilter (rate, false, CDSP::outputPosition, 10.0);
    }

    long long sample = 0;
    const auto play = [&] (double seconds, const std::function<double (long long)>& signal)
    {
        std::vector<double> stagedL (blockSize), stagedR (blockSize), level (blockSize), drive (blockSize);
        const auto blocks = static_cast<long long> (seconds * rate) / blockSize;
        for (long long block = 0; block < blocks; ++block)
        {
            for (int i = 0; i < blockSize; ++i, ++sample)
            {
                stagedL[(size_t) i] = signal (sample);
                stagedR[(size_t) i] = signal (sample + 3);
                level[(size_t) i] = std::fmod (static_cast<double> (sample) * 0.00037, 1.0);
                drive[(size_t) i] =
                    (sample / 700) % 2 == 0 ? 0.3 : std::fmod (static_cast<double> (sample) * 1e-4, 1.0);
            }
            auto referenceL = stagedL, referenceR = stagedR;
            staged.processBlock (stagedL.data(), stagedR.data(), blockSize, rate, level.data(), drive.data(), 4, false);
            for (size_t i = 0; i < (size_t) blockSize; ++i)
                reference.DoProcess (referenceL[i], referenceR[i], &referenceL[i], &referenceR[i], rate, level[i],
                                     drive[i], 4, false);
            for (size_t i = 0; i < (size_t) blockSize; ++i)
                ASSERT_TRUE (sameBits (stagedL[i], referenceL[i]) && sameBits (stagedR[i], referenceR[i]))
                    << "sample " << sample - blockSize + (long long) i;
            ASSERT_EQ (staged.meterValue, reference.meterValue);
        }
    };
    const auto sound = [] (long long i) { return 0.8 * std::sin (twoPi * 41.2 * static_cast<double> (i) / rate); };
    const auto silence = [] (long long i)
    {
        if (i % 5003 == 0)
            return std::numeric_limits<double>::quiet_NaN();
        return i % 7001 == 0 ? -std::numeric_limits<double>::infinity() : 0.0;
    };

    play (1.0, sound);
    play (400.0, silence);
    const double restingLowPass[] = { reference.lpStage1, reference.lpStage2 };
    play (1.0, silence);

    // The reference came to rest, so the block path played the last stretch at rest.
    EXPECT_LT (reference.envelope, 1e-5);
    EXPECT_EQ (reference.limPeak, 0.0);
    EXPECT_EQ (reference.limSmoothed, 0.0);
    for (const int e : { 0, 2, 4, 6 })
        EXPECT_TRUE (reference.x1[e] == 0.0 && reference.x2[e] == 0.0 && reference.y1[e] == 0.0
                     && reference.y2[e] == 0.0)
            << "filter " << e;
    EXPECT_EQ (reference.lpStage1, restingLowPass[0]);
    EXPECT_EQ (reference.lpStage2, restingLowPass[1]);

    play (1.0, sound);
}
