#pragma once

#include <juce_graphics/juce_graphics.h>

namespace morvane::demo
{
// A picture of what the plug-in did to a render: the 20–200 Hz spectrum of input and output with
// the key's fundamental marked, and under it the low-band envelope the plug-in follows and the
// level of the sub it added, over time. keyNote is the MIDI note that chose the key.
juce::Image plotRender (const juce::File& input, const juce::File& output, int keyNote);

// Throws std::runtime_error when the PNG cannot be written.
void writePng (const juce::Image& image, const juce::File& file);
} // namespace morvane::demo
