#pragma once

#include <cstddef>
#include <cstdint>

// The framework's VST3 wrapper trusts the bytes a host hands it as state: it follows the 'VstW'
// header's length, the bank's chunk size, a whole preset file's chunk list and the length of its own
// trailing private data (the bypass, as a ValueTree) without comparing them with the data it holds,
// and so reads far outside the buffer when one of them is damaged. Every state is therefore walked
// here first, the same way the framework will walk it but with bounds, down to the processor's own
// blob, which our saved-state reader must accept. Only a state that passes is handed on.
namespace morvane::vst3
{
// Far above anything the plug-in writes (about 400 bytes), and enough for a whole preset file.
inline constexpr std::size_t maxStateBytes = 1024 * 1024;

enum class StateBytes
{
    empty,    // nothing to load: the values stay as they are
    loadable, // every part the framework reads is in bounds and the processor's blob reads
    damaged   // anything else: the framework must not see it
};

StateBytes checkState (const std::uint8_t* data, std::size_t size);
} // namespace morvane::vst3
