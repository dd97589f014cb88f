#pragma once

#include <juce_core/juce_core.h>

#include <set>

namespace morvane::validate
{
// What the validator did and what went wrong. Each thread that processes audio keeps its own
// tally; they are merged once the thread has ended.
struct Tally
{
    int instances = 0;
    juce::int64 blocks = 0;
    juce::int64 samples = 0;
    std::set<int> rates;
    std::set<int> sizes;
    int faultsInjected = 0;
    int failures = 0;

    // Counts a failure and prints it; after the first few only the count goes on.
    void fail (const juce::String& context, const juce::String& what);
    bool expect (bool condition, const juce::String& context, const juce::String& what);
    void countBlock (double sampleRate, int numSamples);
    void merge (const Tally& other);
    juce::String summary() const;
};
} // namespace morvane::validate
