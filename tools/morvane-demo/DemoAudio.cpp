/*
 * Reads a recording with the shared tools reader and turns a failed read into a runtime_error
 * naming the file's full path.
 */
#include "DemoAudio.h"

namespace morvane::demo
{
Recording readWav (const juce::File& file)
{
    auto recording = tools::readAudioFile (file);
    if (! recording.has_value())
        throw std::runtime_error ("cannot read " + file.getFullPathName().toStdString());
    return std::move (*recording);
}
} // namespace morvane::demo
