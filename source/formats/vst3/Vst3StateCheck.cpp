#include "Vst3StateCheck.h"

#include "SavedState.h"

#include <cstring>
#include <string_view>

namespace morvane::vst3
{
namespace
{
using Bytes = const std::uint8_t*;

constexpr std::string_view privateDataTag = "JUCEPrivateData";
constexpr std::size_t int64Bytes = 8;
// The VST2 bank the framework lays before the processor's blob: its chunk's size is the last field.
constexpr std::size_t bankChunkSizeOffset = 156;
constexpr std::size_t bankHeaderBytes = 160;
// A whole VST3 preset file: the chunk list's offset sits after the class ID; each entry is an ID and
// two 64-bit numbers.
constexpr std::size_t presetFileHeaderBytes = 48;
constexpr std::size_t presetListOffsetField = 40;
constexpr std::size_t presetEntryBytes = 20;
// The framework writes one property (the bypass) and no children.
constexpr std::int64_t maxPrivateProperties = 64;

std::uint32_t bigEndian32 (Bytes p)
{
    return (std::uint32_t) p[0] << 24 | (std::uint32_t) p[1] << 16 | (std::uint32_t) p[2] << 8 | (std::uint32_t) p[3];
}

std::uint32_t littleEndian32 (Bytes p)
{
    return (std::uint32_t) p[3] << 24 | (std::uint32_t) p[2] << 16 | (std::uint32_t) p[1] << 8 | (std::uint32_t) p[0];
}

std::uint64_t littleEndian64 (Bytes p)
{
    return (std::uint64_t) littleEndian32 (p + 4) << 32 | littleEndian32 (p);
}

bool startsWith (Bytes data, std::size_t size, const char (&tag)[5])
{
    return size >= 4 && std::memcmp (data, tag, 4) == 0;
}

// The framework compares the last bytes with its tag by making a string of them, decoding UTF-8 up
// to the end pointer; a lead byte near the end makes that decoder read the bytes after it, whether
// or not they are still in the buffer. True when the decoding stays inside.
bool tailDecodesInside (Bytes data, std::size_t size)
{
    for (std::size_t i = size - privateDataTag.size(); i < size && data[i] != 0; ++i)
    {
        const auto lead = data[i];
        if ((lead & 0xc0u) != 0xc0u)
            continue;
        int continuations = 0;
        for (unsigned bit = 0x20u; (lead & bit) != 0 && bit > 0x4u; bit >>= 1)
            ++continuations;
        for (int k = 0; k <= continuations; ++k)
        {
            if (i + 1 >= size)
                return false;
            if ((data[i + 1] & 0xc0u) != 0x80u)
                break;
            ++i;
        }
    }
    return true;
}

// The framework's private data, read the way its ValueTree reader reads it, in the one shape the
// framework writes: a named tree of scalar properties and no children. Its reader would otherwise
// allocate whatever a count asks for, or loop over children that consume no bytes.
class PrivateDataReader
{
public:
    PrivateDataReader (Bytes start, std::size_t length) : data (start), size (length) {}

    bool isWellFormed()
    {
        std::int64_t properties = 0, children = 0;
        if (! text() || ! compressedInt (properties) || properties < 0 || properties > maxPrivateProperties)
            return false;
        for (std::int64_t i = 0; i < properties; ++i)
        {
            const auto nameStart = position;
            if (! text() || position - nameStart < 2 || ! value())
                return false;
        }
        return compressedInt (children) && children == 0 && position == size;
    }

private:
    enum Marker : std::uint8_t
    {
        intMarker = 1,
        trueMarker = 2,
        falseMarker = 3,
        doubleMarker = 4,
        stringMarker = 5,
        int64Marker = 6,
        voidMarker = 9
    };

    // ASCII up to a terminating zero.
    bool text()
    {
        for (; position < size; ++position)
        {
            if (data[position] == 0)
            {
                ++position;
                return true;
            }
            if (data[position] >= 0x80)
                return false;
        }
        return false;
    }

    bool compressedInt (std::int64_t& result)
    {
        if (position >= size)
            return false;
        const auto sizeByte = data[position++];
        const std::size_t numBytes = sizeByte & 0x7fu;
        if (sizeByte == 0)
        {
            result = 0;
            return true;
        }
        if (numBytes == 0 || numBytes > 4 || numBytes > size - position)
            return false;
        std::uint32_t magnitude = 0;
        for (std::size_t i = 0; i < numBytes; ++i)
            magnitude |= (std::uint32_t) data[position + i] << (8 * i);
        position += numBytes;
        result = (sizeByte & 0x80u) != 0 ? -(std::int64_t) magnitude : (std::int64_t) magnitude;
        return true;
    }

    // The reader takes a marker's own number of bytes whatever the length before it says, so the
    // two must agree.
    bool value()
    {
        std::int64_t numBytes = 0;
        if (! compressedInt (numBytes) || numBytes < 0 || (std::uint64_t) numBytes > size - position)
            return false;
        if (numBytes == 0)
            return true;
        const auto marker = data[position];
        const auto end = position + (std::size_t) numBytes;
        switch (marker)
        {
        case trueMarker:
        case falseMarker:
        case voidMarker:
            break;
        case intMarker:
            if (numBytes != 5)
                return false;
            break;
        case doubleMarker:
        case int64Marker:
            if (numBytes != 9)
                return false;
            break;
        case stringMarker:
            for (auto i = position + 1; i < end; ++i)
                if (data[i] >= 0x80)
                    return false;
            break;
        default:
            return false;
        }
        if ((marker == trueMarker || marker == falseMarker || marker == voidMarker) && numBytes != 1)
            return false;
        position = end;
        return true;
    }

    Bytes data;
    std::size_t size;
    std::size_t position = 0;
};

// What the framework hands the processor, and the private data in front of the framework's tag.
StateBytes checkProcessorState (Bytes data, std::size_t size)
{
    auto blobSize = size;
    if (size >= privateDataTag.size() + int64Bytes)
    {
        if (! tailDecodesInside (data, size))
            return StateBytes::damaged;
        if (std::memcmp (data + size - privateDataTag.size(), privateDataTag.data(), privateDataTag.size()) == 0)
        {
            const auto trailer = privateDataTag.size() + int64Bytes;
            const auto privateSize = littleEndian64 (data + size - trailer);
            // The private data follows eight bytes of zeros that end the processor's part.
            if (size < trailer + int64Bytes || privateSize > size - trailer - int64Bytes)
                return StateBytes::damaged;
            const auto privateStart = size - trailer - (std::size_t) privateSize;
            if (privateSize > 0 && ! PrivateDataReader (data + privateStart, (std::size_t) privateSize).isWellFormed())
                return StateBytes::damaged;
            blobSize = privateStart - int64Bytes;
        }
    }
    if (blobSize == 0 || ! SavedState::read (data, (int) blobSize).has_value())
        return StateBytes::damaged;
    return StateBytes::loadable;
}

// The bank the framework writes: its header, then the processor's part, as long as the chunk size
// says and the data holds. The framework reads the size as a signed number.
StateBytes checkBank (Bytes data, std::size_t size)
{
    if (size < bankHeaderBytes)
        return StateBytes::damaged;
    const auto chunkSize = (std::int32_t) bigEndian32 (data + bankChunkSizeOffset);
    if (chunkSize < 0)
        return StateBytes::damaged;
    const auto available = size - bankHeaderBytes;
    return checkProcessorState (data + bankHeaderBytes,
                                (std::size_t) chunkSize < available ? (std::size_t) chunkSize : available);
}

// 'VstW', the length of the rest of its header, the header, then the bank.
StateBytes checkVstWBlock (Bytes data, std::size_t size)
{
    if (size < 8)
        return StateBytes::damaged;
    const auto headerBytes = (std::uint64_t) bigEndian32 (data + 4) + 8;
    if (headerBytes > size)
        return StateBytes::damaged;
    return checkBank (data + headerBytes, size - (std::size_t) headerBytes);
}

// A whole preset file, as one host hands it over: every 'Comp' entry in its chunk list is loaded.
StateBytes checkPresetFile (Bytes data, std::size_t size)
{
    const auto listOffset = (std::uint64_t) littleEndian32 (data + presetListOffsetField);
    if (listOffset > size || size - listOffset < 8)
        return StateBytes::damaged;
    const auto entries = (std::int32_t) littleEndian32 (data + listOffset + 4);
    if (entries < 0 || (std::uint64_t) entries * presetEntryBytes > size - listOffset - 8)
        return StateBytes::damaged;

    bool anyComponentState = false;
    for (std::int32_t i = 0; i < entries; ++i)
    {
        const auto entry = data + listOffset + 8 + (std::uint64_t) i * presetEntryBytes;
        if (std::memcmp (entry, "Comp", 4) != 0)
            continue;
        const auto offset = littleEndian64 (entry + 4), length = littleEndian64 (entry + 12);
        if (offset > size || length > size - offset)
            return StateBytes::damaged;
        if (checkVstWBlock (data + offset, (std::size_t) length) != StateBytes::loadable)
            return StateBytes::damaged;
        anyComponentState = true;
    }
    return anyComponentState ? StateBytes::loadable : StateBytes::damaged;
}
} // namespace

StateBytes checkState (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return StateBytes::empty;
    if (data == nullptr || size > maxStateBytes)
        return StateBytes::damaged;
    if (startsWith (data, size, "VstW"))
        return checkVstWBlock (data, size);
    if (startsWith (data, size, "CcnK"))
        return checkBank (data, size);
    if (startsWith (data, size, "VST3") && size >= presetFileHeaderBytes)
        return checkPresetFile (data, size);
    return checkProcessorState (data, size);
}
} // namespace morvane::vst3
