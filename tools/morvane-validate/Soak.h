#pragma once

#include "Rig.h"

namespace morvane::validate
{
// How hard to push: the test suite's short run and ./run validate's long one.
struct Effort
{
    int rounds;
    double secondsPerRound;
    int determinismEvery; // every n-th round is run a second time on new instances
    int instancePairs;    // pairs created and destroyed back to back
    int editorCycles;
    int editorOpenMs;
};

Effort shortEffort();
Effort longEffort();

// Rounds over every rate and block size with automation, MIDI, bypass, faults, state restores,
// re-preparation and layout switches; replays for determinism; recovery after NaN and infinity.
void runSoak (Rig& rig, juce::uint64 seed, const Effort& effort, Tally& tally);
} // namespace morvane::validate
