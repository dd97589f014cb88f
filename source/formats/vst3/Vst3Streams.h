#pragma once

// A host's state stream read whole, within bounds, and a stream of our own to hand the framework
// once the bytes have been checked: the framework then reads memory we hold, of the size we say,
// whatever the host's stream does on a second pass.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wconversion", "-Wnon-virtual-dtor")
#include <pluginterfaces/base/ibstream.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include "Vst3Objects.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace morvane::vst3
{
// The stream's bytes from its start (where the framework would seek), or nothing when the stream
// cannot seek there, reports more bytes than it was asked for, or holds more than `limit` bytes.
std::optional<std::vector<std::uint8_t>> readWholeStream (Steinberg::IBStream& stream, std::size_t limit);

class ReadOnlyStream final : public RefCounted<Steinberg::IBStream, Steinberg::ISizeableStream>
{
public:
    explicit ReadOnlyStream (const std::vector<std::uint8_t>& source) : bytes (source) {}

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID asked, void** result) override;
    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes,
                                        Steinberg::int32* numBytesRead) override;
    Steinberg::tresult PLUGIN_API write (void*, Steinberg::int32, Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override;
    Steinberg::tresult PLUGIN_API getStreamSize (Steinberg::int64& size) override;
    Steinberg::tresult PLUGIN_API setStreamSize (Steinberg::int64) override { return Steinberg::kResultFalse; }

private:
    const std::vector<std::uint8_t>& bytes;
    std::size_t position = 0;
};
} // namespace morvane::vst3
