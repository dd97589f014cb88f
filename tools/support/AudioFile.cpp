/*
 * Reads an audio file that the framework's basic formats can decode into one float buffer with its
 * sample rate, and writes a buffer out as a WAV file in place of whatever the file held. Reading
 * lets a format manager pick the reader. Writing makes a file stream and hands it to a WAV writer,
 * which then owns it.
 */
#include "AudioFile.h"

#include <limits>
#include <memory>

namespace morvane::tools
{
std::optional<Recording> readAudioFile (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    // A buffer's length is an int, so a file longer than 2147483647 samples cannot be held and
    // gives nothing.
    if (reader == nullptr || reader->lengthInSamples > std::numeric_limits<int>::max())
        return std::nullopt;

    Recording recording { juce::AudioBuffer<float> ((int) reader->numChannels, (int) reader->lengthInSamples),
                          reader->sampleRate };
    reader->read (&recording.audio, 0, recording.audio.getNumSamples(), 0, true, true);
    return recording;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample)
{
    file.deleteFile(); // a file stream appends to what is there
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return false;

    juce::WavAudioFormat wav;
    const std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned) audio.getNumChannels(), bitsPerSample, {}, 0));
    // If the writer could not be made, the stream is still ours, and the unique_ptr deletes it on
    // return.
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}
} // namespace morvane::tools
