#pragma once

#include "Parameters.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

// The settings a host stores with its project: the parameters' values as attributes of one
// small XML element in the framework's binary envelope. Plain functions from values to bytes and
// back; the processor applies what they read to its parameters.
namespace SavedState
{
// Plain values in the table's order; a switch's is 0 or 1.
using Values = std::array<float, Parameters::count>;

// The blob for these values, replacing what `destination` held.
void write (const Values& values, juce::MemoryBlock& destination);

// What a blob says of each parameter: its attribute's number, or nothing when the attribute is
// absent, in the table's order. A text that is no number reads as 0. Not-a-number reads as nothing
// for a continuous parameter (it would slip past its clamp) but stays for a switch, which it turns
// on like any number other than 0.
using Reading = std::array<std::optional<double>, Parameters::count>;

// Nothing when the blob cannot be read: 8 bytes or fewer, a wrong magic, no text, text the XML
// reader must not see (StateText), or a root element other than the settings' (compared without
// regard to case).
std::optional<Reading> read (const void* data, int sizeInBytes);
} // namespace SavedState
