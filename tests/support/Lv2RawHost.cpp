/*
 * Drives the plug-in binary directly through lv2_descriptor, with no lilv in between. UridTable
 * assigns URIDs in call order, so the URIs mapped first get the fixed numbers the Urid enum names.
 * RawHost loads the binary once, while instantiate can be called again; it releases any earlier
 * instance and reconnects the fixed port numbers each time. Each block runs prepare, then process,
 * then notify. prepare reallocates both atom buffers at exact sizes and reconnects the atom ports,
 * so it must follow instantiate.
 */
#include "Lv2RawHost.h"

#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/time/time.h>

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <stdexcept>

namespace morvane::test::lv2raw
{
UridTable::UridTable()
{
    feature.handle = this;
    // The map feature carries this as its handle; a UridTable must therefore not be copied or
    // moved once a plug-in holds it.
    feature.map = [] (LV2_URID_Map_Handle self, const char* uri) { return static_cast<UridTable*> (self)->map (uri); };
    const std::string plugin = MORVANE_LV2_URI;
    // Mapping these sixteen URIs first, in this order, gives atom:Sequence 1 through time:Position
    // 16, matching the Urid enum.
    for (const std::string uri :
         { LV2_ATOM__Sequence, LV2_ATOM__Object, LV2_ATOM__Blank, LV2_MIDI__MidiEvent, LV2_ATOM__URID, LV2_ATOM__Int,
           LV2_ATOM__Float, LV2_ATOM__Long, LV2_ATOM__Double, LV2_ATOM__Bool, LV2_ATOM__Chunk, LV2_PATCH__Get,
           LV2_PATCH__Set, LV2_PATCH__property, LV2_PATCH__value, LV2_TIME__Position })
        map (uri);
    // The parameters then take 17 to 21 (firstParameter onward), built as "<plug-in URI>:<id>".
    for (const char* id : { "mvEnable", "mvLevel", "mvDrive", "mvHPF", "mvKey" })
        map (plugin + ":" + id);
}

LV2_URID UridTable::map (const std::string& uri)
{
    // The proposed id is computed before insertion, so a new URI gets size+1 (the first gets 1); a
    // URI seen before keeps its old id because emplace does not overwrite.
    return ids.emplace (uri, (LV2_URID) ids.size() + 1).first->second;
}

BlockLengthOption BlockLengthOption::ofInt (int32_t length)
{
    // The raw bytes are in host byte order, 4 for Int and 8 for Long, so a test can offer the size
    // in a type the plug-in may not expect.
    std::vector<uint8_t> bytes (sizeof (length));
    std::memcpy (bytes.data(), &length, sizeof (length));
    return { LV2_ATOM__Int, bytes };
}

BlockLengthOption BlockLengthOption::ofLong (int64_t length)
{
    std::vector<uint8_t> bytes (sizeof (length));
    std::memcpy (bytes.data(), &length, sizeof (length));
    return { LV2_ATOM__Long, bytes };
}

RawHost::RawHost (const std::string& binaryPath) : library (dlopen (binaryPath.c_str(), RTLD_NOW | RTLD_LOCAL))
{
    if (library == nullptr)
        throw std::runtime_error ("cannot load " + binaryPath + ": " + dlerror());
    const auto entry = reinterpret_cast<const LV2_Descriptor* (*) (uint32_t)> (dlsym (library, "lv2_descriptor"));
    descriptor = entry != nullptr ? entry (0) : nullptr;
    if (descriptor == nullptr)
        throw std::runtime_error ("no LV2 descriptor in " + binaryPath);
    // Each of the four audio buffers holds maxBlock (256) zeroed samples; process clamps every run
    // to that length.
    for (auto& channel : audio)
        channel.assign (maxBlock, 0.0f);
}

RawHost::~RawHost()
{
    release();
    // The framework's threads and statics live as long as the process, as in a host that keeps its
    // plug-ins loaded; the library stays mapped.
}

void RawHost::release()
{
    if (handle != nullptr)
    {
        // Deactivate comes before cleanup, and the cleared handle makes repeated calls harmless.
        descriptor->deactivate (handle);
        descriptor->cleanup (handle);
        handle = nullptr;
    }
}

bool RawHost::instantiate (std::optional<BlockLengthOption> blockLength)
{
    release();
    std::vector<LV2_Options_Option> options;
    // The option's size and type come from the BlockLengthOption itself, so an ofLong value
    // announces 8 bytes under atom:Long.
    if (blockLength)
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength),
                             (uint32_t) blockLength->value.size(), urids.map (blockLength->typeUri),
                             blockLength->value.data() });
    options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });
    const LV2_Feature map { LV2_URID__map, &urids.feature };
    const LV2_Feature optionsFeature { LV2_OPTIONS__options, options.data() };
    const LV2_Feature* features[] = { &map, &optionsFeature, nullptr };

    // The instance runs at 48000 Hz with an empty bundle path, and only map and options are
    // offered.
    handle = descriptor->instantiate (descriptor, 48000.0, "", features);
    if (handle == nullptr)
        return false;
    // Ports 0 to 3 are audio; output() reads 2 and 3.
    for (uint32_t port = 0; port < numAudioPorts; ++port)
        descriptor->connect_port (handle, port, audio[port].data());
    descriptor->connect_port (handle, 6, &latency);
    descriptor->connect_port (handle, 7, &freeWheeling);
    descriptor->connect_port (handle, 8, &enabled);
    for (uint32_t i = 0; i < numParameters; ++i)
        descriptor->connect_port (handle, firstParameterPort + i, &parameterPorts[i]);
    // The values are set after connect_port, which takes the array's address, so the plug-in reads
    // these starting values.
    parameterPorts = { 1.0f, 0.5f, 0.0f, 0.0f, 0.8f };
    descriptor->activate (handle);
    return true;
}

std::vector<uint8_t> RawHost::run (const std::vector<uint8_t>& sequence, size_t misalignment, uint32_t room,
                                   uint32_t numSamples)
{
    prepare (sequence, misalignment, room);
    process (numSamples);
    return notify();
}

void RawHost::prepare (const std::vector<uint8_t>& sequence, size_t misalignment, uint32_t room)
{
    // Exactly sized heap blocks: a read or write past them is the sanitizer's to report.
    offset = misalignment;
    // The input is exactly misalignment plus the sequence length, so one byte past the end is
    // outside the allocation.
    inputBuffer.assign (misalignment + sequence.size(), 0);
    std::copy (sequence.begin(), sequence.end(), inputBuffer.begin() + (std::ptrdiff_t) misalignment);
    inputBuffer.shrink_to_fit();
    // The notify buffer is filled with 0xee so bytes the plug-in never wrote stand out. It is at
    // least one atom header long: room 4 gives 8 bytes whose header still says 4.
    notifyBuffer.assign (misalignment + std::max<size_t> (room, sizeof (LV2_Atom)), 0xee);
    notifyBuffer.shrink_to_fit();
    const LV2_Atom offered { room, urids.map (LV2_ATOM__Chunk) };
    std::memcpy (notifyBuffer.data() + misalignment, &offered, sizeof (offered));

    // An empty sequence leaves the event input connected to null rather than to a zero-length
    // buffer.
    descriptor->connect_port (handle, eventInputPort, sequence.empty() ? nullptr : inputBuffer.data() + misalignment);
    descriptor->connect_port (handle, notifyPort, notifyBuffer.data() + misalignment);
}

void RawHost::process (uint32_t numSamples)
{
    // Requests above maxBlock run as 256 samples, because the audio buffers are that long.
    descriptor->run (handle, std::min<uint32_t> (numSamples, maxBlock));
}

std::vector<uint8_t> RawHost::notify() const
{
    // Leading padding is dropped, so index 0 is the atom header the plug-in left.
    return { notifyBuffer.begin() + (std::ptrdiff_t) offset, notifyBuffer.end() };
}

} // namespace morvane::test::lv2raw
