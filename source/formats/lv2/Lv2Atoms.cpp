/*
 * Reads and writes LV2 atom data held as raw bytes. Types maps the URIs the code compares against.
 * isWellFormedObject checks that every property of an object body lies inside it and that each
 * known scalar has its exact size; findProperty and isNonFiniteNumber then read without bounds
 * checks, so they expect a body it has already accepted. SequenceBuffer keeps a growing atom
 * sequence in 64-bit words, and writeWholeEvents merges chosen events from several buffers into a
 * host's output port.
 */
#include "Lv2Atoms.h"

#include <lv2/midi/midi.h>

#include <algorithm>
#include <cmath>

namespace Lv2Atoms
{
namespace
{
LV2_URID mapped (const LV2_URID_Map& map, const char* uri)
{
    return map.map (map.handle, uri);
}

// Scalars are read as their type without a size check by the framework's parser and ours.
uint32_t scalarSize (LV2_URID type, const Types& types) noexcept
{
    if (type == types.atomInt || type == types.atomBool || type == types.atomFloat || type == types.urid)
        return 4;
    if (type == types.atomLong || type == types.atomDouble)
        return 8;
    // Any other type gets 0, which isWellFormedObject reads as "no fixed size", so strings, chunks
    // and nested objects pass at any length that fits.
    return 0;
}

// A property's key, context and value header.
constexpr uint32_t propertyHeaderSize = sizeof (LV2_Atom_Property_Body);
} // namespace

Types::Types (const LV2_URID_Map& map)
    : sequence (mapped (map, LV2_ATOM__Sequence)), chunk (mapped (map, LV2_ATOM__Chunk)),
      object (mapped (map, LV2_ATOM__Object)), blank (mapped (map, LV2_ATOM__Blank)),
      midiEvent (mapped (map, LV2_MIDI__MidiEvent)), urid (mapped (map, LV2_ATOM__URID)),
      atomInt (mapped (map, LV2_ATOM__Int)), atomBool (mapped (map, LV2_ATOM__Bool)),
      atomFloat (mapped (map, LV2_ATOM__Float)), atomLong (mapped (map, LV2_ATOM__Long)),
      atomDouble (mapped (map, LV2_ATOM__Double))
{
}

bool isWellFormedObject (const uint8_t* body, uint32_t size, const Types& types) noexcept
{
    // The body opens with the object's id and otype; properties follow them.
    if (size < sizeof (LV2_Atom_Object_Body))
        return false;
    // Each property is at least its 16-byte header, so the walk ends within size / 16 steps.
    for (uint64_t offset = sizeof (LV2_Atom_Object_Body); offset < size;)
    {
        if (size - offset < propertyHeaderSize)
            return false;
        const auto property = readAt<LV2_Atom_Property_Body> (body + offset);
        // Summed in 64 bits so that a value size near 2^32 cannot wrap around and pass the bound
        // below.
        const uint64_t length = propertyHeaderSize + uint64_t { property.value.size };
        if (length > size - offset)
            return false;
        const uint32_t scalar = scalarSize (property.value.type, types);
        // An Int property whose value size is 8 is rejected here; a Float of size 4 passes.
        if (scalar != 0 && property.value.size != scalar)
            return false;
        offset += padded (length);
    }
    return true;
}

const uint8_t* findProperty (const uint8_t* body, uint32_t size, LV2_URID key) noexcept
{
    for (uint64_t offset = sizeof (LV2_Atom_Object_Body); offset < size;)
    {
        const auto property = readAt<LV2_Atom_Property_Body> (body + offset);
        if (property.key == key)
            return body + offset;
        offset += padded (propertyHeaderSize + uint64_t { property.value.size });
    }
    return nullptr;
}

bool isNonFiniteNumber (const uint8_t* property, const Types& types) noexcept
{
    const auto value = readAt<LV2_Atom_Property_Body> (property).value;
    // The number sits right after the property's key, context and value header.
    const auto* number = property + propertyHeaderSize;
    if (value.type == types.atomFloat)
        return ! std::isfinite (readAt<float> (number));
    if (value.type == types.atomDouble)
        return ! std::isfinite (readAt<double> (number));
    return false;
}

bool isChannelMessage (const uint8_t* bytes, uint32_t size) noexcept
{
    // Channel messages are 2 or 3 bytes; an empty message is rejected before bytes[0] is read.
    if (size == 0 || size > 3)
        return false;
    const uint8_t status = bytes[0];
    // Below 0x80 is a data byte, and 0xf0 and above are system messages.
    if (status < 0x80 || status >= 0xf0)
        return false;
    const auto kind = static_cast<uint8_t> (status & 0xf0);
    // For example, status 0xC5 gives kind 0xC0, a program change, so exactly 2 bytes; 0x90 (note
    // on) needs 3.
    const uint32_t expected = kind == LV2_MIDI_MSG_PGM_CHANGE || kind == LV2_MIDI_MSG_CHANNEL_PRESSURE ? 2u : 3u;
    if (size != expected)
        return false;
    // Every data byte must have its top bit clear.
    return std::all_of (bytes + 1, bytes + size, [] (uint8_t data) { return data < 0x80; });
}

// The capacity is rounded down to whole words, with room for at least an empty sequence; 100 bytes
// gives 12 words, 96 bytes.
SequenceBuffer::SequenceBuffer (size_t capacityBytes, LV2_URID sequenceType)
    : words (std::max (capacityBytes, sizeof (LV2_Atom_Sequence)) / sizeof (uint64_t)), type (sequenceType)
{
    clear();
}

void SequenceBuffer::clear() noexcept
{
    // An empty sequence's body is just its unit and pad fields.
    used = sizeof (LV2_Atom_Sequence_Body);
    const LV2_Atom_Sequence empty { { used, type }, { 0, 0 } };
    std::memcpy (data(), &empty, sizeof (empty));
}

void SequenceBuffer::setBodySize (uint32_t size) noexcept
{
    const LV2_Atom header { size, type };
    std::memcpy (data(), &header, sizeof (header));
}

bool SequenceBuffer::append (const LV2_Atom_Event& header, const uint8_t* body) noexcept
{
    const uint64_t length = sizeof (LV2_Atom_Event) + uint64_t { header.body.size };
    // Events start after the 8-byte atom header and the body used so far.
    const uint64_t start = sizeof (LV2_Atom) + uint64_t { used };
    // When the padded event does not fit, nothing is written and false is returned; a 3-byte MIDI
    // event takes 16 + 3 = 19 bytes, padded to 24.
    if (padded (length) > capacity() - start)
        return false;
    std::memcpy (data() + start, &header, sizeof (header));
    std::memcpy (data() + start + sizeof (header), body, header.body.size);
    used += static_cast<uint32_t> (padded (length));
    // Keeps the header's size in step, so length() covers every appended event.
    setBodySize (used);
    return true;
}

void SequenceBuffer::offerAsOutput (LV2_URID chunkType) noexcept
{
    // The header now offers the whole store as an empty chunk for the host to fill; clear()
    // restores a sequence header.
    const LV2_Atom room { static_cast<uint32_t> (capacity() - sizeof (LV2_Atom)), chunkType };
    std::memcpy (data(), &room, sizeof (room));
}

uint64_t SequenceBuffer::length() const noexcept
{
    return sizeof (LV2_Atom) + uint64_t { readAt<LV2_Atom> (data()).size };
}

void writeWholeEvents (uint8_t* output, uint32_t room, LV2_URID sequenceType, LV2_URID keptType,
                       LV2_URID droppedObjectType, std::initializer_list<const SequenceBuffer*> sources) noexcept
{
    // Without room for an empty sequence header, the port is left untouched.
    if (output == nullptr || room < sizeof (LV2_Atom_Sequence))
        return;

    uint64_t written = sizeof (LV2_Atom_Sequence);
    for (const auto* source : sources)
        forEachWholeEvent (source->data(), source->length(),
                           [&] (const LV2_Atom_Event& header, const uint8_t* body)
                           {
                               const uint64_t length = sizeof (LV2_Atom_Event) + uint64_t { header.body.size };
                               // An event of another type or one too big for what is left is
                               // skipped, yet later smaller events may still be copied, in source
                               // order.
                               if (header.body.type != keptType || padded (length) > room - written)
                                   return;
                               // Every source holds whole, checked objects: the body starts with its type.
                               if (droppedObjectType != 0 && header.body.size >= sizeof (LV2_Atom_Object_Body)
                                   && readAt<LV2_Atom_Object_Body> (body).otype == droppedObjectType)
                                   return;
                               std::memcpy (output + written, &header, sizeof (header));
                               std::memcpy (output + written + sizeof (header), body, header.body.size);
                               written += padded (length);
                           });

    // The header goes last, once the total is known: two 24-byte events give written = 16 + 48 =
    // 64 and a body size of 56.
    const LV2_Atom_Sequence head { { static_cast<uint32_t> (written - sizeof (LV2_Atom)), sequenceType }, { 0, 0 } };
    std::memcpy (output, &head, sizeof (head));
}
} // namespace Lv2Atoms
