// The LV2 bundle must be the same plug-in as the VST3: the same parameters, the same saved state
// inside the host's LV2 state, the same samples, whether a host of ours or Debian's lv2file runs it.
#include "ArtworkComposition.h"
#include "AudioFile.h"
#include "ImageCatalogue.h"
#include "Lv2EmbeddedWindow.h"
#include "Lv2TestHost.h"
#include "Parameters.h"
#include "PictureCompare.h"
#include "TestSupport.h"
#include "WindowLayout.h"
#include "WindowManagerAtoms.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <map>

using namespace morvane::test;

// The plug-in's window opens on an X server without a window manager; its atoms must exist first.
const auto* const xServer = testing::AddGlobalTestEnvironment (windowManagerAtomsEnvironment());

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int signalSeconds = 2;
constexpr int notePitchE = 40;
const juce::String pluginUri = MORVANE_LV2_URI;
const juce::File bundle { MORVANE_LV2_BUNDLE };

struct Setting
{
    const char* id;
    const char* name;
    float value;
};

// A producer's settings, each on its parameter's 0.001 step; 0.364 is the key E.
const std::vector<Setting> producerSettings = {
    { "mvLevel", "Level", 0.6f }, { "mvDrive", "Drive", 0.3f }, { "mvHPF", "HPF", 0.4f }, { "mvKey", "Key", 0.364f }
};

juce::RangedAudioParameter& parameterWithId (juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged->getParameterID() == id)
            return *ranged;
    throw std::runtime_error ("no parameter " + id.toStdString());
}

// The processor called directly, as the VST3 wraps it.
struct Reference
{
    MorvaneAudioProcessor processor;

    explicit Reference (const std::vector<Setting>& settings)
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        for (const auto& setting : settings)
            set (setting.id, setting.value);
    }

    void set (const juce::String& id, float value)
    {
        auto& parameter = parameterWithId (processor, id);
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
    }

    juce::AudioBuffer<float> process (juce::AudioBuffer<float> audio, const juce::MidiBuffer& firstBlockMidi = {})
    {
        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        {
            const int length = juce::jmin (blockSize, audio.getNumSamples() - start);
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);
            juce::MidiBuffer midi (start == 0 ? firstBlockMidi : juce::MidiBuffer());
            processor.processBlock (block, midi);
        }
        return audio;
    }

    juce::MemoryBlock state()
    {
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        return blob;
    }
};

juce::StringArray bundleOnly()
{
    return juce::StringArray (bundle.getFullPathName());
}

juce::AudioBuffer<float> testSignal (int channels)
{
    return makeTestSignal (channels, signalSeconds * (int) sampleRate, sampleRate);
}

juce::File findInPath (const juce::String& program)
{
    for (const auto& directory :
         juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
        if (const auto candidate = juce::File (directory).getChildFile (program); candidate.existsAsFile())
            return candidate;
    return {};
}

void writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    if (! morvane::tools::writeWav (file, audio, sampleRate))
        throw std::runtime_error ("cannot write " + file.getFullPathName().toStdString());
}

juce::AudioBuffer<float> readWav (const juce::File& file)
{
    auto recording = morvane::tools::readAudioFile (file);
    return recording.has_value() ? std::move (recording->audio) : juce::AudioBuffer<float>();
}

// Where lilv saves a preset bundle; LV2_PATH lists it.
struct ScratchDirectory
{
    juce::File directory = juce::File::createTempFile ({});
    ScratchDirectory() { directory.createDirectory(); }
    ~ScratchDirectory() { directory.deleteRecursively(); }
};

juce::AudioBuffer<float> bothChannelsFrom (const juce::AudioBuffer<float>& mono)
{
    juce::AudioBuffer<float> stereo (2, mono.getNumSamples());
    for (int channel = 0; channel < 2; ++channel)
        stereo.copyFrom (channel, 0, mono, 0, 0, mono.getNumSamples());
    return stereo;
}

struct Lv2Plugin : testing::Test
{
    juce::ScopedJuceInitialiser_GUI framework;
    lv2::World world { bundleOnly() };
    lv2::Instance plugin { world, pluginUri, sampleRate, blockSize };

    void apply (const std::vector<Setting>& settings)
    {
        for (const auto& setting : settings)
            plugin.setParameter (setting.id, setting.value);
    }
};
} // namespace

TEST (Lv2Bundle, DescribesTheProcessorsParameters)
{
    MorvaneAudioProcessor processor;
    lv2::World world (bundleOnly());
    ASSERT_NE (world.plugin (pluginUri), nullptr);

    juce::StringArray expectedIris;
    for (auto* parameter : processor.getParameters())
    {
        auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
        const auto iri = pluginUri + ":" + ranged.getParameterID();
        expectedIris.add (iri);
        SCOPED_TRACE (iri.toStdString());
        const auto range = ranged.getNormalisableRange();
        EXPECT_EQ (world.objects (iri, "http://www.w3.org/2000/01/rdf-schema#label"), ranged.getName (100));
        EXPECT_EQ (world.objects (iri, LV2_CORE__minimum), juce::String (range.start));
        EXPECT_EQ (world.objects (iri, LV2_CORE__maximum), juce::String (range.end));
        EXPECT_EQ (world.objects (iri, LV2_CORE__default),
                   juce::String (ranged.convertFrom0to1 (ranged.getDefaultValue())));
    }
    ASSERT_EQ (expectedIris.size(), static_cast<int> (Parameters::count));

    // The ports carry them to hosts' controls; listed as writable properties too, hosts would show
    // each parameter twice.
    for (const char* access : { LV2_PATCH__writable, LV2_PATCH__readable })
        EXPECT_EQ (world.objects (pluginUri, access), "") << access;
}

// Hosts build generic controls and automation lanes from control input ports: one per parameter of
// the table, in its order after the framework's ports, with its identifiers as symbols and its
// names, ranges and defaults; the switch is toggled, and a parameter with named values (Key's keys)
// offers them as scale points at the values the plug-in gives them.
TEST (Lv2Bundle, OffersEachParameterOfTheTableAsAControlPort)
{
    lv2::World world (bundleOnly());
    const LilvPlugin* plugin = world.plugin (pluginUri);
    ASSERT_NE (plugin, nullptr);

    LilvWorld* lilv = world.get();
    LilvNode* control = lilv_new_uri (lilv, LV2_CORE__ControlPort);
    LilvNode* input = lilv_new_uri (lilv, LV2_CORE__InputPort);
    LilvNode* toggled = lilv_new_uri (lilv, LV2_CORE__toggled);
    constexpr uint32_t firstParameterPort = 9;
    for (size_t i = 0; i < Parameters::count; ++i)
    {
        const auto& declared = Parameters::all[i];
        SCOPED_TRACE (declared.id);
        LilvNode* symbol = lilv_new_string (lilv, declared.id);
        const LilvPort* port = lilv_plugin_get_port_by_symbol (plugin, symbol);
        lilv_node_free (symbol);
        ASSERT_NE (port, nullptr);

        EXPECT_EQ (lilv_port_get_index (plugin, port), firstParameterPort + i);
        EXPECT_TRUE (lilv_port_is_a (plugin, port, control) && lilv_port_is_a (plugin, port, input));
        LilvNode* name = lilv_port_get_name (plugin, port);
        EXPECT_STREQ (lilv_node_as_string (name), declared.name);
        lilv_node_free (name);
        LilvNode *defaultValue = nullptr, *minimum = nullptr, *maximum = nullptr;
        lilv_port_get_range (plugin, port, &defaultValue, &minimum, &maximum);
        EXPECT_EQ (lilv_node_as_float (defaultValue), declared.defaultValue);
        EXPECT_EQ (lilv_node_as_float (minimum), declared.minimum);
        EXPECT_EQ (lilv_node_as_float (maximum), declared.maximum);
        for (LilvNode* node : { defaultValue, minimum, maximum })
            lilv_node_free (node);
        EXPECT_EQ (lilv_port_has_property (plugin, port, toggled), declared.kind == Parameters::Kind::onOff);

        std::map<std::string, float> offered;
        LilvScalePoints* points = lilv_port_get_scale_points (plugin, port);
        LILV_FOREACH (scale_points, it, points)
        {
            const LilvScalePoint* point = lilv_scale_points_get (points, it);
            offered[lilv_node_as_string (lilv_scale_point_get_label (point))] =
                lilv_node_as_float (lilv_scale_point_get_value (point));
        }
        lilv_scale_points_free (points);
        const size_t expectedPoints = declared.kind == Parameters::Kind::onOff ? 0 : declared.scaleLabelCount;
        ASSERT_EQ (offered.size(), expectedPoints);
        for (size_t point = 0; point < expectedPoints; ++point)
            EXPECT_EQ (offered[declared.scaleLabels[point]], Parameters::scaleValue (declared, point))
                << declared.scaleLabels[point];
    }
    EXPECT_EQ (lilv_plugin_get_num_ports (plugin), firstParameterPort + Parameters::count);
    for (LilvNode* node : { control, input, toggled })
        lilv_node_free (node);
}

// jalv and Ardour ask whether the user may resize the window before anything loads ui.ttl: the
// answer must be in what a host has read by then (the manifest and the plug-in's description).
TEST (Lv2Bundle, SaysTheWindowKeepsItsSizeWhereHostsLook)
{
    lv2::World world (bundleOnly());
    EXPECT_EQ (world.objects (pluginUri + ":UI", LV2_CORE__optionalFeature), LV2_UI__noUserResize);
}

TEST (Lv2Bundle, OffersAStereoPairAndAMidiInput)
{
    lv2::World world (bundleOnly());
    const LilvPlugin* plugin = world.plugin (pluginUri);
    ASSERT_NE (plugin, nullptr);

    LilvWorld* lilv = world.get();
    LilvNode* audio = lilv_new_uri (lilv, LV2_CORE__AudioPort);
    LilvNode* input = lilv_new_uri (lilv, LV2_CORE__InputPort);
    LilvNode* output = lilv_new_uri (lilv, LV2_CORE__OutputPort);
    LilvNode* midiEvent = lilv_new_uri (lilv, LV2_MIDI__MidiEvent);
    EXPECT_EQ (lilv_plugin_get_num_ports_of_class (plugin, audio, input, nullptr), 2u);
    EXPECT_EQ (lilv_plugin_get_num_ports_of_class (plugin, audio, output, nullptr), 2u);

    LilvNode* controlDesignation = lilv_new_uri (lilv, LV2_CORE__control);
    const LilvPort* control = lilv_plugin_get_port_by_designation (plugin, input, controlDesignation);
    EXPECT_TRUE (control != nullptr && lilv_port_supports_event (plugin, control, midiEvent));
    for (LilvNode* node : { audio, input, output, midiEvent, controlDesignation })
        lilv_node_free (node);
}

TEST_F (Lv2Plugin, StoresTheBlobTheVst3StoresInTheHostsState)
{
    struct Row
    {
        const char* what;
        std::vector<Setting> settings;
    };
    const Row rows[] = { { "defaults", {} }, { "a producer's settings", producerSettings } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        apply (row.settings);
        plugin.process (testSignal (2));
        Reference reference (row.settings);
        EXPECT_EQ (plugin.storedState(), reference.state());
    }
}

TEST_F (Lv2Plugin, HostValuesSnapToTheParametersStepsAndRanges)
{
    struct Row
    {
        const char* id;
        float sent, kept;
    };
    const Row rows[] = { { "mvLevel", 0.1234f, 0.123f },
                         { "mvDrive", 1.7f, 1.0f },
                         { "mvHPF", -0.2f, 0.0f },
                         { "mvKey", 0.3636f, 0.364f },
                         { "mvEnable", 0.4f, 0.0f } };

    for (const auto& row : rows)
        plugin.setParameter (row.id, row.sent);
    plugin.process (testSignal (2));

    const auto state = plugin.storedState();
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    for (const auto& row : rows)
        EXPECT_FLOAT_EQ ((float) xml->getDoubleAttribute (row.id), row.kept) << row.id << " sent as " << row.sent;
}

// The Enable port is lv2:toggled, where any value above zero means on, whatever a host's control
// rounds to; what the processor keeps is its switch's on or off.
TEST_F (Lv2Plugin, EnablePortIsOnForAnyValueAboveZero)
{
    struct Row
    {
        float sent;
        bool on;
    };
    const Row rows[] = { { 0.3f, true },   { 0.49f, true },  { 1.0f, true }, { 0.0f, false },
                         { 0.001f, true }, { -0.2f, false }, { 2.0f, true } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.sent);
        // From the other side each time, so the port moves and is applied.
        plugin.setControl ("mvEnable", row.on ? 0.0f : 1.0f);
        plugin.process (testSignal (2));
        plugin.setControl ("mvEnable", row.sent);
        plugin.process (testSignal (2));
        const auto state = plugin.storedState();
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getDoubleAttribute ("mvEnable"), row.on ? 1.0 : 0.0);
    }
}

TEST_F (Lv2Plugin, RestoresAVst3StateAndThenSoundsLikeTheVst3)
{
    const auto savedByVst3 = Reference (producerSettings).state();
    plugin.restoreState (savedByVst3);
    EXPECT_EQ (plugin.storedState(), savedByVst3);

    const auto input = testSignal (2);
    Reference reference (producerSettings);
    EXPECT_TRUE (sameBits (plugin.process (input), reference.process (input)));
}

TEST_F (Lv2Plugin, NoteOnSelectsTheKeyAsInTheVst3)
{
    plugin.noteOn (notePitchE, 0);
    const auto input = testSignal (2);
    const auto rendered = plugin.process (input);

    Reference reference ({});
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, notePitchE, (juce::uint8) 100), 0);
    EXPECT_TRUE (sameBits (rendered, reference.process (input, midi)));
    EXPECT_EQ (plugin.storedState(), reference.state());
    EXPECT_EQ (MorvaneAudioProcessor::keyIndexForValue (reference.processor.keyParam->get()), 4);
}

// An owned copy of part of a signal (a buffer made on another's channels shares them when copied).
juce::AudioBuffer<float> partOf (const juce::AudioBuffer<float>& signal, int start, int length)
{
    juce::AudioBuffer<float> part (signal.getNumChannels(), length);
    for (int channel = 0; channel < signal.getNumChannels(); ++channel)
        part.copyFrom (channel, 0, signal, channel, start, length);
    return part;
}

// A host moving a port is heard from that block on, exactly as the VST3 at the same value.
TEST_F (Lv2Plugin, PortsAreHeardFromTheBlockTheyMoveIn)
{
    const auto input = testSignal (2);
    const int half = input.getNumSamples() / 2;
    const auto firstHalf = partOf (input, 0, half);
    const auto secondHalf = partOf (input, half, input.getNumSamples() - half);
    Reference reference ({});
    EXPECT_TRUE (sameBits (plugin.process (firstHalf), reference.process (firstHalf)));

    for (const auto& setting : producerSettings)
    {
        plugin.setControl (setting.id, setting.value);
        reference.set (setting.id, setting.value);
    }
    EXPECT_TRUE (sameBits (plugin.process (secondHalf), reference.process (secondHalf)));
    EXPECT_EQ (plugin.storedState(), reference.state());
}

float storedValue (lv2::Instance& plugin, const char* id)
{
    const auto state = plugin.storedState();
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    return xml != nullptr ? (float) xml->getDoubleAttribute (id) : -1.0f;
}

// Ports are applied when the host writes a new value to them, so a port value the plug-in has moved
// away from (by a restored state, a note-on, patch:Set) never takes it back.
TEST_F (Lv2Plugin, StalePortValuesNeverUndoThePluginsOwnChanges)
{
    constexpr int notePitchG = 43;
    const auto signal = testSignal (2);
    plugin.setControl ("mvLevel", 0.7f);
    plugin.process (signal);
    EXPECT_FLOAT_EQ (storedValue (plugin, "mvLevel"), 0.7f);

    // A host's preset restores the state and, in the same cycle, port values older than it.
    Reference saved (producerSettings);
    plugin.setControl ("mvDrive", 0.9f);
    plugin.restoreState (saved.state());
    plugin.process (signal);
    EXPECT_EQ (plugin.storedState(), saved.state());

    plugin.noteOn (notePitchG, 0);
    plugin.process (signal);
    plugin.setParameter ("mvHPF", 0.25f);
    plugin.process (signal);
    plugin.process (signal);
    EXPECT_EQ (MorvaneAudioProcessor::keyIndexForValue (storedValue (plugin, "mvKey")), 7);
    EXPECT_FLOAT_EQ (storedValue (plugin, "mvHPF"), 0.25f);
    EXPECT_FLOAT_EQ (storedValue (plugin, "mvLevel"), 0.6f);

    // A port the host moves later is applied.
    plugin.setControl ("mvKey", 0.364f);
    plugin.process (signal);
    EXPECT_EQ (MorvaneAudioProcessor::keyIndexForValue (storedValue (plugin, "mvKey")), 4);
}

// What the plug-in changes itself reaches the host's controls through its window, which writes the
// ports as LV2 lets a plug-in's UI do; when the host passes such a value back through the port, it
// is not taken for a host's change, even when the plug-in has moved on meanwhile.
TEST_F (Lv2Plugin, WindowWritesThePluginsOwnChangesToThePorts)
{
    constexpr int notePitchG = 43;
    constexpr int idleMs = 200;
    const auto signal = testSignal (2);
    lv2::EmbeddedWindow window (world, plugin, 1.0f);
    window.idleFor (idleMs);
    EXPECT_TRUE (window.takeWrittenPorts().empty()) << "the host's controls already show the defaults";

    plugin.noteOn (notePitchG, 0);
    plugin.process (signal);
    window.idleFor (idleMs);
    const auto written = window.takeWrittenPorts();
    ASSERT_EQ (written.size(), 1u);
    EXPECT_EQ (written[0].first, plugin.portIndex ("mvKey"));
    EXPECT_EQ (MorvaneAudioProcessor::keyIndexForValue (written[0].second), 7);

    // A note-on chooses E before the host has passed G back through the port.
    plugin.noteOn (notePitchE, 0);
    plugin.process (signal);
    plugin.setControl ("mvKey", written[0].second);
    window.portEvent (written[0].first, written[0].second);
    plugin.process (signal);
    EXPECT_EQ (MorvaneAudioProcessor::keyIndexForValue (storedValue (plugin, "mvKey")), 4);

    window.idleFor (idleMs);
    const auto next = window.takeWrittenPorts();
    ASSERT_EQ (next.size(), 1u);
    EXPECT_EQ (MorvaneAudioProcessor::keyIndexForValue (next[0].second), 4);
}

using Values = std::vector<std::pair<juce::String, float>>;

// The five values as a host should learn them: in the parameters' order, in their own units.
Values valuesOf (MorvaneAudioProcessor& processor)
{
    Values values;
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        values.emplace_back (ranged->getParameterID(), ranged->convertFrom0to1 (ranged->getValue()));
    }
    return values;
}

// Hosts learn the values with patch:Get (jalv at start-up, Ardour for its generic controls).
TEST_F (Lv2Plugin, AnswersPatchGetWithTheValuesAskedFor)
{
    const std::vector<Setting> settings = { { "mvLevel", "Level", 0.3f }, { "mvEnable", "Enable", 0.0f } };
    apply (settings);
    plugin.process (testSignal (2));
    EXPECT_TRUE (plugin.takeReportedValues().empty()) << "a host's own changes are not echoed";

    Reference reference (settings);
    plugin.requestValues();
    plugin.process (testSignal (2));
    EXPECT_EQ (plugin.takeReportedValues(), valuesOf (reference.processor));

    plugin.requestValues ("mvKey");
    plugin.requestValues ("mvLevel");
    plugin.requestValues ("noSuchParameter");
    plugin.process (testSignal (2));
    EXPECT_EQ (plugin.takeReportedValues(),
               (Values { valuesOf (reference.processor)[1], valuesOf (reference.processor)[4] }));
}

// Changes the plug-in makes itself reach a host that speaks patch messages as patch:Set, so its
// controls show the truth.
TEST_F (Lv2Plugin, ReportsWhatRestoredStatesAndNotesChange)
{
    plugin.requestValues ("mvKey");
    plugin.process (testSignal (2));
    plugin.takeReportedValues();

    Reference reference (producerSettings);
    plugin.restoreState (reference.state());
    plugin.process (testSignal (2));
    auto expected = valuesOf (reference.processor);
    expected.erase (expected.begin()); // Enable stays on
    EXPECT_EQ (plugin.takeReportedValues(), expected);

    constexpr int notePitchG = 43;
    plugin.noteOn (notePitchG, 0);
    plugin.process (testSignal (2));
    const auto reported = plugin.takeReportedValues();
    ASSERT_EQ (reported.size(), 1u);
    EXPECT_EQ (reported[0].first, "mvKey");
    EXPECT_EQ (MorvaneAudioProcessor::keyIndexForValue (reported[0].second), 7);
}

// A host that knows the parameters only as ports (Ardour) never sent a patch message and has no use
// for patch:Set of properties it was never offered.
TEST_F (Lv2Plugin, SendsNoPatchSetToAHostThatNeverSpokePatch)
{
    plugin.restoreState (Reference (producerSettings).state());
    plugin.process (testSignal (2));
    plugin.noteOn (43, 0);
    plugin.setControl ("mvLevel", 0.2f);
    plugin.process (testSignal (2));
    EXPECT_TRUE (plugin.takeReportedValues().empty());
}

// Debian's lv2file against morvane-host's VST3 render of the same input at the same block size.
// lv2file would clip the float output at full scale, which no DAW does; --ignore-clipping keeps it.
TEST_F (Lv2Plugin, Lv2fileRendersWhatTheVst3Renders)
{
    const auto lv2file = findInPath ("lv2file");
    if (! lv2file.existsAsFile())
        GTEST_SKIP() << "lv2file is not installed (scripts/setup.sh installs it)";

    const ScratchDirectory presets;
    apply (producerSettings);
    plugin.process (testSignal (2));
    const juce::String presetLabel = "producer settings";
    plugin.saveAsPreset (presets.directory.getChildFile ("morvane-test.lv2"), presetLabel);

    juce::StringArray vst3Settings;
    for (const auto& setting : producerSettings)
        vst3Settings.addArray ({ "--set", juce::String (setting.name) + "=" + juce::String (setting.value) });

    struct Row
    {
        const char* what;
        int fileChannels;
        juce::StringArray lv2fileOptions, vst3Options;
    };
    const Row rows[] = {
        { "stereo at the defaults", 2, {}, {} },
        { "stereo with settings from a preset that lilv saved", 2, { "-P", presetLabel }, vst3Settings },
        // The LV2 ports are a stereo pair: a mono file goes to both, as a dual-mono signal.
        { "mono file on both inputs", 1, { "-c", "1:audio_in_1", "-c", "1:audio_in_2" }, {} },
        { "stereo with a Level given on its port", 2, { "-p", "mvLevel:0.8" }, { "--set", "Level=0.8" } },
    };

    const juce::TemporaryFile input (".wav"), vst3Input (".wav"), lv2Output (".wav"), vst3Output (".wav");
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto signal = testSignal (row.fileChannels);
        writeFloatWav (input.getFile(), signal);
        writeFloatWav (vst3Input.getFile(), row.fileChannels == 1 ? bothChannelsFrom (signal) : signal);

        juce::StringArray lv2Command { "env",
                                       "LV2_PATH=" + bundle.getParentDirectory().getFullPathName() + ":"
                                           + presets.directory.getFullPathName(),
                                       lv2file.getFullPathName(),
                                       "--ignore-clipping",
                                       "-b",
                                       juce::String (blockSize) };
        lv2Command.addArray (row.lv2fileOptions);
        lv2Command.addArray (
            { "-i", input.getFile().getFullPathName(), "-o", lv2Output.getFile().getFullPathName(), pluginUri });
        const auto lv2Run = runProgram (lv2Command);
        ASSERT_EQ (lv2Run.exitCode, 0) << lv2Run.output;

        juce::StringArray vst3Command { MORVANE_HOST_TOOL,
                                        "render",
                                        MORVANE_VST3_BUNDLE,
                                        "--in",
                                        vst3Input.getFile().getFullPathName(),
                                        "--out",
                                        vst3Output.getFile().getFullPathName(),
                                        "--block",
                                        juce::String (blockSize) };
        vst3Command.addArray (row.vst3Options);
        const auto vst3Run = runProgram (vst3Command);
        ASSERT_EQ (vst3Run.exitCode, 0) << vst3Run.output;

        const auto rendered = readWav (lv2Output.getFile());
        EXPECT_EQ (rendered.getNumSamples(), signal.getNumSamples());
        EXPECT_TRUE (sameBits (rendered, readWav (vst3Output.getFile())));
    }
}

// A host that passes ui:scaleFactor gets the window at that scale, drawn from the artwork of the
// density the scale calls for, pixel for pixel; the size it asks the host for follows.
TEST_F (Lv2Plugin, WindowTakesTheHostsScaleFactor)
{
    using Role = ImageCatalogue::Role;
    constexpr int idleRoundMs = 20;
    constexpr juce::uint32 deadlineMs = 60000; // only against a hang: the wait is for the picture
    for (const int scale : { 1, 2 })
    {
        SCOPED_TRACE ("ui:scaleFactor " + std::to_string (scale));
        lv2::EmbeddedWindow window (world, plugin, (float) scale);

        // The logo over the background, from the files of the density, blitted whole; the first
        // window plays the opening animation over it, for as long as the machine makes that take.
        const int density = ImageCatalogue::densityForScale ((float) scale);
        const auto logoArea = WindowLayout::logoBounds() * density;
        ArtworkComposition expected (density);
        expected.blit (Role::logo, 0, WindowLayout::logoOrigin);
        const auto awaited = expected.within ({ WindowLayout::logoBounds() });
        juce::Image shown;
        for (const auto start = juce::Time::getMillisecondCounter();
             juce::Time::getMillisecondCounter() - start < deadlineMs;)
        {
            window.idleFor (idleRoundMs);
            shown = window.pixels();
            if (! morvane::tools::firstDifference (shown, awaited).has_value())
                break;
        }

        const juce::Point<int> size { WindowLayout::width * scale, WindowLayout::height * scale };
        EXPECT_EQ (window.requestedSize(), size);
        ASSERT_EQ (shown.getBounds(), juce::Rectangle<int> (size.x, size.y));

        for (int y = logoArea.getY(); y < logoArea.getBottom(); ++y)
            for (int x = logoArea.getX(); x < logoArea.getRight(); ++x)
                ASSERT_EQ (shown.getPixelAt (x, y), expected.image.getPixelAt (x, y)) << "at " << x << ", " << y;
    }
}
