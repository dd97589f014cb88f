#pragma once

// The atom sequences the LV2 entry exchanges with a host, checked byte for byte. A host's buffers
// may sit anywhere (jalv's are 4 bytes off 8-byte alignment) and any size in them may lie, so
// nothing here reads a host's bytes through a pointer to an atom type or past a size it has not
// checked against the bytes that hold it. Everything runs on the audio thread: fixed buffers, loops
// bounded by the buffer they walk, no exceptions.
#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace Lv2Atoms
{
// The atom types the checks tell apart.
struct Types
{
    explicit Types (const LV2_URID_Map& map);

    LV2_URID sequence, chunk, object, blank, midiEvent, urid, atomInt, atomBool, atomFloat, atomLong, atomDouble;
};

constexpr uint64_t padded (uint64_t size) noexcept
{
    return (size + 7) & ~uint64_t { 7 };
}

template <typename T>
T readAt (const uint8_t* bytes) noexcept
{
    T value;
    std::memcpy (&value, bytes, sizeof (value));
    return value;
}

// Calls visit (header, body bytes) for each event of the sequence that lies whole inside its first
// `readable` bytes (atom header included), in order; it stops at the first event that does not.
// The walk is bounded by `readable`: every event moves it on by at least its 16-byte header.
template <typename Visit>
void forEachWholeEvent (const uint8_t* sequence, uint64_t readable, Visit&& visit)
{
    if (readable < sizeof (LV2_Atom_Sequence))
        return;
    const uint64_t end = std::min<uint64_t> (readable, sizeof (LV2_Atom) + readAt<LV2_Atom> (sequence).size);
    for (uint64_t offset = sizeof (LV2_Atom_Sequence); offset + sizeof (LV2_Atom_Event) <= end;)
    {
        const auto header = readAt<LV2_Atom_Event> (sequence + offset);
        const uint64_t length = sizeof (LV2_Atom_Event) + uint64_t { header.body.size };
        if (length > end - offset)
            return;
        visit (header, sequence + offset + sizeof (LV2_Atom_Event));
        offset += padded (length);
    }
}

// An object whose every property lies inside it and whose scalar values have their type's size,
// which is what the framework and our patch:Get reader assume when they walk it.
bool isWellFormedObject (const uint8_t* body, uint32_t size, const Types& types) noexcept;

// A well-formed object's property with the key (its header, then its value's body), or nullptr.
const uint8_t* findProperty (const uint8_t* body, uint32_t size, LV2_URID key) noexcept;

// Whether a property's value is a number that is not finite (a float or double not-a-number or
// infinite); every other value is taken as finite.
bool isNonFiniteNumber (const uint8_t* property, const Types& types) noexcept;

// A complete MIDI channel message (note, pressure, controller, program, pitch bend), the only MIDI
// the processor can act on.
bool isChannelMessage (const uint8_t* bytes, uint32_t size) noexcept;

// An 8-byte aligned sequence of fixed capacity that grows only by whole events.
class SequenceBuffer
{
public:
    SequenceBuffer (size_t capacityBytes, LV2_URID sequenceType);

    void clear() noexcept;
    // Appends the event if all of it fits; otherwise leaves the sequence as it was.
    bool append (const LV2_Atom_Event& header, const uint8_t* body) noexcept;

    // The whole buffer with its atom header claiming all of it as room, as a host hands an output.
    void offerAsOutput (LV2_URID chunkType) noexcept;
    // Bytes written, atom header included (or the room while offered as an output).
    uint64_t length() const noexcept;
    size_t capacity() const noexcept { return words.size() * sizeof (uint64_t); }

    uint8_t* data() noexcept { return reinterpret_cast<uint8_t*> (words.data()); }
    const uint8_t* data() const noexcept { return reinterpret_cast<const uint8_t*> (words.data()); }

private:
    void setBodySize (uint32_t size) noexcept;

    std::vector<uint64_t> words;
    LV2_URID type;
    uint32_t used = sizeof (LV2_Atom_Sequence_Body);
};

// Writes the events of type keptType from each source, in order, into a host's output buffer (any
// alignment) with `room` bytes, as far as whole events fit, leaving out objects of droppedObjectType
// (0 drops none). Below the 16 bytes of an empty sequence it writes nothing.
void writeWholeEvents (uint8_t* output, uint32_t room, LV2_URID sequenceType, LV2_URID keptType,
                       LV2_URID droppedObjectType, std::initializer_list<const SequenceBuffer*> sources) noexcept;
} // namespace Lv2Atoms
