// What an LV2 host puts in the plug-in's buffers, byte for byte and malformed on purpose, through
// the bundle's entry point. Each family of faults a host's atoms may have is a row: the block must
// return, touch no byte outside the host's buffers (./run test --sanitize), leave only whole
// messages in the notify buffer, apply what was well-formed and nothing else, and not touch the heap.
#include "AllocationCounter.h"
#include "Lv2RawHost.h"
#include "TestSupport.h"

#include <lv2/midi/midi.h>

#include <climits>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>

using namespace morvane::test;
using namespace morvane::test::lv2raw;

namespace
{
constexpr uint32_t ampleRoom = 16 * 1024;
constexpr uint32_t blockLength = 128;
constexpr size_t jalvMisalignment = 4;

template <typename T>
void put (std::vector<uint8_t>& bytes, T value)
{
    const auto* raw = reinterpret_cast<const uint8_t*> (&value);
    bytes.insert (bytes.end(), raw, raw + sizeof (value));
}

template <typename T>
T readAt (const uint8_t* bytes)
{
    T value;
    std::memcpy (&value, bytes, sizeof (value));
    return value;
}

void padTo8 (std::vector<uint8_t>& bytes)
{
    bytes.resize ((bytes.size() + 7) & ~size_t { 7 });
}

// An atom's bytes: header and body, its size as claimed (the body's own size unless told to lie).
std::vector<uint8_t> atom (LV2_URID type, const std::vector<uint8_t>& body, std::optional<uint32_t> claimed = {})
{
    std::vector<uint8_t> bytes;
    put (bytes, claimed.value_or ((uint32_t) body.size()));
    put (bytes, type);
    bytes.insert (bytes.end(), body.begin(), body.end());
    return bytes;
}

std::vector<uint8_t> floatBody (float value)
{
    std::vector<uint8_t> bytes;
    put (bytes, value);
    return bytes;
}

std::vector<uint8_t> uridBody (LV2_URID value)
{
    std::vector<uint8_t> bytes;
    put (bytes, value);
    return bytes;
}

// An object's body: id, type, then each property (key, context, value atom), padded.
std::vector<uint8_t> objectBody (LV2_URID otype,
                                 const std::vector<std::pair<LV2_URID, std::vector<uint8_t>>>& properties)
{
    std::vector<uint8_t> bytes;
    put (bytes, uint32_t { 0 });
    put (bytes, otype);
    for (const auto& [key, value] : properties)
    {
        put (bytes, key);
        put (bytes, uint32_t { 0 });
        bytes.insert (bytes.end(), value.begin(), value.end());
        padTo8 (bytes);
    }
    return bytes;
}

LV2_URID parameterUrid (size_t parameter)
{
    return firstParameter + (LV2_URID) parameter;
}

enum Parameter : size_t
{
    enable,
    level,
    drive,
    hpf,
    key
};

std::vector<uint8_t> setMessage (Parameter parameter, float value)
{
    return atom (objectType,
                 objectBody (patchSet, { { patchProperty, atom (uridType, uridBody (parameterUrid (parameter))) },
                                         { patchValue, atom (floatType, floatBody (value)) } }));
}

std::vector<uint8_t> getAllMessage()
{
    return atom (objectType, objectBody (patchGet, {}));
}

std::vector<uint8_t> midi (std::vector<uint8_t> message)
{
    return atom (midiEventType, message);
}

// A sequence whose events are given as atoms (header included); the sequence's size is the sum
// unless told to claim another.
struct Sequence
{
    std::vector<uint8_t> body { std::vector<uint8_t> (sizeof (LV2_Atom_Sequence_Body), 0) };

    Sequence& event (const std::vector<uint8_t>& eventAtom, int64_t frames = 0)
    {
        put (body, frames);
        body.insert (body.end(), eventAtom.begin(), eventAtom.end());
        padTo8 (body);
        return *this;
    }

    std::vector<uint8_t> bytes (std::optional<uint32_t> claimed = {}) const
    {
        return atom (sequenceType, body, claimed);
    }
};

std::vector<uint8_t> noteOn (int pitch)
{
    return midi ({ LV2_MIDI_MSG_NOTE_ON, (uint8_t) pitch, 100 });
}

// The parameter values the notify buffer answers with, by parameter; whole messages only.
std::map<size_t, float> answersIn (const std::vector<uint8_t>& notify)
{
    std::map<size_t, float> answers;
    const auto header = readAt<LV2_Atom> (notify.data());
    EXPECT_EQ (header.type, sequenceType);
    EXPECT_LE (sizeof (LV2_Atom) + header.size, notify.size());
    const size_t end = sizeof (LV2_Atom) + std::min<size_t> (header.size, notify.size() - sizeof (LV2_Atom));
    for (size_t offset = sizeof (LV2_Atom_Sequence); offset < end;)
    {
        const auto event = readAt<LV2_Atom_Event> (notify.data() + offset);
        const size_t length = sizeof (LV2_Atom_Event) + event.body.size;
        if (length > end - offset)
        {
            ADD_FAILURE() << "a message cut short at byte " << offset;
            break;
        }
        EXPECT_EQ (event.body.type, objectType) << "only patch messages on the notify port";
        // patch:Set with patch:property (URID) then patch:value (Float), as the plug-in writes them.
        const auto* body = notify.data() + offset + sizeof (LV2_Atom_Event);
        if (event.body.type == objectType && readAt<uint32_t> (body + 4) == patchSet && event.body.size >= 56)
        {
            const auto property = readAt<LV2_URID> (body + 8 + 16);
            const auto value = readAt<float> (body + 8 + 24 + 16);
            if (property >= firstParameter && property < firstParameter + numParameters)
                answers[property - firstParameter] = value;
        }
        offset += (length + 7) & ~size_t { 7 };
    }
    return answers;
}

struct Lv2Input : testing::Test
{
    juce::ScopedJuceInitialiser_GUI framework;
    RawHost host { MORVANE_LV2_BINARY };

    void SetUp() override { ASSERT_TRUE (host.instantiate()); }

    std::vector<uint8_t> runCounted (const std::vector<uint8_t>& sequence, uint32_t room, size_t misalignment,
                                     HeapCalls& calls)
    {
        host.prepare (sequence, misalignment, room);
        {
            CountedScope scope;
            host.process (blockLength);
            calls = scope.calls();
        }
        return host.notify();
    }

    // The values the plug-in holds now, asked for with a well-formed patch:Get.
    std::map<size_t, float> values()
    {
        return answersIn (host.run (Sequence().event (getAllMessage()).bytes(), 0, ampleRoom, blockLength));
    }
};
} // namespace

TEST_F (Lv2Input, MalformedEventsAreDroppedAndTheRestApplied)
{
    // A property whose size, added to its header, wraps 32 bits.
    const auto wrapping =
        atom (objectType, objectBody (patchSet, { { patchProperty, atom (uridType, uridBody (parameterUrid (level))) },
                                                  { patchValue, atom (floatType, floatBody (0.9f), 0xfffffff8u) } }));
    // Objects cut short: no room for the object's own header, a property header cut off.
    const auto noObjectHeader = atom (objectType, { 1, 2, 3, 4 });
    auto cutProperty = setMessage (level, 0.9f);
    cutProperty.resize (cutProperty.size() - 12);
    const auto cutSize = (uint32_t) (cutProperty.size() - sizeof (LV2_Atom));
    std::memcpy (cutProperty.data(), &cutSize, sizeof (cutSize));
    // A float value two bytes long.
    const auto shortFloat =
        atom (objectType, objectBody (patchSet, { { patchProperty, atom (uridType, uridBody (parameterUrid (level))) },
                                                  { patchValue, atom (floatType, { 0, 0 }) } }));
    const std::vector<uint8_t> sysex (2048, 0x7f);

    struct Row
    {
        const char* family;
        std::vector<uint8_t> sequence;
        std::map<size_t, float> expected;
    };
    const Row rows[] = {
        { "a property whose size wraps 32 bits, then a good patch:Set",
          Sequence().event (wrapping).event (setMessage (drive, 0.3f)).bytes(),
          { { level, 0.5f }, { drive, 0.3f } } },
        { "an object without room for its own header",
          Sequence().event (noObjectHeader).event (setMessage (hpf, 0.4f)).bytes(),
          { { hpf, 0.4f } } },
        { "an object whose last property is cut short",
          Sequence().event (cutProperty).event (setMessage (hpf, 0.4f)).bytes(),
          { { level, 0.5f }, { hpf, 0.4f } } },
        { "a value shorter than its type", Sequence().event (shortFloat).bytes(), { { level, 0.5f } } },
        { "an event claiming more than the sequence holds",
          []
          {
              auto bytes = Sequence().event (setMessage (drive, 0.3f)).event (setMessage (level, 0.9f)).bytes();
              bytes[16 + 72 + 8] = 0xff; // the second event's body size
              return bytes;
          }(),
          { { drive, 0.3f }, { level, 0.5f } } },
        { "a sequence whose size ends inside an event",
          Sequence().event (setMessage (drive, 0.3f)).event (setMessage (level, 0.9f)).bytes (8 + 72 + 40),
          { { drive, 0.3f }, { level, 0.5f } } },
        { "SysEx, a lone data byte, a note-on two bytes long, then a note-on G",
          Sequence()
              .event (midi (sysex))
              .event (midi ({ 0x43 }))
              .event (midi ({ LV2_MIDI_MSG_NOTE_ON, 40 }))
              .event (noteOn (43))
              .bytes(),
          { { key, 0.636f } } },
        { "MIDI stamped outside the block",
          Sequence().event (noteOn (40), -5).event (noteOn (43), 1 << 30).bytes(),
          { { key, 0.636f } } },
        { "a patch:Set without its value, one whose value is not a number, then a good one",
          Sequence()
              .event (atom (
                  objectType,
                  objectBody (patchSet, { { patchProperty, atom (uridType, uridBody (parameterUrid (level))) } })))
              .event (setMessage (level, std::numeric_limits<float>::quiet_NaN()))
              .event (setMessage (drive, std::numeric_limits<float>::infinity()))
              .event (setMessage (hpf, 0.4f))
              .bytes(),
          { { level, 0.5f }, { drive, 0.0f }, { hpf, 0.4f } } },
        { "a time:Position with only its frame",
          Sequence()
              .event (atom (objectType,
                            objectBody (timePosition, { { 40, atom (longType, std::vector<uint8_t> (8, 0)) } })))
              .bytes(),
          { { level, 0.5f } } },
        { "a sequence that is not a sequence",
          atom (chunkType, Sequence().event (setMessage (drive, 0.3f)).body),
          { { drive, 0.0f } } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.family);
        ASSERT_TRUE (host.instantiate());
        HeapCalls calls;
        runCounted (row.sequence, ampleRoom, jalvMisalignment, calls);
        EXPECT_EQ (calls.allocations, 0u);
        const auto now = values();
        for (const auto& [parameter, value] : row.expected)
            EXPECT_NEAR (now.at (parameter), value, 1.0e-3f) << "parameter " << parameter;
    }
}

// The copy handed to the framework is rebuilt each block: an event of a short block that runs past
// its sequence's end reads nothing a longer block left behind.
TEST_F (Lv2Input, AShortBlockSeesNothingALongerOneLeft)
{
    host.run (Sequence().event (setMessage (drive, 0.3f)).event (noteOn (43)).event (setMessage (level, 0.9f)).bytes(),
              0, ampleRoom, blockLength);
    host.run (Sequence().event (setMessage (level, 0.2f)).event (setMessage (drive, 0.1f)).bytes(), 0, ampleRoom,
              blockLength);
    auto shortBlock = Sequence().event (setMessage (hpf, 0.4f)).bytes();
    shortBlock[16 + 8] = 0xf0; // its one event claims the bytes the earlier blocks wrote after it
    host.run (shortBlock, jalvMisalignment, ampleRoom, blockLength);

    const auto now = values();
    EXPECT_FLOAT_EQ (now.at (hpf), 0.0f);
    EXPECT_FLOAT_EQ (now.at (level), 0.2f);
    EXPECT_FLOAT_EQ (now.at (drive), 0.1f);
}

// Hundreds of MIDI events: the framework would echo each to the notify port and, beyond about 900,
// allocate. The answers to patch:Get still arrive whole, first, in the room the metadata asks for.
TEST_F (Lv2Input, AnswersSurviveAFloodOfMidiWithoutAllocation)
{
    for (const int events : { 300, 900, 3000 })
    {
        SCOPED_TRACE (std::to_string (events) + " note-ons");
        Sequence flood;
        flood.event (getAllMessage());
        for (int i = 0; i < events; ++i)
            flood.event (noteOn (40 + i % 12), i % (int) blockLength);
        for (const uint32_t room : { 8552u, 16u + 5u * 72u })
        {
            HeapCalls calls;
            const auto notify = runCounted (flood.bytes(), room, jalvMisalignment, calls);
            EXPECT_EQ (calls.allocations, 0u);
            EXPECT_EQ (answersIn (notify).size(), numParameters) << "room " << room;
        }
    }
}

// Control ports a host moves are applied in that block, without touching the heap; values outside
// the range are clamped to it, values that are not finite leave the parameter alone.
TEST_F (Lv2Input, PortMovesApplyWithoutTouchingTheHeap)
{
    host.parameterPorts = { 0.0f, 0.7f, 1.5f, std::numeric_limits<float>::quiet_NaN(), 0.364f };
    HeapCalls calls;
    runCounted (Sequence().bytes(), ampleRoom, jalvMisalignment, calls);
    EXPECT_EQ (calls.allocations, 0u);

    const auto now = values();
    const std::map<size_t, float> expected {
        { enable, 0.0f }, { level, 0.7f }, { drive, 1.0f }, { hpf, 0.0f }, { key, 0.364f }
    };
    for (const auto& [parameter, value] : expected)
        EXPECT_NEAR (now.at (parameter), value, 1.0e-6f) << "parameter " << parameter;
}

// Notify buffers below the 16 bytes of an empty sequence are left as the host gave them; above it
// whatever does not fit is left out whole.
TEST_F (Lv2Input, TinyNotifyRoomsGetWholeMessagesOrNothing)
{
    for (const uint32_t room : { 0u, 4u, 8u, 15u, 16u, 40u, 87u, 88u, 160u })
    {
        SCOPED_TRACE ("room " + std::to_string (room));
        const auto notify = host.run (Sequence().event (getAllMessage()).bytes(), jalvMisalignment, room, blockLength);
        if (room < sizeof (LV2_Atom_Sequence))
        {
            EXPECT_EQ (readAt<LV2_Atom> (notify.data()).size, room);
            EXPECT_EQ (readAt<LV2_Atom> (notify.data()).type, chunkType);
            continue;
        }
        EXPECT_EQ (answersIn (notify).size(), (room - 16) / 72);
    }
}

// A host may hand more than the 64 KiB copy holds: the whole events that fit are used, the rest
// (here a patch:Set past the limit) dropped.
TEST_F (Lv2Input, InputBeyondTheCopyIsTrimmedToWholeEvents)
{
    Sequence large;
    large.event (setMessage (drive, 0.3f));
    const std::vector<uint8_t> filler (1000, 0);
    for (int i = 0; i < 70; ++i)
        large.event (atom (chunkType, filler));
    large.event (setMessage (level, 0.9f));
    ASSERT_GT (large.body.size(), 64u * 1024u);
    host.run (large.bytes(), jalvMisalignment, ampleRoom, blockLength);

    const auto now = values();
    EXPECT_FLOAT_EQ (now.at (drive), 0.3f);
    EXPECT_FLOAT_EQ (now.at (level), 0.5f);
}

// A largest block that is missing, not a length or one the framework could not allocate fails
// instantiation; nothing escapes into the host.
TEST_F (Lv2Input, BadBlockLengthOptionsFailInstantiation)
{
    struct Row
    {
        const char* what;
        std::optional<BlockLengthOption> option;
        bool instantiates;
    };
    auto wrongSize = BlockLengthOption::ofInt (512);
    wrongSize.value.resize (2);
    const Row rows[] = {
        { "512 as an Int", BlockLengthOption::ofInt (512), true },
        { "4096 as a Long", BlockLengthOption::ofLong (4096), true },
        { "INT_MAX", BlockLengthOption::ofInt (INT_MAX), false },
        { "a Long beyond any block", BlockLengthOption::ofLong (INT64_MAX), false },
        { "zero", BlockLengthOption::ofInt (0), false },
        { "negative", BlockLengthOption::ofInt (-512), false },
        { "an Int two bytes long", wrongSize, false },
        { "no option", std::nullopt, false },
    };
    for (const auto& row : rows)
        EXPECT_EQ (host.instantiate (row.option), row.instantiates) << row.what;
}
