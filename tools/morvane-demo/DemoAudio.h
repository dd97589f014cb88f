#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace morvane::demo
{
struct Recording
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
};

// Throws std::runtime_error when the file is not audio the framework can read.
Recording readWav (const juce::File& file);
} // namespace morvane::demo
