#include "DemoAudio.h"

namespace morvane::demo
{
Recording readWav (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        throw std::runtime_error ("cannot read " + file.getFullPathName().toStdString());
    Recording recording { juce::AudioBuffer<float> ((int) reader->numChannels, (int) reader->lengthInSamples),
                          reader->sampleRate };
    reader->read (&recording.audio, 0, recording.audio.getNumSamples(), 0, true, true);
    return recording;
}
} // namespace morvane::demo
