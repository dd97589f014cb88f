/*
 * Reads a host's stream into memory under a size cap, then serves those bytes back through a
 * stream that refuses writes and never reads past its end. ReadOnlyStream keeps a reference to the
 * vector it is built from, not a copy, so that vector must outlive every use of the stream,
 * including any reference the framework still holds.
 */
#include <juce_core/juce_core.h>

#include "Vst3Streams.h"

#include <algorithm>
#include <cstring>

namespace morvane::vst3
{
using namespace Steinberg;

std::optional<std::vector<std::uint8_t>> readWholeStream (IBStream& stream, std::size_t limit)
{
    // A stream that cannot seek to its start is refused rather than read from its current
    // position.
    if (stream.seek (0, IBStream::kIBSeekSet, nullptr) != kResultOk)
        return std::nullopt;

    std::vector<std::uint8_t> bytes;
    std::uint8_t piece[4096];
    // One byte past the limit tells a state that is too long from one that fits exactly.
    while (bytes.size() <= limit)
    {
        int32 got = 0;
        // An error or an empty read ends the loop. If bytes were already read, they are kept and
        // returned.
        if (stream.read (piece, (int32) sizeof (piece), &got) != kResultOk || got <= 0)
            break;
        if ((std::size_t) got > sizeof (piece))
            return std::nullopt;
        bytes.insert (bytes.end(), piece, piece + got);
    }
    if (bytes.size() > limit)
        return std::nullopt;
    return bytes;
}

tresult PLUGIN_API ReadOnlyStream::queryInterface (const TUID asked, void** result)
{
    // FUnknown is reached through the IBStream base, because both bases derive from it and the
    // bare pointer would be ambiguous.
    if (answer<FUnknown> (asked, static_cast<IBStream*> (this), result) || answer<IBStream> (asked, this, result)
        || answer<ISizeableStream> (asked, this, result))
        return kResultOk;
    *result = nullptr;
    return kNoInterface;
}

tresult PLUGIN_API ReadOnlyStream::read (void* buffer, int32 numBytes, int32* numBytesRead)
{
    if (buffer == nullptr || numBytes < 0)
        return kInvalidArgument;
    // Seek keeps `position` within [0, size], so the subtraction cannot wrap. For example, with 10
    // bytes, position 8 and a request for 4, only 2 are copied.
    const auto count = std::min ((std::size_t) numBytes, bytes.size() - position);
    if (count > 0)
        std::memcpy (buffer, bytes.data() + position, count);
    position += count;
    if (numBytesRead != nullptr)
        *numBytesRead = (int32) count;
    return kResultOk;
}

// Writing always fails and reports zero bytes written.
tresult PLUGIN_API ReadOnlyStream::write (void*, int32, int32* numBytesWritten)
{
    if (numBytesWritten != nullptr)
        *numBytesWritten = 0;
    return kResultFalse;
}

tresult PLUGIN_API ReadOnlyStream::seek (int64 pos, int32 mode, int64* result)
{
    int64 base = 0;
    if (mode == kIBSeekCur)
        base = (int64) position;
    else if (mode == kIBSeekEnd)
        base = (int64) bytes.size();
    else if (mode != kIBSeekSet)
        return kInvalidArgument;
    // The target must land in [0, size], and the end itself is allowed. For example, with 100
    // bytes and kIBSeekCur at 30, pos may run from -30 to 70.
    if (pos < -base || pos > (int64) bytes.size() - base)
        return kInvalidArgument;
    position = (std::size_t) (base + pos);
    if (result != nullptr)
        *result = (int64) position;
    return kResultOk;
}

tresult PLUGIN_API ReadOnlyStream::tell (int64* pos)
{
    if (pos == nullptr)
        return kInvalidArgument;
    *pos = (int64) position;
    return kResultOk;
}

tresult PLUGIN_API ReadOnlyStream::getStreamSize (int64& size)
{
    size = (int64) bytes.size();
    return kResultOk;
}
} // namespace morvane::vst3
