#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>

// Audio files for the tools and the tests, which hand audio to the plug-in's hosts and read back
// what they rendered.
namespace morvane::tools
{
struct Recording
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
};

// The whole of an audio file the framework can read (WAV, AIFF, ...); nothing when the file is no
// such audio or too long for one buffer.
std::optional<Recording> readAudioFile (const juce::File& file);

// Replaces `file` with a WAV file of `bitsPerSample` (32 writes floats); false when it cannot.
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
               int bitsPerSample = 32);
} // namespace morvane::tools
