#pragma once

#include <cstdint>

namespace BlockLimits
{
// The framework allocates its audio buffers for the largest block a host announces; this bounds
// them to what any host asks for (a second of audio at 384 kHz and more), in every format.
inline constexpr std::int64_t largestBlockLength = 1 << 20;
} // namespace BlockLimits
