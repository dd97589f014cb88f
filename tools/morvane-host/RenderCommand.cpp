/*
 * Implements the render command: it parses the arguments, reads a mono or stereo input file, loads
 * the plug-in with a matching input and output layout, prepares it, then loads any preset followed
 * by the --set values. The audio is processed in place, block by block. Notes given with --note
 * become note-on events placed in whichever block holds their sample. The processed audio is
 * written out, and the time spent processing is reported as a real-time factor.
 */
#include "HostCommon.h"

#include "AudioFile.h"
#include "Vst3Bundle.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <iostream>

namespace morvane::host
{
namespace
{
// One note-on event. After parseNote, pitch and velocity are each 0 to 127 and sample is an
// absolute position in the input from 0 on; velocity stays 100 when the argument gives none.
struct NoteEvent
{
    int pitch = 0;
    juce::int64 sample = 0;
    int velocity = 100;
};

struct RenderOptions
{
    juce::String bundle;
    juce::File input, output, preset;
    int blockSize = 512;
    juce::StringArray settings;
    std::vector<NoteEvent> notes;
};

int parseInt (const juce::String& text, int low, int high, const juce::String& what)
{
    // Only digits are allowed, so "-5" fails here rather than at the range check; the nine-digit
    // limit keeps getIntValue from overflowing int before the range is tested.
    if (text.isEmpty() || ! text.containsOnly ("0123456789") || text.length() > 9)
        throw UsageError (what + " must be a whole number, not \"" + text + "\"");
    const int value = text.getIntValue();
    if (value < low || value > high)
        throw UsageError (what + " must be between " + juce::String (low) + " and " + juce::String (high));
    return value;
}

NoteEvent parseNote (const juce::String& text)
{
    // PITCH@SAMPLE[:VELOCITY]
    if (! text.contains ("@"))
        throw UsageError ("--note wants PITCH@SAMPLE[:VELOCITY], not " + text);
    NoteEvent note;
    note.pitch = parseInt (text.upToFirstOccurrenceOf ("@", false, false), 0, 127, "note pitch");
    const auto rest = text.fromFirstOccurrenceOf ("@", false, false);
    // The sample is whatever comes before ':' or, with no ':', the whole rest; for example
    // "60@48000:90" gives pitch 60, sample 48000 and velocity 90.
    note.sample = parseInt (rest.upToFirstOccurrenceOf (":", false, false), 0, 2000000000, "note sample");
    if (rest.contains (":"))
        note.velocity = parseInt (rest.fromFirstOccurrenceOf (":", false, false), 0, 127, "note velocity");
    return note;
}

RenderOptions parseOptions (const juce::StringArray& args)
{
    RenderOptions options;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // Consumes the next argument by advancing the loop index, so a flag's value is never read
        // again as a flag.
        auto value = [&]
        {
            if (i + 1 >= args.size())
                throw UsageError (arg + " needs a value");
            return args[++i];
        };

        if (arg == "--in")
            options.input = juce::File::getCurrentWorkingDirectory().getChildFile (value());
        else if (arg == "--out")
            options.output = juce::File::getCurrentWorkingDirectory().getChildFile (value());
        else if (arg == "--preset")
            options.preset = juce::File::getCurrentWorkingDirectory().getChildFile (value());
        else if (arg == "--block")
            options.blockSize = parseInt (value(), 1, 65536, "--block");
        else if (arg == "--set")
            options.settings.add (value());
        else if (arg == "--note")
            options.notes.push_back (parseNote (value()));
        else if (arg.startsWith ("--") || options.bundle.isNotEmpty())
            throw UsageError ("unknown argument " + arg);
        else
            options.bundle = arg;
    }

    // A default-constructed File marks an option that was never given; the bundle is the only
    // positional argument, and a second one was already refused above.
    if (options.bundle.isEmpty() || options.input == juce::File() || options.output == juce::File())
        throw UsageError (
            "usage: morvane-host render BUNDLE --in IN.wav --out OUT.wav [--block N] [--preset FILE.vstpreset] "
            "[--set NAME=VALUE]... "
            "[--note PITCH@SAMPLE[:VELOCITY]]...");
    return options;
}

tools::Recording readInput (const juce::File& file)
{
    auto recording = tools::readAudioFile (file);
    if (! recording.has_value())
        throw UsageError ("cannot read audio from " + file.getFullPathName() + " (not audio, or too long)");
    // The channel count also sets the plug-in's bus layout and the block buffer, so only 1 or 2
    // channels are let through.
    if (recording->audio.getNumChannels() < 1 || recording->audio.getNumChannels() > 2)
        throw UsageError ("only mono or stereo files are supported");
    return std::move (*recording);
}

void useChannelLayout (juce::AudioPluginInstance& plugin, int numChannels)
{
    // The same canonical set, mono or stereo, is asked for on one input bus and one output bus.
    const auto set = juce::AudioChannelSet::canonicalChannelSet (numChannels);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    if (! plugin.setBusesLayout (layout))
        throw UsageError ("the plug-in refuses " + set.getDescription());
}
// A factory preset loads as a host's preset browser loads it, before any --set.
void loadPreset (juce::AudioPluginInstance& plugin, const juce::File& preset)
{
    if (preset == juce::File())
        return;
    juce::MemoryBlock data;
    if (! preset.loadFileAsData (data))
        throw UsageError ("cannot read " + preset.getFullPathName());
    if (! tools::loadVstPresetFile (plugin, data))
        throw UsageError ("the VST3 preset reader refused " + preset.getFullPathName());
}
} // namespace

int runRender (const juce::StringArray& args)
{
    const auto options = parseOptions (args);
    // The returned Recording is unpacked; its audio buffer is later overwritten in place by the
    // processed blocks.
    auto [audio, sampleRate] = readInput (options.input);

    LoadedPlugin loaded (options.bundle, sampleRate, options.blockSize);
    auto& plugin = loaded.instance();
    // Order matters: the layout is set before prepareToPlay, and the preset loads after preparing
    // so that --set values land on top of it.
    useChannelLayout (plugin, audio.getNumChannels());
    plugin.prepareToPlay (sampleRate, options.blockSize);
    loadPreset (plugin, options.preset);
    applySettings (plugin, options.settings);

    juce::AudioBuffer<float> block (audio.getNumChannels(), options.blockSize);
    juce::MidiBuffer midi;
    const auto started = std::chrono::steady_clock::now();

    for (int start = 0; start < audio.getNumSamples(); start += options.blockSize)
    {
        // The last block may be shorter: 1000 samples in blocks of 512 give one block of 512 and
        // one of 488.
        const int length = juce::jmin (options.blockSize, audio.getNumSamples() - start);
        // With avoidReallocating the buffer keeps the allocation from the first full block, so the
        // short last block needs no new memory.
        block.setSize (audio.getNumChannels(), length, false, false, true);
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            block.copyFrom (channel, 0, audio, channel, start, length);

        midi.clear();
        for (const auto& note : options.notes)
            if (note.sample >= start && note.sample < start + length)
                midi.addEvent (juce::MidiMessage::noteOn (1, note.pitch, (juce::uint8) note.velocity),
                               (int) (note.sample - start));

        // The plug-in processes in place, and its output overwrites the same samples of audio that
        // were copied in.
        plugin.processBlock (block, midi);
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            audio.copyFrom (channel, start, block, channel, 0, length);
    }

    // The elapsed time covers only the processing loop, not loading, preparing or writing.
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    plugin.releaseResources();
    if (! tools::writeWav (options.output, audio, sampleRate))
        throw UsageError ("cannot write " + options.output.getFullPathName());

    // The real-time factor is audio duration over processing time: 10 s of audio processed in 2 s
    // prints 5.0x, and the 1e-9 floor avoids dividing by zero.
    const double seconds = audio.getNumSamples() / sampleRate;
    std::cout << "rendered " << audio.getNumSamples() << " samples x " << audio.getNumChannels() << " ch at "
              << sampleRate << " Hz in blocks of " << options.blockSize << '\n'
              << "real-time factor: " << juce::String (seconds / juce::jmax (1e-9, elapsed.count()), 1) << "x\n";
    return 0;
}
} // namespace morvane::host
