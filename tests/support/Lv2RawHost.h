#pragma once

// A host with nothing between it and the bundle's LV2 entry point: it hands the plug-in exactly the
// bytes a test or the fuzzer chose, in buffers sized exactly to them, at any alignment, with notify
// rooms of any size, so that a sanitizer sees every byte read past what the host gave.
#include "Parameters.h"

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvane::test::lv2raw
{
// The bundle's ports, as its metadata numbers them.
constexpr uint32_t numAudioPorts = 4;
constexpr uint32_t eventInputPort = 4;
constexpr uint32_t notifyPort = 5;
constexpr uint32_t firstParameterPort = 9;
constexpr size_t numParameters = Parameters::count;

// The URIs the fuzzer's inputs and the tests' hand-made atoms speak of, mapped first and in this
// order, so that their numbers are fixed (1 is atom:Sequence, ...) and the committed corpus keeps
// its meaning whatever else the plug-in maps.
enum Urid : LV2_URID
{
    sequenceType = 1,
    objectType,
    blankType,
    midiEventType,
    uridType,
    intType,
    floatType,
    longType,
    doubleType,
    boolType,
    chunkType,
    patchGet,
    patchSet,
    patchProperty,
    patchValue,
    timePosition,
    firstParameter // the five parameters' properties, in the processor's order
};

class UridTable
{
public:
    UridTable();
    LV2_URID map (const std::string& uri);
    LV2_URID_Map feature;

private:
    std::map<std::string, LV2_URID> ids;
};

// The maxBlockLength option as a host may give it: its value's type and bytes.
struct BlockLengthOption
{
    std::string typeUri;
    std::vector<uint8_t> value;

    static BlockLengthOption ofInt (int32_t length);
    static BlockLengthOption ofLong (int64_t length);
};

class RawHost
{
public:
    static constexpr int maxBlock = 256;

    // Loads the bundle's binary; throws when it cannot.
    explicit RawHost (const std::string& binaryPath);
    ~RawHost();

    // Instantiates with the given block-length option (none: no option at all); false when the
    // plug-in refuses. Any earlier instance goes first.
    bool instantiate (std::optional<BlockLengthOption> blockLength = BlockLengthOption::ofInt (maxBlock));

    // One block: the input sequence's bytes placed misalignment bytes into a buffer of exactly that
    // size, a notify buffer of exactly max(room, 8) bytes whose atom size says room. Returns what
    // the plug-in left in the notify buffer.
    std::vector<uint8_t> run (const std::vector<uint8_t>& sequence, size_t misalignment, uint32_t room,
                              uint32_t numSamples);
    // The same in three steps, so that a test can watch the plug-in's part alone.
    void prepare (const std::vector<uint8_t>& sequence, size_t misalignment, uint32_t room);
    void process (uint32_t numSamples);
    std::vector<uint8_t> notify() const;

    // The parameters' control ports, in the processor's order.
    std::array<float, numParameters> parameterPorts {};
    const std::vector<float>& output (size_t channel) const { return audio[2 + channel]; }

    UridTable urids;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle handle = nullptr;

private:
    void release();

    void* library = nullptr;
    std::array<std::vector<float>, numAudioPorts> audio;
    float latency = 0.0f, freeWheeling = 0.0f, enabled = 1.0f;
    std::vector<uint8_t> inputBuffer, notifyBuffer;
    size_t offset = 0;
};
} // namespace morvane::test::lv2raw
