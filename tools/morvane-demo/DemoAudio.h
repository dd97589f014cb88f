#pragma once

#include "AudioFile.h"

namespace morvane::demo
{
using tools::Recording;

// Throws std::runtime_error when the file is not audio the framework can read.
Recording readWav (const juce::File& file);
} // namespace morvane::demo
