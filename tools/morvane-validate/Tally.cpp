/*
 * Counts what the validator did and what failed, printing each failure up to a cap. fail and
 * expect raise the failure count. countBlock adds block and sample totals and records the rates
 * and sizes seen. merge adds another tally's counts and unions its sets, and summary reports each
 * set only by its size.
 */
#include "Tally.h"

#include <iostream>

namespace morvane::validate
{
namespace
{
constexpr int maxPrintedFailures = 25;
}

void Tally::fail (const juce::String& context, const juce::String& what)
{
    // The 26th failure prints the notice once; from then on, failures are only counted.
    if (++failures <= maxPrintedFailures)
        std::cout << "FAIL [" << context << "] " << what << std::endl;
    else if (failures == maxPrintedFailures + 1)
        std::cout << "(further failures are counted, not printed)" << std::endl;
}

bool Tally::expect (bool condition, const juce::String& context, const juce::String& what)
{
    if (! condition)
        fail (context, what);
    return condition;
}

void Tally::countBlock (double sampleRate, int numSamples)
{
    ++blocks;
    samples += numSamples;
    // Rates are rounded to whole hertz, so 44100.0 and 44100.4 count as one.
    rates.insert (juce::roundToInt (sampleRate));
    sizes.insert (numSamples);
}

void Tally::merge (const Tally& other)
{
    instances += other.instances;
    blocks += other.blocks;
    samples += other.samples;
    rates.insert (other.rates.begin(), other.rates.end());
    sizes.insert (other.sizes.begin(), other.sizes.end());
    faultsInjected += other.faultsInjected;
    failures += other.failures;
}

juce::String Tally::summary() const
{
    return "instances " + juce::String (instances) + ", blocks " + juce::String (blocks) + ", samples "
         + juce::String (samples) + ", rates " + juce::String ((int) rates.size()) + ", sizes "
         + juce::String ((int) sizes.size()) + ", faults injected " + juce::String (faultsInjected) + ", failures "
         + juce::String (failures);
}
} // namespace morvane::validate
