// The processor as a host sees it: buses, programs, parameters, and block processing around the
// engine (MIDI keys, Enable, conversion to and from double precision).
#include "CommaDecimalLocale.h"
#include "TestSupport.h"

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>

using namespace morvane::test;

namespace
{
// Each test gets a fresh processor; the framework initialiser is declared first, so it is
// constructed before the processor and destroyed after it.
struct ProcessorFixture : testing::Test
{
    juce::ScopedJuceInitialiser_GUI framework;
    MorvaneAudioProcessor processor;

    void prepare (int channels, double sampleRate = 48000.0, int blockSize = 512)
    {
        useLayout (processor, channels);
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    // The MIDI buffer is taken by value, so each call works on its own buffer, and an empty one by
    // default.
    void process (juce::AudioBuffer<float>& audio, juce::MidiBuffer midi = {}) { processor.processBlock (audio, midi); }

    // Puts one note-on for each pair on channel 1 at sample positions 0, 1, 2 and so on, so the
    // list order is the order within the block.
    static juce::MidiBuffer notes (std::initializer_list<std::pair<int, int>> pitchAndVelocity)
    {
        juce::MidiBuffer midi;
        int position = 0;
        for (auto [pitch, velocity] : pitchAndVelocity)
            midi.addEvent (juce::MidiMessage::noteOn (1, pitch, (juce::uint8) velocity), position++);
        return midi;
    }
};
} // namespace

TEST_F (ProcessorFixture, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Row
    {
        Set in, out;
        bool accepted;
    };
    // Only equal mono or equal stereo input and output pass; a disabled bus or a surround set on
    // either side is refused.
    const Row rows[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::mono(), Set::stereo(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), false },
        { Set::create5point1(), Set::create5point1(), false },
    };
    for (const auto& row : rows)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (row.in);
        layout.outputBuses.add (row.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), row.accepted)
            << row.in.getDescription() << " -> " << row.out.getDescription();
    }
}

TEST_F (ProcessorFixture, HasOneNamelessProgramThatCannotChange)
{
    EXPECT_EQ (processor.getNumPrograms(), 1);
    // Asking for program 5 is ignored: the current program stays 0, and every index gives an empty
    // name.
    processor.setCurrentProgram (5);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
    EXPECT_EQ (processor.getProgramName (3), "");
    EXPECT_EQ (processor.getName(), "Morvane");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
}

TEST_F (ProcessorFixture, ParametersInOrderWithDefaultsAndTexts)
{
    struct Row
    {
        const char* id;
        const char* name;
        float value;
        const char* text;
    };
    // Rows are in the order the host must see them; value and default are normalised, and
    // continuous texts show two decimals.
    const Row rows[] = { { "mvEnable", "Enable", 1.0f, "On" },
                         { "mvLevel", "Level", 0.5f, "0.50" },
                         { "mvDrive", "Drive", 0.0f, "0.00" },
                         { "mvHPF", "HPF", 0.0f, "0.00" },
                         { "mvKey", "Key", 0.8f, "0.80" } };
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), 5);
    for (int i = 0; i < 5; ++i)
    {
        auto* parameter = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), rows[i].id);
        EXPECT_EQ (parameter->getName (100), rows[i].name);
        EXPECT_EQ (parameter->getValue(), rows[i].value);
        EXPECT_EQ (parameter->getDefaultValue(), rows[i].value);
        EXPECT_EQ (parameter->getCurrentValueAsText(), rows[i].text);
    }
    // The processor registers none of its own parameters as the bypass.
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
}

TEST_F (ProcessorFixture, ContinuousValuesSnapToThousandthsButShowHundredths)
{
    // 0.1234 snaps to 0.123 on the 0.001 grid, and the text then rounds that to 0.12.
    processor.levelParam->setValueNotifyingHost (0.1234f);
    EXPECT_EQ (processor.levelParam->get(), 0.123f);
    EXPECT_EQ (processor.levelParam->getCurrentValueAsText(), "0.12");
}

TEST_F (ProcessorFixture, KeyIndexRoundsHalvesToEven)
{
    constexpr float infinity = std::numeric_limits<float>::infinity();
    // A host can write not-a-number or infinity into the parameter; they map to defined keys.
    const std::pair<float, int> rows[] = { { 0.0f, 0 },
                                           { 0.5f, 6 },
                                           { 1.0f, 11 },
                                           { 0.04f, 0 },
                                           { 0.05f, 1 },
                                           { 0.8f, 9 },
                                           { std::numeric_limits<float>::quiet_NaN(), 0 },
                                           { infinity, 11 },
                                           { -infinity, 0 } };
    // 0.5 lies halfway between keys 5 and 6 (0.5 times 11 is 5.5) and rounds to the even 6; 0.04
    // gives 0.44, so 0; 0.05 gives 0.55, so 1; 0.8 gives 8.8, so 9.
    for (auto [value, index] : rows)
        EXPECT_EQ (MorvaneAudioProcessor::keyIndexForValue (value), index) << value;
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ (MorvaneAudioProcessor::keyIndexForValue (MorvaneAudioProcessor::keyValueForIndex (k)), k);
}

TEST_F (ProcessorFixture, OutputIsTheEngineRunInDoublePrecisionAndRoundedOnce)
{
    prepare (2, 44100.0, 256);
    // Drive and HPF are set away from their defaults, so the reference run must follow them too.
    processor.driveParam->setValueNotifyingHost (0.6f);
    processor.hpfParam->setValueNotifyingHost (0.5f);
    // 172 blocks of 256 samples, just under one second at 44.1 kHz.
    auto audio = makeTestSignal (2, 256 * 172, 44100.0);
    // Processing overwrites the buffer in place, so a copy of the input feeds the reference
    // engine.
    const auto input = audio;

    CDSP engine;
    for (int start = 0; start < audio.getNumSamples(); start += 256)
    {
        // A view into the whole buffer at this offset, so the processor writes its output straight
        // back into audio.
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, 256);
        process (block);

        // The reference engine is set up again for every block with the values the processor
        // should derive: filter 0 at 100 and filter 2 at 10 plus 90 times HPF, which is 55 here.
        engine.dofilter (44100.0, false, 0, 100.0);
        engine.dofilter (44100.0, false, 2, 10.0 + 90.0 * (double) 0.5f);
        for (int i = start; i < start + 256; ++i)
        {
            double l, r;
            // Level 0.5 and Key index 9 are the defaults (0.8 maps to 9), Drive is the float 0.6
            // widened to double, and false selects the stereo path.
            engine.DoProcess (input.getSample (0, i), input.getSample (1, i), &l, &r, 44100.0, 0.5, (double) 0.6f, 9,
                              false);
            // Each sample must equal the double result rounded to float once, with no tolerance.
            ASSERT_EQ (audio.getSample (0, i), (float) l) << i;
            ASSERT_EQ (audio.getSample (1, i), (float) r) << i;
        }
    }
    EXPECT_EQ (processor.meterLevel.load(), engine.meterValue);
    EXPECT_GT (processor.meterLevel.load(), 0.0f);
}

TEST_F (ProcessorFixture, EnableOffPassesAudioUntouchedIgnoresNotesAndZeroesTheMeter)
{
    prepare (2);
    // A warm-up block makes the meter nonzero, so the later check that it reads 0 shows that it
    // was reset.
    auto warmUp = makeTestSignal (2, 4800, 48000.0);
    process (warmUp);
    ASSERT_GT (processor.meterLevel.load(), 0.0f);

    *processor.enableParam = false;
    auto audio = makeTestSignal (2, 512, 48000.0);
    // A NaN and a subnormal in the input must come out with the same bits as every other sample.
    audio.setSample (0, 7, std::numeric_limits<float>::quiet_NaN());
    audio.setSample (1, 9, 1.0e-40f); // subnormal: passes too
    const auto input = audio;
    ParameterLog log (processor);
    // While Enable is off, the note-on must neither change Key nor notify the host.
    process (audio, notes ({ { 60, 100 } }));

    EXPECT_TRUE (sameBits (audio, input));
    EXPECT_TRUE (log.changes.empty());
    EXPECT_EQ (processor.keyParam->get(), 0.8f);
    EXPECT_EQ (processor.meterLevel.load(), 0.0f);
}

TEST_F (ProcessorFixture, NoteOnsChooseTheKeyByPitchClass)
{
    prepare (2);
    struct Row
    {
        std::initializer_list<std::pair<int, int>> notes;
        float expectedValue;
        std::vector<int> notifications;
    };
    const Row rows[] = {
        { { { 69, 100 } }, 9.0f / 11.0f, { 4 } },               // A
        { { { 71, 1 } }, 1.0f, { 4 } },                         // B
        { { { 60, 0 } }, 0.8f, {} },                            // velocity 0 is a note-off
        { { { 64, 90 }, { 67, 90 } }, 7.0f / 11.0f, { 4, 4 } }, // E then G: the block uses G
        { { { 36, 90 } }, 0.0f, { 4 } },                        // C in another octave
    };
    for (const auto& row : rows)
    {
        // Each row starts from the default 0.8 with a fresh log, so the rows do not affect one
        // another.
        processor.keyParam->setValueNotifyingHost (0.8f);
        ParameterLog log (processor);
        juce::AudioBuffer<float> audio (2, 64);
        audio.clear();
        process (audio, notes (row.notes));
        EXPECT_EQ (processor.keyParam->get(),
                   juce::NormalisableRange<float> (0, 1, 0.001f).snapToLegalValue (row.expectedValue));
        // Each note-on that sets the key reports one change of parameter 4, which is Key.
        EXPECT_EQ (log.changedIndices(), row.notifications);
    }
}

// The parameter keeps its value on the 0.001 grid, so re-sending the same pitch class notifies the
// host again, except for C (0) and B (1), which sit exactly on the grid.
TEST_F (ProcessorFixture, RepeatedNoteNotifiesAgainExceptOnTheGridEnds)
{
    prepare (2);
    const std::pair<int, size_t> rows[] = { { 69, 2 }, { 64, 2 }, { 60, 1 }, { 71, 1 } };
    for (auto [pitch, expectedNotifications] : rows)
    {
        // No key value equals 0.5, so the first note always changes the value and notifies.
        processor.keyParam->setValueNotifyingHost (0.5f);
        ParameterLog log (processor);
        juce::AudioBuffer<float> audio (2, 32);
        audio.clear();
        process (audio, notes ({ { pitch, 100 } }));
        // The same note again in a second block; the expected counts cover both blocks together.
        process (audio, notes ({ { pitch, 100 } }));
        EXPECT_EQ (log.changes.size(), expectedNotifications) << "pitch " << pitch;
    }
}

TEST_F (ProcessorFixture, MonoProcessesChannelZeroWithTheMonoEngine)
{
    prepare (1);
    auto audio = makeTestSignal (1, 4800, 48000.0);
    const auto input = audio;
    process (audio);

    CDSP engine;
    // The mono reference uses the defaults: HPF 0 gives 10 for filter 2, Drive is 0, Level is 0.5
    // and Key index is 9.
    engine.dofilter (48000.0, true, 0, 100.0);
    engine.dofilter (48000.0, true, 2, 10.0);
    for (int i = 0; i < 4800; ++i)
    {
        double l, unused = 0;
        const double x = input.getSample (0, i);
        engine.DoProcess (x, x, &l, &unused, 48000.0, 0.5, 0.0, 9, true);
        ASSERT_EQ (audio.getSample (0, i), (float) l);
    }
}

TEST_F (ProcessorFixture, EmptyBlockRefreshesTheMeter)
{
    prepare (2);
    auto audio = makeTestSignal (2, 2048, 48000.0);
    process (audio);
    // Keeps the engine's meter after a full block, then clears the published copy, so the empty
    // block must write it again.
    const float meter = processor.engine->meterValue;
    processor.meterLevel = 0.0f;
    juce::AudioBuffer<float> empty (2, 0);
    process (empty);
    EXPECT_EQ (processor.meterLevel.load(), meter);
}

// Rates at or below the resonant low-pass corner (576 Hz) and nonsense rates break the formulas;
// the audio then passes untouched and the meter reads 0.
TEST_F (ProcessorFixture, UnusableSampleRatesPassAudioUntouched)
{
    // 576 Hz itself is refused, and so are lower, zero, negative, NaN and infinite rates.
    for (double rate : { 576.0, 300.0, 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity() })
    {
        prepare (2, rate, 128);
        // The test signal's own rate does not matter here; only the rate given to the processor is
        // under test.
        auto audio = makeTestSignal (2, 128, 48000.0);
        const auto input = audio;
        // Presetting the meter to 0.5 shows whether processing resets it to 0.
        processor.meterLevel = 0.5f;
        process (audio);
        EXPECT_TRUE (sameBits (audio, input)) << rate;
        EXPECT_EQ (processor.meterLevel.load(), 0.0f) << rate;
    }
    // One hertz above the corner the formulas hold, and every output sample must be finite.
    prepare (2, 577.0, 128);
    auto audio = makeTestSignal (2, 4096, 48000.0);
    process (audio);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (audio.getSample (c, i)));
}

// A subnormal float output would slow down whatever processes the audio next.
TEST_F (ProcessorFixture, ProcessedOutputHasNoSubnormalsWhileUntouchedAudioKeepsThem)
{
    prepare (2);
    processor.levelParam->setValueNotifyingHost (0.0f); // the output is then the high-passed input alone
    juce::AudioBuffer<float> audio (2, 4800);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            audio.setSample (c, i,
                             (float) (i % 3 - 1) * 3.0e-39f * (float) (1 + i % 7)); // subnormal and tiny normal floats
    const auto input = audio;
    process (audio);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            ASSERT_NE (std::fpclassify (audio.getSample (c, i)), FP_SUBNORMAL) << c << ' ' << i;

    *processor.enableParam = false;
    // With Enable off, the same subnormals come back bit for bit.
    auto untouched = input;
    process (untouched);
    EXPECT_TRUE (sameBits (untouched, input));
}

TEST_F (ProcessorFixture, NonFiniteInputNeverReachesTheOutput)
{
    prepare (2);
    auto audio = makeTestSignal (2, 48000, 48000.0);
    // Samples 1000 to 1099 are NaN on the left, and on the right they alternate between minus and
    // plus infinity.
    for (int i = 1000; i < 1100; ++i)
    {
        audio.setSample (0, i, std::numeric_limits<float>::quiet_NaN());
        audio.setSample (1, i,
                         i % 2 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity());
    }
    // With blocks of 480 samples the bad run lies wholly inside the block that starts at 960, and
    // every later block must stay finite too.
    for (int start = 0; start < 48000; start += 480)
    {
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, 480);
        process (block);
    }
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (audio.getSample (c, i))) << c << ' ' << i;
    EXPECT_TRUE (std::isfinite (processor.meterLevel.load()));
}

// A host (or an automation script) can set any parameter to not-a-number or an infinity. The engine
// then plays on with the last finite value it read, or with the end of the range the framework
// clamps an infinity to: sample for sample what that value gives, and finite. The parameter itself
// holds that value too, so the host reads, and the saved state keeps, what was heard.
TEST_F (ProcessorFixture, NonFiniteParameterValuesPlayAsTheLastFiniteValueOrTheNearerEnd)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();
    // index is the parameter's position, before is the value for the first half, sent is the value
    // given after that, and heardAs is the value it must sound like.
    struct Row
    {
        int index;
        float before, sent, heardAs;
    };
    // Enable (0) keeps its last value on NaN and goes to an end of its range on an infinity;
    // continuous parameters do the same, so Level at 0.7 followed by +infinity plays as 1.0.
    const Row rows[] = {
        { 0, 1.0f, nan, 1.0f },       { 0, 0.0f, nan, 0.0f },       { 0, 1.0f, infinity, 1.0f },
        { 0, 0.0f, -infinity, 0.0f }, { 1, 0.7f, nan, 0.7f },       { 1, 0.7f, infinity, 1.0f },
        { 1, 0.7f, -infinity, 0.0f }, { 2, 0.4f, nan, 0.4f },       { 2, 0.4f, infinity, 1.0f },
        { 3, 0.6f, nan, 0.6f },       { 3, 0.6f, -infinity, 0.0f }, { 4, 0.3f, nan, 0.3f },
        { 4, 0.3f, infinity, 1.0f },
    };
    const auto input = makeTestSignal (2, 4800, 48000.0);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "parameter " << row.index << " at " << row.before << ", then " << row.sent);
        // One instance is sent the bad value, the other the value it must sound like.
        float held = 0.0f;
        juce::MemoryBlock saved;
        // Each call builds a fresh instance, so both runs start from the same state; the first
        // five blocks (before sample 2400) use before, and the rest use the second value.
        const auto play = [&] (float second)
        {
            MorvaneAudioProcessor instance;
            useLayout (instance, 2);
            instance.setRateAndBufferSizeDetails (48000.0, 480);
            instance.prepareToPlay (48000.0, 480);
            auto audio = input;
            auto* parameter = instance.getParameters()[row.index];
            for (int start = 0; start < audio.getNumSamples(); start += 480)
            {
                parameter->setValue (start < 2400 ? row.before : second);
                juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, 480);
                juce::MidiBuffer midi;
                instance.processBlock (block, midi);
            }
            // Records what the parameter holds and the saved state after the last block, through
            // the captured references.
            held = parameter->getValue();
            instance.getStateInformation (saved);
            return audio;
        };
        const auto sent = play (row.sent);
        // Copies are needed because the next call to play overwrites held and saved.
        const auto heldWhenSent = held;
        const auto savedWhenSent = saved;
        // The run given the bad value must match the run given heardAs directly: the same bits,
        // the same held value and the same saved state.
        EXPECT_TRUE (sameBits (sent, play (row.heardAs)));
        EXPECT_EQ (heldWhenSent, held);
        EXPECT_TRUE (savedWhenSent == saved);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < sent.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (sent.getSample (c, i))) << c << ' ' << i;
    }
}

// Qt and GTK hosts adopt the user's locale for the whole process; the parameters' texts, the
// parsing of typed values and the saved state read the same in a locale that writes "0,5".
TEST_F (ProcessorFixture, TextsAndSavedStateAreTheSameInEveryLocale)
{
    *processor.enableParam = false;
    // These values are away from the defaults, with Key on the smallest nonzero step, so the texts
    // and the state carry real decimals.
    processor.levelParam->setValueNotifyingHost (0.123f);
    processor.driveParam->setValueNotifyingHost (0.75f);
    processor.keyParam->setValueNotifyingHost (0.001f);

    struct Readings
    {
        std::vector<juce::String> texts;
        std::vector<float> typed;
        juce::MemoryBlock state;
        std::vector<float> restored;
    };
    // For each parameter, collects its current text and its text for 0.25 (two entries each) and
    // the value parsed from "0.25", then the saved state and the values a fresh instance restores
    // from it.
    auto read = [this]
    {
        Readings readings;
        for (auto* parameter : processor.getParameters())
        {
            readings.texts.push_back (parameter->getCurrentValueAsText());
            readings.texts.push_back (parameter->getText (0.25f, 1024));
            readings.typed.push_back (parameter->getValueForText ("0.25"));
        }
        processor.getStateInformation (readings.state);
        MorvaneAudioProcessor restored;
        restored.setStateInformation (readings.state.getData(), (int) readings.state.getSize());
        for (auto* parameter : restored.getParameters())
            readings.restored.push_back (parameter->getValue());
        return readings;
    };

    // The C-locale readings are taken in their own scope, before the comma locale is adopted.
    Readings inC;
    {
        const ScopedProcessLocale locale ("C");
        inC = read();
    }
    const ScopedProcessLocale locale (commaDecimalLocale);
    if (! locale.isAdopted())
        GTEST_SKIP() << whyNoCommaDecimalLocale();
    // Confirms that the C library now writes a comma as its decimal point, so a passing comparison
    // shows that the locale was ignored.
    ASSERT_EQ (*std::localeconv()->decimal_point, ',');
    const auto inComma = read();

    // texts[2] is Level's current text, because each parameter adds two texts and Level comes
    // second, so 0.123 shows as 0.12; typed[1] is Level's parse of "0.25".
    EXPECT_EQ (inC.texts[2], "0.12");
    EXPECT_EQ (inC.typed[1], 0.25f);
    EXPECT_EQ (inComma.texts, inC.texts);
    EXPECT_EQ (inComma.typed, inC.typed);
    // The state must match byte for byte, and on failure its text is printed.
    EXPECT_EQ (inComma.state, inC.state) << inComma.state.toString();
    EXPECT_EQ (inComma.restored, inC.restored);

    // Some hosts set the C++ library's global locale as well, which its streams then follow.
    const ScopedStreamLocale streams (commaDecimalLocale);
    if (! streams.isAdopted())
        GTEST_SKIP() << noNamedStreamLocales;
    const auto inCommaStreams = read();
    EXPECT_EQ (inCommaStreams.texts, inC.texts);
    EXPECT_EQ (inCommaStreams.state, inC.state) << inCommaStreams.state.toString();
    EXPECT_EQ (inCommaStreams.restored, inC.restored);
}
