#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The settings a host stores with its project: the five parameter values as attributes of one
// small XML element in the framework's binary envelope. Plain functions from values to bytes and
// back; the processor applies what they read to its parameters.
namespace SavedState
{
struct Values
{
    bool enabled;
    float level, drive, hpf, key;
};

// The blob for these values, replacing what `destination` held.
void write (const Values& values, juce::MemoryBlock& destination);

// What a blob says of each parameter: its attribute's number, or nothing when the attribute is
// absent. A text that is no number reads as 0. Not-a-number reads as nothing for the four
// continuous parameters (it would slip past their clamp) but stays for Enable, which it turns on
// like any number other than 0.
struct Reading
{
    std::optional<double> enable, level, drive, hpf, key;
};

// Nothing when the blob cannot be read: 8 bytes or fewer, a wrong magic, no text, text the XML
// reader must not see (StateText), or a root element other than the settings' (compared without
// regard to case).
std::optional<Reading> read (const void* data, int sizeInBytes);
} // namespace SavedState
