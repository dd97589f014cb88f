// Arbitrary bytes as one block of what an LV2 host hands the plug-in: its atom input (every size in
// it may lie), the alignment of its buffers, the room of its notify buffer and its control ports.
// Only the sequence's own header is taken at its word, as no plug-in could check it: the input
// buffer holds the header and as many bytes as it claims, up to the 64 KiB the plug-in reads (zeros
// past the fuzzer's bytes).
// The plug-in must not read or write past a buffer (the sanitizers' part), must not hang, and must
// leave either a sequence of whole messages inside the room or, below the room of an empty
// sequence, the notify buffer as it was; its audio stays finite.
//
// Input: byte 0 bits 0-2 misalignment of both atom buffers, bit 3 the control port values
// follow; byte 1 the room (values below 64 as they are, above in steps of 128 bytes); byte 2 the
// block's length; then 4 bytes of port value per parameter when asked for; the rest is the input sequence,
// header included. URIDs are fixed (see Lv2RawHost.h): 1 atom:Sequence, 2 atom:Object, ...
#include "Lv2RawHost.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace morvane::test::lv2raw;

namespace
{
void require (bool condition)
{
    if (! condition)
        std::abort();
}

uint32_t roomFor (uint8_t code)
{
    constexpr uint8_t stepFrom = 64;
    constexpr uint32_t step = 128;
    return code < stepFrom ? code : (uint32_t) (code - stepFrom + 1) * step;
}

template <typename T>
T readAt (const uint8_t* bytes)
{
    T value;
    std::memcpy (&value, bytes, sizeof (value));
    return value;
}

void requireWholeMessages (const std::vector<uint8_t>& notify, uint32_t room)
{
    const auto header = readAt<LV2_Atom> (notify.data());
    if (room < sizeof (LV2_Atom_Sequence))
    {
        require (header.size == room && header.type == chunkType);
        for (size_t i = sizeof (LV2_Atom); i < notify.size(); ++i)
            require (notify[i] == 0xee);
        return;
    }
    require (header.type == sequenceType && sizeof (LV2_Atom) + uint64_t { header.size } <= room);
    const uint64_t end = sizeof (LV2_Atom) + uint64_t { header.size };
    for (uint64_t offset = sizeof (LV2_Atom_Sequence); offset < end;)
    {
        require (end - offset >= sizeof (LV2_Atom_Event));
        const auto event = readAt<LV2_Atom_Event> (notify.data() + offset);
        const uint64_t length = sizeof (LV2_Atom_Event) + uint64_t { event.body.size };
        require (length <= end - offset && event.body.type == objectType);
        offset += (length + 7) & ~uint64_t { 7 };
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // One long-lived instance, as in a host session: bytes an earlier block left stay in its buffers.
    // Never destroyed, like a host that exits with its plug-ins loaded: the framework's statics in
    // the bundle go before the process's.
    static RawHost& host = *new RawHost (MORVANE_LV2_BINARY);
    static const bool instantiated = host.instantiate();
    require (instantiated);

    constexpr size_t settings = 3;
    constexpr uint64_t readLimit = 64 * 1024;
    constexpr size_t portBytes = sizeof (float) * numParameters;
    if (size < settings)
        return 0;
    const size_t misalignment = data[0] & 7u;
    const bool setsPorts = (data[0] & 8u) != 0;
    const uint32_t room = roomFor (data[1]);
    const uint32_t numSamples = data[2];
    data += settings;
    size -= settings;
    if (setsPorts)
    {
        if (size < portBytes)
            return 0;
        std::memcpy (host.parameterPorts.data(), data, portBytes);
        data += portBytes;
        size -= portBytes;
    }

    // A connected atom buffer holds at least its header (zeros past the fuzzer's bytes).
    std::vector<uint8_t> sequence (data, data + size);
    if (! sequence.empty())
    {
        sequence.resize (std::max (sequence.size(), sizeof (LV2_Atom)));
        const uint64_t claimed = sizeof (LV2_Atom) + readAt<LV2_Atom> (sequence.data()).size;
        sequence.resize (std::max<size_t> (sequence.size(), std::min (claimed, readLimit)));
    }
    const auto notify = host.run (sequence, misalignment, room, numSamples);
    requireWholeMessages (notify, room);
    for (size_t channel = 0; channel < 2; ++channel)
        for (uint32_t i = 0; i < std::min<uint32_t> (numSamples, RawHost::maxBlock); ++i)
            require (std::isfinite (host.output (channel)[i]));
    return 0;
}
