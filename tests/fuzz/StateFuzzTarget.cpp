// Arbitrary bytes as a saved state: loading must never crash or leave a parameter outside [0, 1]
// (or non-finite), and whatever the processor then saves must load back to the same values.
#include "PluginProcessor.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
std::vector<float> values (MorvaneAudioProcessor& processor)
{
    std::vector<float> v;
    for (auto* parameter : processor.getParameters())
        v.push_back (parameter->getValue());
    return v;
}

void require (bool condition)
{
    if (! condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static juce::ScopedJuceInitialiser_GUI framework;
    // One long-lived instance, as in a host session: earlier loads shape the state later ones see.
    static MorvaneAudioProcessor live;
    static MorvaneAudioProcessor reloaded;

    live.setStateInformation (data, (int) std::min<size_t> (size, (size_t) std::numeric_limits<int>::max()));
    for (float value : values (live))
        require (std::isfinite (value) && value >= 0.0f && value <= 1.0f);

    juce::MemoryBlock saved;
    live.getStateInformation (saved);
    reloaded.setStateInformation (saved.getData(), (int) saved.getSize());
    require (values (reloaded) == values (live));
    return 0;
}
