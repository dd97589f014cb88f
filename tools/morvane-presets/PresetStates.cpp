#include "PresetStates.h"

#include "PluginProcessor.h"
#include "SavedState.h"
#include "Vst3Bundle.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace morvane::presets
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
// The framework's binary envelope around the processor's XML: "VC2!", the text's length, the
// text and a zero byte.
constexpr char envelopeMagic[] = { 'V', 'C', '2', '!' };
constexpr size_t envelopeHeader = 8;

std::runtime_error failure (const juce::String& message)
{
    return std::runtime_error (message.toStdString());
}

// Parameter changes reach a VST3 component with the next block it processes, as in any host.
void processOneBlock (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> silence (2, blockSize);
    silence.clear();
    juce::MidiBuffer midi;
    plugin.processBlock (silence, midi);
}

// The processor's own blob inside the component state: the framework's VST3 client frames it,
// the LV2 client stores it as it is.
juce::MemoryBlock processorStateIn (const juce::MemoryBlock& componentState)
{
    const auto* bytes = static_cast<const char*> (componentState.getData());
    const auto size = componentState.getSize();
    for (size_t start = 0; start + envelopeHeader <= size; ++start)
    {
        if (std::memcmp (bytes + start, envelopeMagic, sizeof envelopeMagic) != 0)
            continue;
        const auto textLength = (size_t) juce::ByteOrder::littleEndianInt (bytes + start + sizeof envelopeMagic);
        const auto blobSize = envelopeHeader + textLength + 1;
        if (start + blobSize <= size)
            return { bytes + start, blobSize };
    }
    return {};
}

// The 'Comp' chunk of a .vstpreset: the header is 'VST3', a version, the class ID's 32 characters
// and the chunk list's offset; the list is 'List', a count and (ID, offset, size) per chunk.
juce::MemoryBlock componentChunkOf (const juce::MemoryBlock& file)
{
    constexpr size_t headerSize = 48, listOffsetAt = 40, entrySize = 20;
    const auto* bytes = static_cast<const char*> (file.getData());
    const auto size = file.getSize();
    if (size < headerSize || std::memcmp (bytes, "VST3", 4) != 0)
        return {};
    const auto listAt = (size_t) juce::ByteOrder::littleEndianInt64 (bytes + listOffsetAt);
    if (listAt + 8 > size || std::memcmp (bytes + listAt, "List", 4) != 0)
        return {};
    const auto count = (size_t) juce::ByteOrder::littleEndianInt (bytes + listAt + 4);
    for (size_t i = 0; i < count && listAt + 8 + (i + 1) * entrySize <= size; ++i)
    {
        const auto* entry = bytes + listAt + 8 + i * entrySize;
        const auto offset = (size_t) juce::ByteOrder::littleEndianInt64 (entry + 4);
        const auto chunkSize = (size_t) juce::ByteOrder::littleEndianInt64 (entry + 12);
        if (std::memcmp (entry, "Comp", 4) == 0 && offset <= size && chunkSize <= size - offset)
            return { bytes + offset, chunkSize };
    }
    return {};
}

std::optional<SavedState::Reading> readingOf (juce::AudioPluginInstance& plugin)
{
    const auto blob = processorStateIn (tools::componentState (plugin));
    return SavedState::read (blob.getData(), (int) blob.getSize());
}

// What a reading says differs from the preset's values: the switches exactly (on or off), the
// continuous ones to half of their step.
juce::String differences (const FactoryPreset& preset, const SavedState::Reading& reading)
{
    juce::StringArray problems;
    for (size_t i = 0; i < Parameters::count; ++i)
    {
        const auto& parameter = Parameters::all[i];
        const auto& value = reading[i];
        const double expected = preset.values[i];
        const bool matches = value.has_value()
                          && (parameter.kind == Parameters::Kind::onOff
                                  ? (*value != 0.0) == (expected != 0.0)
                                  : std::abs (*value - expected) <= 0.5 * static_cast<double> (parameter.step));
        if (! matches)
            problems.add (juce::String (parameter.name) + " is " + (value ? juce::String (*value) : "missing")
                          + ", not " + juce::String (expected));
    }
    return problems.joinIntoString ("; ");
}
} // namespace

PresetStates::PresetStates (const juce::File& vst3Bundle)
{
    juce::String error;
    if (! tools::findPluginClass (format, vst3Bundle, description, error))
        throw failure (error);
}

std::unique_ptr<juce::AudioPluginInstance> PresetStates::freshInstance()
{
    juce::String error;
    auto plugin = tools::createInstance (format, description, sampleRate, blockSize, error);
    if (plugin == nullptr)
        throw failure (error);
    plugin->prepareToPlay (sampleRate, blockSize);
    processOneBlock (*plugin);
    return plugin;
}

WrittenPreset PresetStates::write (const FactoryPreset& preset)
{
    auto plugin = freshInstance();
    for (const auto& value : parameterValues (preset))
    {
        auto* parameter = tools::findParameter (*plugin, value.name);
        if (parameter == nullptr)
            throw failure (juce::String ("the plug-in has no parameter ") + value.name);
        parameter->setValueNotifyingHost ((float) value.value);
    }
    processOneBlock (*plugin);

    WrittenPreset written { tools::vstPresetFile (*plugin), processorStateIn (tools::componentState (*plugin)) };
    const auto reading = SavedState::read (written.processorState.getData(), (int) written.processorState.getSize());
    if (written.presetFile.isEmpty() || ! reading.has_value())
        throw failure (juce::String ("the plug-in wrote no state for ") + preset.name);
    if (const auto problem = differences (preset, *reading); problem.isNotEmpty())
        throw failure (juce::String ("the plug-in did not take ") + preset.name + ": " + problem);
    return written;
}

juce::String PresetStates::check (const FactoryPreset& preset, const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return "cannot read " + file.getFullPathName();

    const auto expected = write (preset);
    if (componentChunkOf (data) != componentChunkOf (expected.presetFile) || componentChunkOf (data).isEmpty())
        return "its 'Comp' chunk is not the component state the plug-in writes for these values";

    auto plugin = freshInstance();
    if (! tools::loadVstPresetFile (*plugin, data))
        return "the SDK's preset reader refused it";
    const auto reading = readingOf (*plugin);
    if (! reading.has_value())
        return "the loaded instance returned no state";
    if (const auto problem = differences (preset, *reading); problem.isNotEmpty())
        return problem;
    // The host's view of the parameters follows the load too, as a preset browser needs.
    for (const auto& value : parameterValues (preset))
    {
        const auto* parameter = tools::findParameter (*plugin, value.name);
        if (parameter == nullptr || std::abs (parameter->getValue() - value.value) > 0.0005)
            return juce::String ("the host does not read ") + value.name + " as " + juce::String (value.value);
    }
    return {};
}

juce::String lv2PluginUri()
{
    return JucePlugin_LV2URI;
}

double hpfCutoffHz (const FactoryPreset& preset)
{
    return MorvaneAudioProcessor::outputCutoffHz ((float) preset.values[Parameters::hpf]);
}
} // namespace morvane::presets
