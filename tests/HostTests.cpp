// The built bundle, loaded by morvane-host through the framework's VST3 hosting, must behave like
// the processor called directly: same parameters, same samples.
#include "ArtworkComposition.h"
#include "AudioFile.h"
#include "ImageCatalogue.h"
#include "TestSupport.h"
#include "Vst3Bundle.h"
#include "WindowLayout.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <iostream>
#include <map>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wconversion")
#include <pluginterfaces/vst/vsttypes.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

using namespace morvane::test;

namespace
{
ProgramRun runHost (const juce::StringArray& args)
{
    juce::StringArray command { MORVANE_HOST_TOOL };
    command.addArray (args);
    return runProgram (command);
}

struct HostFixture : testing::Test
{
    juce::ScopedJuceInitialiser_GUI framework;
    juce::TemporaryFile inputFile { ".wav" }, outputFile { ".wav" };

    void writeWav (const juce::AudioBuffer<float>& audio, double sampleRate)
    {
        ASSERT_TRUE (morvane::tools::writeWav (inputFile.getFile(), audio, sampleRate));
    }

    juce::AudioBuffer<float> readOutput()
    {
        auto recording = morvane::tools::readAudioFile (outputFile.getFile());
        return recording.has_value() ? std::move (recording->audio) : juce::AudioBuffer<float>();
    }
};
} // namespace

TEST_F (HostFixture, InfoListsTheFiveParametersBypassAndTheFactory)
{
    const auto run = runHost ({ "info", MORVANE_VST3_BUNDLE });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    for (const char* expected :
         { "name: Morvane", "vendor: QUILLON-AUDIO", "version: 1.0.6", "category: Fx", "midi input: yes",
           "bus: input \"Input\" Stereo", "bus: output \"Output\" Stereo", "parameters: 6", "0 \"Enable\"",
           "value \"On\"", "1 \"Level\"", "value \"0.50\"", "2 \"Drive\"", "3 \"HPF\"", "4 \"Key\"", "value \"0.80\"",
           "5 \"Bypass\"", "flags 16", "bus: event input \"MIDI Input\" channels 16" })
        EXPECT_TRUE (run.output.contains (expected)) << "missing: " << expected << "\n" << run.output;
}

TEST_F (HostFixture, RenderThroughTheBundleEqualsTheProcessorSampleForSample)
{
    struct Row
    {
        int channels;
        int blockSize;
    };
    for (const auto& row : { Row { 2, 512 }, Row { 1, 300 } })
    {
        SCOPED_TRACE (testing::Message() << row.channels << " channel(s), blocks of " << row.blockSize);
        constexpr double sampleRate = 44100.0;
        constexpr int noteSample = 30000; // E, in the middle of a block
        auto audio = makeTestSignal (row.channels, 66150, sampleRate);
        writeWav (audio, sampleRate);

        const auto run =
            runHost ({ "render", MORVANE_VST3_BUNDLE, "--in", inputFile.getFile().getFullPathName(), "--out",
                       outputFile.getFile().getFullPathName(), "--block", juce::String (row.blockSize), "--set",
                       "Drive=0.4", "--set", "HPF=0.25", "--note", "52@" + juce::String (noteSample) });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.contains ("real-time factor")) << run.output;
        const auto hosted = readOutput();

        MorvaneAudioProcessor processor;
        useLayout (processor, row.channels);
        processor.setRateAndBufferSizeDetails (sampleRate, row.blockSize);
        processor.prepareToPlay (sampleRate, row.blockSize);
        processor.driveParam->setValueNotifyingHost (0.4f);
        processor.hpfParam->setValueNotifyingHost (0.25f);
        for (int start = 0; start < audio.getNumSamples(); start += row.blockSize)
        {
            const int length = juce::jmin (row.blockSize, audio.getNumSamples() - start);
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), row.channels, start, length);
            juce::MidiBuffer midi;
            if (noteSample >= start && noteSample < start + length)
                midi.addEvent (juce::MidiMessage::noteOn (1, 52, (juce::uint8) 100), noteSample - start);
            processor.processBlock (block, midi);
        }
        EXPECT_EQ (processor.keyParam->get(),
                   juce::NormalisableRange<float> (0, 1, 0.001f).snapToLegalValue (4.0f / 11.0f));
        ASSERT_EQ (hosted.getNumChannels(), row.channels);
        for (int c = 0; c < row.channels; ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                ASSERT_EQ (hosted.getSample (c, i), audio.getSample (c, i)) << "channel " << c << " sample " << i;
    }
}

TEST_F (HostFixture, BadArgumentsFailWithOneLineAndNoCrash)
{
    const juce::StringArray cases[] = {
        { "info", "/nonexistent/Morvane.vst3" },
        { "render", MORVANE_VST3_BUNDLE, "--in", "/nonexistent.wav", "--out", "/tmp/x.wav" },
        { "render", MORVANE_VST3_BUNDLE, "--in", MORVANE_HOST_TOOL, "--out", "/tmp/x.wav" },
        { "render", MORVANE_VST3_BUNDLE, "--block", "0" },
        { "render", MORVANE_VST3_BUNDLE, "--note", "C4" },
        { "frobnicate" },
    };
    for (const auto& args : cases)
    {
        const auto run = runHost (args);
        EXPECT_GT (run.exitCode, 0) << args.joinIntoString (" ");
        EXPECT_LT (run.exitCode, 128) << "signal: " << args.joinIntoString (" ");
        EXPECT_EQ (juce::StringArray::fromLines (run.output.trim()).size(), 1) << run.output;
    }
    EXPECT_EQ (runHost ({ "--help" }).exitCode, 0);
}

namespace juce
{
// The framework's VST2-compatible class id, built from the unique ID 'Jpez' and the name.
void getUUIDForVST2ID (bool forControllerUID, uint8 uuid[16]);
} // namespace juce

namespace
{
juce::String frameworkClassId (bool controller)
{
    juce::uint8 uuid[16];
    juce::getUUIDForVST2ID (controller, uuid);
    return juce::String::toHexString (uuid, 16, 0).toUpperCase();
}

// The lines of `info` that describe factory class `index`, up to the next class.
juce::String classSection (const juce::String& info, int index)
{
    return info.fromFirstOccurrenceOf ("class " + juce::String (index) + ":", false, false)
        .upToFirstOccurrenceOf ("class " + juce::String (index + 1) + ":", false, false);
}
} // namespace

TEST_F (HostFixture, FactoryListsThreeClassesWithTheirIdentity)
{
    const auto run = runHost ({ "info", MORVANE_VST3_BUNDLE });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("factory: vendor \"QUILLON-AUDIO\"")) << run.output;
    EXPECT_TRUE (run.output.contains ("\" flags 16\n")) << run.output;
    EXPECT_TRUE (run.output.contains ("classes 3\n")) << run.output;

    struct Row
    {
        const char* category;
        const char* subCategories;
        juce::String classId;
    };
    const Row rows[] = {
        { "Audio Module Class", "Fx", frameworkClassId (false) },
        { "Component Controller Class", "Fx", frameworkClassId (true) },
        { "Plugin Compatibility Class", "",
          "ABCDEF01C0DEF00D" + juce::String::toHexString ("ManuJpez", 8, 0).toUpperCase() },
    };
    for (int i = 0; i < 3; ++i)
    {
        const auto section = classSection (run.output, i);
        EXPECT_TRUE (section.contains (juce::String ("category \"") + rows[i].category + "\" subcategories \""
                                       + rows[i].subCategories + "\" name \"Morvane\""))
            << section;
        EXPECT_TRUE (section.contains ("cid " + rows[i].classId + " ")) << section;
        EXPECT_TRUE (section.contains ("vendor \"QUILLON-AUDIO\" version \"1.0.6\" sdk \"" kVstVersionString
                                       "\" flags 0 cardinality 0x7FFFFFFF"))
            << section;
    }

    const auto component = classSection (run.output, 0);
    for (const char* bus : { "bus: audio input \"Input\" channels 2", "bus: audio output \"Output\" channels 2",
                             "bus: event input \"MIDI Input\" channels 16" })
        EXPECT_TRUE (component.contains (bus)) << component;
    EXPECT_FALSE (component.contains ("event output"));

    const auto json =
        juce::JSON::parse (classSection (run.output, 2).fromFirstOccurrenceOf ("json ", false, false).trim());
    ASSERT_TRUE (json.isArray()) << run.output;
    ASSERT_EQ (json.size(), 1);
    EXPECT_EQ (json[0]["New"].toString(), frameworkClassId (false));
    ASSERT_TRUE (json[0]["Old"].isArray());
    EXPECT_EQ (json[0]["Old"].size(), 0) << "no older classes are replaced";
}

TEST_F (HostFixture, HostStateIsFramedForVst2AndSurvivesAFreshInstance)
{
    const auto stateFile = outputFile.getFile().withFileExtension ("vststate");
    const auto saved =
        runHost ({ "state", MORVANE_VST3_BUNDLE, "--save", stateFile.getFullPathName(), "--set", "Enable=0", "--set",
                   "Level=0.25", "--set", "Drive=0.5", "--set", "HPF=0.125", "--set", "Key=0.3" });
    ASSERT_EQ (saved.exitCode, 0) << saved.output;

    juce::MemoryBlock state;
    ASSERT_TRUE (stateFile.loadFileAsData (state));
    ASSERT_GT (state.getSize(), 40u);
    const auto* bytes = static_cast<const char*> (state.getData());
    EXPECT_EQ (juce::String (bytes, 4), "VstW");
    EXPECT_EQ (juce::String (bytes + 32, 4), "Jpez");
    EXPECT_EQ (juce::String (bytes + 16, 4), "CcnK");
    EXPECT_EQ (juce::String (bytes + 24, 4), "FBCh");

    const auto loaded = runHost ({ "state", MORVANE_VST3_BUNDLE, "--load", stateFile.getFullPathName() });
    ASSERT_EQ (loaded.exitCode, 0) << loaded.output;
    for (const char* line : { "Enable = 0 \"Off\"", "Level = 0.25 \"0.25\"", "Drive = 0.5 \"0.50\"",
                              "HPF = 0.125 \"0.12\"", "Key = 0.3 \"0.30\"" })
        EXPECT_TRUE (loaded.output.contains (line)) << line << "\n" << loaded.output;
    stateFile.deleteFile();
}

TEST_F (HostFixture, TwoInstancesInOneHostAreIndependent)
{
    juce::VST3PluginFormat format;
    juce::PluginDescription description;
    juce::String error;
    ASSERT_TRUE (morvane::tools::findPluginClass (format, juce::File (MORVANE_VST3_BUNDLE), description, error))
        << error;
    auto first = morvane::tools::createInstance (format, description, 48000.0, 256, error);
    auto second = morvane::tools::createInstance (format, description, 48000.0, 256, error);
    ASSERT_NE (first, nullptr) << error;
    ASSERT_NE (second, nullptr) << error;

    first->getParameters()[1]->setValueNotifyingHost (0.9f);
    juce::MemoryBlock firstState, secondState;
    first->getStateInformation (firstState);
    second->getStateInformation (secondState);
    EXPECT_NE (firstState, secondState);
    EXPECT_EQ (second->getParameters()[1]->getValue(), 0.5f);
    EXPECT_EQ (first->getParameters()[1]->getValue(), 0.9f);

    second.reset();
    juce::AudioBuffer<float> block (2, 256);
    block.clear();
    juce::MidiBuffer midi;
    first->prepareToPlay (48000.0, 256);
    first->processBlock (block, midi); // the survivor still works once its sibling is gone
}

// ---- the editor as the host shows it ------------------------------------------------------------

// A host on a high-density screen asks the view for a content scale; the window must then draw its
// 2x artwork pixel for pixel, and at scale 1 exactly what it always drew.

namespace
{
using Role = ImageCatalogue::Role;
constexpr int scales[] = { 1, 2 };
constexpr size_t keyA = 9; // the default key

// Each snapshot gets an X server of its own: XGetImage returns whatever covers a window, and other
// tests may have windows on the shared display.
juce::StringArray snapshotCommand (const juce::File& file)
{
    return { "env",
             "-u",
             "DISPLAY",
             MORVANE_WITH_PRIVATE_DISPLAY,
             MORVANE_HOST_TOOL,
             "snapshot",
             MORVANE_VST3_BUNDLE,
             "--out",
             file.getFullPathName() };
}

juce::Image snapshot (const juce::File& file, int scale, const juce::StringArray& steps)
{
    auto command = snapshotCommand (file);
    command.addArray ({ "--scale", juce::String (scale) });
    command.addArray (steps);
    const auto run = runProgram (command);
    EXPECT_EQ (run.exitCode, 0) << run.output;
    return juce::ImageFileFormat::loadFrom (file);
}

// Areas of the window, in window units, that a picture must show as composed, each with a label.
using Areas = std::vector<std::pair<juce::Rectangle<int>, juce::String>>;

// The composition inside the areas and transparent elsewhere, written as the picture the snapshot
// tool waits for: the opening animation and the refresh take as long as a busy machine makes them.
juce::File writeAwaited (const ArtworkComposition& composition, const Areas& areas, const juce::File& file)
{
    std::vector<juce::Rectangle<int>> rectangles;
    for (const auto& area : areas)
        rectangles.push_back (area.first);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    EXPECT_TRUE (stream.openedOk()
                 && juce::PNGImageFormat().writeImageToStream (composition.within (rectangles), stream));
    return file;
}

// The window's read-outs at the defaults: 50.0, 0.0 and 10.0, glyph by glyph.
void blitDefaultReadouts (ArtworkComposition& composition)
{
    constexpr std::pair<int, int> glyphs[] = { { 5, 128 }, { 0, 144 },  { 10, 154 }, { 0, 166 },
                                               { 0, 233 }, { 10, 243 }, { 0, 255 },  { 1, 309 },
                                               { 0, 325 }, { 10, 335 }, { 0, 347 } };
    for (const auto& [glyph, x] : glyphs)
        composition.blit (Role::digits, glyph, { x, WindowLayout::readoutY });
}

// Compares a region given in window units, pixel for pixel at the pictures' density.
::testing::AssertionResult sameRgb (const juce::Image& actual, const ArtworkComposition& expected,
                                    juce::Rectangle<int> windowArea)
{
    const auto area = windowArea * expected.density;
    if (actual.getBounds() != expected.image.getBounds())
        return ::testing::AssertionFailure() << "the picture is " << actual.getWidth() << " x " << actual.getHeight();
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (actual.getPixelAt (x, y).withAlpha (1.0f) != expected.image.getPixelAt (x, y).withAlpha (1.0f))
                return ::testing::AssertionFailure() << "first difference at " << x << ", " << y;
    return ::testing::AssertionSuccess();
}

juce::Rectangle<int> areaOf (Role role, juce::Point<int> at)
{
    return { at.x, at.y, ImageCatalogue::info (role).width, WindowLayout::frameHeightOf (role) };
}

// The share of 2 x 2 pixel blocks whose four pixels are not all the same: 0 for a picture enlarged
// from one of half the size, and high for one painted at its full size.
double shareOfDetailedBlocks (const juce::Image& picture)
{
    int detailed = 0, blocks = 0;
    for (int y = 0; y + 1 < picture.getHeight(); y += 2)
        for (int x = 0; x + 1 < picture.getWidth(); x += 2, ++blocks)
        {
            const auto corner = picture.getPixelAt (x, y);
            if (picture.getPixelAt (x + 1, y) != corner || picture.getPixelAt (x, y + 1) != corner
                || picture.getPixelAt (x + 1, y + 1) != corner)
                ++detailed;
        }
    return blocks > 0 ? (double) detailed / (double) blocks : 0.0;
}

// The picture the framework shows when it scales a window drawn at `from` up to `to`.
juce::Image enlargedByTheFramework (const juce::Image& picture, int factor)
{
    juce::Image enlarged (juce::Image::ARGB, picture.getWidth() * factor, picture.getHeight() * factor, true,
                          juce::SoftwareImageType());
    juce::Graphics g (enlarged);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (picture, juce::AffineTransform::scale ((float) factor));
    return enlarged;
}
} // namespace

TEST_F (HostFixture, HostedEditorShowsTheDefaultsAndDriveLightsTheGlows)
{
    using namespace WindowLayout;
    std::map<int, juce::Image> defaultsByScale;
    const auto fileFor = [this] (int scale, const char* what)
    { return outputFile.getFile().withFileExtension (juce::String (scale) + what + ".png"); };

    for (const int scale : scales)
    {
        SCOPED_TRACE ("scale " + std::to_string (scale));
        ArtworkComposition atDefaults (scale);
        atDefaults.blitKeys (keyA);
        blitDefaultReadouts (atDefaults);
        Areas defaultAreas { { keyBounds (keyA), "A is lit" },
                             { keyBounds (0), "C is not" },
                             { areaOf (Role::driveGlow1, driveGlowOrigins[0]), "no glow at Drive 0" } };
        for (const auto& column : sliderColumns)
            defaultAreas.push_back (
                { { column.readoutX, readoutY, 80, 17 }, "read-out at " + juce::String (column.readoutX) });

        // Level and Drive at 1: their dials on the last frame, every glow and the level lamp at
        // full strength, their thumbs at the top of the travel and HPF's at the bottom.
        ArtworkComposition atFull (scale);
        atFull.blit (Role::levelDial, 11, dialOrigin);
        atFull.blit (Role::driveDial, 11, dialOrigin);
        atFull.blit (Role::hpfDial, 0, dialOrigin);
        const Role glows[] = { Role::driveGlow1, Role::driveGlow2, Role::driveGlow3, Role::driveGlow4,
                               Role::driveGlow5 };
        for (size_t i = 0; i < std::size (glows); ++i)
            atFull.blit (glows[i], 0, driveGlowOrigins[i]);
        atFull.blit (Role::levelLamp, 0, levelLampOrigin);
        const int thumbTravelBottom = sliderHeight - 80;
        const std::pair<Role, juce::Point<int>> thumbs[] = {
            { Role::thumbLevel, { sliderColumns[levelColumn].x, sliderTop } },
            { Role::thumbDrive, { sliderColumns[driveColumn].x, sliderTop } },
            { Role::thumbHpf, { sliderColumns[hpfColumn].x, sliderTop + thumbTravelBottom } },
        };
        for (const auto& [role, at] : thumbs)
            atFull.blit (role, 0, at);
        atFull.blitKeys (keyA);
        Areas fullAreas { { areaOf (Role::levelDial, dialOrigin), "dials" },
                          { areaOf (Role::levelLamp, levelLampOrigin), "level lamp" },
                          { areaOf (Role::hpfLamp, hpfLampOrigin), "HPF lamp dark" } };
        for (size_t i = 0; i < std::size (glows); ++i)
            fullAreas.push_back ({ areaOf (glows[i], driveGlowOrigins[i]), "glow " + juce::String (i + 1) });
        for (const auto& [role, at] : thumbs)
            fullAreas.push_back ({ areaOf (role, at), ImageCatalogue::info (role).name });

        const auto defaults = snapshot (
            fileFor (scale, ""), scale,
            { "--await", writeAwaited (atDefaults, defaultAreas, fileFor (scale, ".awaited")).getFullPathName() });
        const auto driven =
            snapshot (fileFor (scale, ".driven"), scale,
                      { "--set", "Level=1", "--set", "Drive=1", "--await",
                        writeAwaited (atFull, fullAreas, fileFor (scale, ".driven.awaited")).getFullPathName() });
        defaultsByScale[scale] = defaults;
        for (const auto& [area, label] : defaultAreas)
            EXPECT_TRUE (sameRgb (defaults, atDefaults, area)) << label;
        for (const auto& [area, label] : fullAreas)
            EXPECT_TRUE (sameRgb (driven, atFull, area)) << label;
    }

    // Painted for the density, not enlarged: the framework's enlargement of the scale-1 window, which
    // a host at scale 2 showed before there was 2x artwork, has no detail inside its 2 x 2 blocks.
    const double painted = shareOfDetailedBlocks (defaultsByScale[2]);
    const double enlarged = shareOfDetailedBlocks (enlargedByTheFramework (defaultsByScale[1], 2));
    std::cout << "2 x 2 blocks with detail at scale 2: painted " << painted << ", enlarged " << enlarged << '\n';
    EXPECT_GT (painted, enlarged + 0.25);
}

// The pointer lands where the scaled view shows a key, and the key it hits is the same at every scale.
TEST_F (HostFixture, AClickHitsTheSameKeyAtEveryScale)
{
    constexpr size_t keyD = 2;
    const auto target = WindowLayout::keyBounds (keyD).getCentre();
    for (const int scale : scales)
    {
        SCOPED_TRACE ("scale " + std::to_string (scale));
        ArtworkComposition expected (scale);
        expected.blitKeys (keyD);
        // Edge included: the clicked key has no keyboard focus, so the framework draws no outline.
        const Areas areas { { WindowLayout::keyBounds (keyD), "D is lit, unframed" },
                            { WindowLayout::keyBounds (keyA), "A no longer is" } };
        const auto file = outputFile.getFile().withFileExtension (juce::String (scale) + ".click.png");
        const auto picture =
            snapshot (file, scale,
                      { "--click", juce::String (target.x) + "," + juce::String (target.y), "--await",
                        writeAwaited (expected, areas, file.withFileExtension ("awaited.png")).getFullPathName() });
        for (const auto& [area, label] : areas)
            EXPECT_TRUE (sameRgb (picture, expected, area)) << label;
    }
}

// A click in the window must not keep the keyboard from the host (its shortcuts, such as the space bar
// for the transport): wherever it lands, the X input focus is back with the host's window at once.
TEST_F (HostFixture, ClicksLeaveTheKeyboardWithTheHost)
{
    using namespace WindowLayout;
    const std::pair<const char*, juce::Point<int>> clicks[] = {
        { "key D", keyBounds (2).getCentre() },
        { "Level slider", sliderBounds (levelColumn).getCentre() },
        { "enable switch", enableSwitchBounds().getCentre() },
        { "background", { width / 2, height / 2 } },
    };
    auto command = snapshotCommand (outputFile.getFile());
    command.add ("--keyboard");
    for (const auto& [name, at] : clicks)
        command.addArray ({ "--click", juce::String (at.x) + "," + juce::String (at.y) });
    const auto run = runProgram (command);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    for (const auto& [name, at] : clicks)
        EXPECT_TRUE (run.output.contains ("keyboard focus after the click at " + at.toString() + ": host\n"))
            << name << '\n'
            << run.output;
}
