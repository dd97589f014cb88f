// Saved state: the exact bytes a host stores, and how every kind of blob loads back.
#include "SavedState.h"
#include "StateText.h"
#include "TestSupport.h"

#include <ctime>
#include <iostream>

using namespace morvane::test;

namespace
{
constexpr auto defaultText =
    R"(<?xml version="1.0" encoding="UTF-8"?> <MYPLUGINSETTINGS mvEnable="1" mvLevel="0.5" mvDrive="0.0" mvHPF="0.0" mvKey="0.800000011920929"/>)";

juce::MemoryBlock blobWithText (const juce::String& text, int lengthOverride = -1)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    const auto utf8 = text.toUTF8();
    const auto length = (int) std::strlen (utf8.getAddress());
    out.writeInt (lengthOverride >= 0 ? lengthOverride : length);
    out.write (utf8.getAddress(), (size_t) length);
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock blobWithElement (const juce::String& element)
{
    return blobWithText (juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> ") + element);
}

struct StateFixture : testing::Test
{
    juce::ScopedJuceInitialiser_GUI framework;
    MorvaneAudioProcessor processor;

    std::vector<float> values() const
    {
        std::vector<float> v;
        for (auto* parameter : processor.getParameters())
            v.push_back (parameter->getValue());
        return v;
    }

    void load (const juce::MemoryBlock& blob) { processor.setStateInformation (blob.getData(), (int) blob.getSize()); }
};
} // namespace

TEST_F (StateFixture, FreshInstanceSavesTheDefaultBlobExactly)
{
    juce::MemoryBlock blob;
    blob.append ("stale", 5);
    processor.getStateInformation (blob);

    ASSERT_EQ (blob.getSize(), 146u);
    const auto* bytes = static_cast<const unsigned char*> (blob.getData());
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), 137u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes + 8, 137), defaultText);
    EXPECT_EQ (bytes[145], 0);
}

TEST_F (StateFixture, SavedValuesUseTheShortestExactText)
{
    *processor.enableParam = false;
    processor.levelParam->setValueNotifyingHost (1.0f);
    processor.keyParam->setValueNotifyingHost (0.25f);
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    const auto text = juce::String::fromUTF8 ((const char*) blob.getData() + 8, (int) blob.getSize() - 9);
    EXPECT_TRUE (text.contains (R"(mvEnable="0" mvLevel="1.0" mvDrive="0.0" mvHPF="0.0" mvKey="0.25")")) << text;
}

TEST_F (StateFixture, AttributesLoadByTheirRules)
{
    struct Row
    {
        const char* element;
        std::vector<float> expected; // Enable, Level, Drive, HPF, Key
        std::vector<int> notified;
    };
    const std::vector<Row> rows = {
        { R"(<myPluginSettings mvLevel="0.25"/>)", { 1, 0.25f, 0, 0, 0.8f }, { 1 } },
        { R"(<mypluginsettings mvLevel="0.25"/>)", { 1, 0.25f, 0, 0, 0.8f }, { 1 } },
        { R"(<MYPLUGINSETTINGS mvLevel="1.7"/>)", { 1, 1.0f, 0, 0, 0.8f }, { 1 } },
        { R"(<MYPLUGINSETTINGS mvLevel="-3"/>)", { 1, 0.0f, 0, 0, 0.8f }, { 1 } },
        { R"(<MYPLUGINSETTINGS mvLevel="abc"/>)", { 1, 0.0f, 0, 0, 0.8f }, { 1 } },
        { R"(<MYPLUGINSETTINGS mvLevel="nan" mvKey="NaN"/>)", { 1, 0.5f, 0, 0, 0.8f }, {} },
        // Out-of-range values are assigned (and reported) even when the clamp leaves them where they were.
        { R"(<MYPLUGINSETTINGS mvDrive="inf" mvHPF="-inf"/>)", { 1, 0.5f, 1, 0, 0.8f }, { 2, 3 } },
        // Exponents too long for the framework's reader still read as the number they mean.
        { R"(<MYPLUGINSETTINGS mvLevel="0.7e5555555551" mvDrive="3e-00000000000001" mvKey="2e-5555555555"/>)",
          { 1, 1.0f, 0.3f, 0, 0.0f },
          { 1, 2, 4 } },
        { R"(<MYPLUGINSETTINGS mvEnable="0"/>)", { 0, 0.5f, 0, 0, 0.8f }, { 0 } },
        { R"(<MYPLUGINSETTINGS mvEnable="2"/>)", { 1, 0.5f, 0, 0, 0.8f }, {} },
        { R"(<MYPLUGINSETTINGS mvEnable="0.4"/>)", { 1, 0.5f, 0, 0, 0.8f }, {} },
        { R"(<MYPLUGINSETTINGS mvEnable="off"/>)", { 0, 0.5f, 0, 0, 0.8f }, { 0 } },
        { R"(<MYPLUGINSETTINGS MVLEVEL="0.1" other="3"><child mvLevel="0.2"/></MYPLUGINSETTINGS>)",
          { 1, 0.5f, 0, 0, 0.8f },
          {} },
        { R"(<MYPLUGINSETTINGS mvEnable="0" mvLevel="0.1234" mvDrive="0.3" mvHPF="0.6" mvKey="0.5"/>)",
          { 0, 0.123f, 0.3f, 0.6f, 0.5f },
          { 0, 1, 2, 3, 4 } },
        { R"(<OTHERSETTINGS mvLevel="0.25"/>)", { 1, 0.5f, 0, 0, 0.8f }, {} },
        { R"(not xml at all)", { 1, 0.5f, 0, 0, 0.8f }, {} },
        { R"(<MYPLUGINSETTINGS mvLevel=0.25/>)", { 1, 0.5f, 0, 0, 0.8f }, {} },
    };
    for (const auto& row : rows)
    {
        MorvaneAudioProcessor fresh;
        ParameterLog log (fresh);
        const auto blob = blobWithElement (row.element);
        fresh.setStateInformation (blob.getData(), (int) blob.getSize());

        std::vector<float> actual;
        for (auto* parameter : fresh.getParameters())
            actual.push_back (parameter->getValue());
        EXPECT_EQ (actual, row.expected) << row.element;
        EXPECT_EQ (log.changedIndices(), row.notified) << row.element;
    }
}

TEST_F (StateFixture, MalformedBlobsChangeNothing)
{
    processor.levelParam->setValueNotifyingHost (0.3f);
    const auto before = values();
    ParameterLog log (processor);

    const auto good = blobWithElement (R"(<MYPLUGINSETTINGS mvLevel="0.9"/>)");
    for (size_t size = 0; size <= 8; ++size)
        processor.setStateInformation (good.getData(), (int) size);

    auto wrongMagic = good;
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    load (wrongMagic);
    load (blobWithText (R"(<MYPLUGINSETTINGS mvLevel=0.9/>)"));
    // A processing instruction followed by text inside the element once hung the XML reader.
    load (blobWithElement (R"(<MYPLUGINSETTINGS mvLevel="0.9"><?x?>y</MYPLUGINSETTINGS>)"));
    load (blobWithElement (R"(<MYPLUGINSETTINGS mvLevel="0.9"><? ?> <!-- c --> y</MYPLUGINSETTINGS>)"));
    // Bytes that are not UTF-8 once sent the framework's XML reader past the end of the text.
    for (auto [offset, byte] : { std::pair { 20, 0xf0 }, std::pair { 40, 0xff } })
    {
        auto invalid = blobWithText (R"(<MYPLUGINSETTINGS mvLevel="0.9"/>)");
        static_cast<unsigned char*> (invalid.getData())[offset] = (unsigned char) byte;
        load (invalid);
    }
    load (blobWithText (R"(<MYPLUGINSETTINGS mvLevel="0.9"/>)", 0));
    processor.setStateInformation (nullptr, 0);

    EXPECT_EQ (values(), before);
    EXPECT_TRUE (log.changes.empty());
}

TEST_F (StateFixture, LengthBeyondTheDataIsClippedToWhatIsThere)
{
    const auto blob = blobWithText (R"(<MYPLUGINSETTINGS mvLevel="0.75"/>)", 100000);
    load (blob);
    EXPECT_EQ (processor.levelParam->get(), processor.levelParam->range.snapToLegalValue (0.75f));
}

TEST_F (StateFixture, SaveThenLoadRoundTripsWithoutNotifications)
{
    *processor.enableParam = false;
    processor.levelParam->setValueNotifyingHost (0.123f);
    processor.driveParam->setValueNotifyingHost (0.777f);
    processor.hpfParam->setValueNotifyingHost (0.001f);
    processor.keyParam->setValueNotifyingHost (3.0f / 11.0f);
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    const auto saved = values();

    ParameterLog log (processor);
    load (blob);
    EXPECT_TRUE (log.changes.empty());

    MorvaneAudioProcessor other;
    other.setStateInformation (blob.getData(), (int) blob.getSize());
    std::vector<float> restored;
    for (auto* parameter : other.getParameters())
        restored.push_back (parameter->getValue());
    EXPECT_EQ (restored, saved);
}

namespace
{
// Every construct a saved state's text can hold, so that cutting it anywhere leaves one unfinished.
constexpr auto everyConstruct =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <!-- saved --> <MYPLUGINSETTINGS mvLevel=\"0.9\" "
    "note='a &amp; b &#x41;&#66; &lt;&gt;&quot;&apos;'><child x=\"1\"/>text &#x3042; <![CDATA[ raw ]]> "
    "<!-- more --></MYPLUGINSETTINGS>";

// A blob that ends exactly where its text does, so a reader that runs past the text leaves the
// allocation (AddressSanitizer builds report it).
juce::MemoryBlock blobEndingWithText (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    return out.getMemoryBlock();
}

// Every state loads in well under a millisecond on an idle machine. What the bound catches is the
// framework's reader looping forever or taking quadratic time over 64 KiB (seconds at least); a
// machine busy enough to stretch even this thread's own processor time gets room to spare.
constexpr double loadsAtOnceMs = 1000.0;

double threadCpuMilliseconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec * 1000.0 + (double) now.tv_nsec / 1.0e6;
}

// The processor time a load takes on this thread: what the loader does, which a busy machine's
// other work does not add to (a wall clock would count the time the thread waited for a core).
double millisecondsToLoad (MorvaneAudioProcessor& processor, const juce::MemoryBlock& blob)
{
    const auto start = threadCpuMilliseconds();
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    return threadCpuMilliseconds() - start;
}
} // namespace

TEST_F (StateFixture, TextCutShortAnywhereChangesNothing)
{
    const std::string whole = everyConstruct;
    ParameterLog log (processor);
    for (size_t cut = 0; cut < whole.size(); ++cut)
    {
        load (blobEndingWithText (whole.substr (0, cut)));
        auto withZero = whole;
        withZero[cut] = '\0';
        load (blobEndingWithText (withZero));
    }
    EXPECT_TRUE (log.changes.empty()) << log.changes.size() << " changes, the first to parameter "
                                      << log.changes.front().index;

    load (blobEndingWithText (whole));
    EXPECT_EQ (processor.levelParam->get(), processor.levelParam->range.snapToLegalValue (0.9f));
}

TEST (StateText, AcceptsWellFormedStatesOnly)
{
    auto nested = [] (int depth)
    {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<a>";
        for (int i = 0; i < depth; ++i)
            text += "</a>";
        return text;
    };
    auto references = [] (int count)
    { return "<a b=\"" + juce::String::repeatedString ("&lt;", count).toStdString() + "\"/>"; };

    const std::pair<std::string, bool> cases[] = {
        { R"(<MYPLUGINSETTINGS mvEnable="1" mvLevel="0.5"/>)", true },
        { "<?xml version=\"1.0\"?>\n<!-- c --><?pi x?>\t<a b='1'></a > trailing junk <", true },
        { R"(<a>&#9;&#xA;&#13;&#x10FFFF;&#1114111;</a>)", true },
        { nested (StateText::maxElementDepth), true },
        { references (StateText::maxReferencesPerValue), true },
        { nested (StateText::maxElementDepth + 1), false },
        { references (StateText::maxReferencesPerValue + 1), false },
        { "<a b=\"" + std::string (StateText::maxTextBytes, 'x') + "\"/>", false },
        { "", false },
        { "   ", false },
        { "<a>", false },
        { "<a></b>", false },
        { "<a b=\"1\"c=\"2\"/>", false },
        { "< a/>", false },
        { "<a b=1/>", false },
        { "<a b=\"<\"/>", false },
        { "<1a/>", false },
        { "<a\xc3\xa9/>", false },
        { "<!DOCTYPE a><a/>", false },
        { "<a><?x?></a>", false },
        { "<a><!x></a>", false },
        { "<a>&AMP;</a>", false },
        { "<a>&nbsp;</a>", false },
        { "<a>&#0;</a>", false },
        { "<a>&#xD800;</a>", false },
        { "<a>&#x110000;</a>", false },
        { "<a>&#X41;</a>", false },
        { "<a>&#x0000041;</a>", false },
        { "<a>&#;</a>", false },
        { "<a>\xc0\x80</a>", false },
        { "<a>\xed\xa0\x80</a>", false },
        { "<a>\xf4\x90\x80\x80</a>", false },
        { "<a>\xe3\x81</a>", false },
    };
    for (const auto& [text, readable] : cases)
        EXPECT_EQ (StateText::isReadable (text), readable) << text.substr (0, 80);
}

// Damaged states from fuzzing (over-reads and endless loops in the framework's reader) and their
// relatives: each must load, or be refused, at once.
TEST_F (StateFixture, EveryCorpusStateLoadsInBoundedTime)
{
    int files = 0;
    double slowest = 0;
    for (const auto& entry :
         juce::RangedDirectoryIterator (juce::File (MORVANE_STATE_CORPUS), false, "*", juce::File::findFiles))
    {
        juce::MemoryBlock blob;
        entry.getFile().loadFileAsData (blob);
        const double ms = millisecondsToLoad (processor, blob);
        EXPECT_LT (ms, loadsAtOnceMs) << entry.getFile().getFileName();
        slowest = std::max (slowest, ms);
        ++files;
    }
    EXPECT_GT (files, 20);
    std::cout << files << " states, the slowest loaded in " << slowest << " ms\n";
}

// The most work a readable state can ask of the reader: the largest text, every value holding the
// most references.
TEST_F (StateFixture, TheLargestReadableStateLoadsQuickly)
{
    std::string text = "<MYPLUGINSETTINGS mvLevel=\"0.25\"";
    const auto value =
        " v=\"" + juce::String::repeatedString ("&amp;x", StateText::maxReferencesPerValue).toStdString() + "\"";
    while (text.size() + value.size() + 2 <= StateText::maxTextBytes)
        text += value;
    text += "/>";
    ASSERT_TRUE (StateText::isReadable (text));

    EXPECT_LT (millisecondsToLoad (processor, blobEndingWithText (text)), loadsAtOnceMs);
    EXPECT_EQ (processor.levelParam->get(), 0.25f);
}

// The blob's own round trip, without a processor: every value comes back as the float written.
TEST (SavedState, ReadsBackWhatItWrites)
{
    const SavedState::Values rows[] = { { 1.0f, 0.5f, 0.0f, 0.0f, 0.8f },
                                        { 0.0f, 1.0f, 0.001f, 0.999f, 0.0f },
                                        { 1.0f, 0.123f, 0.777f, 1.0e-6f, 3.0f / 11.0f } };
    for (const auto& values : rows)
    {
        juce::MemoryBlock blob;
        SavedState::write (values, blob);
        const auto reading = SavedState::read (blob.getData(), (int) blob.getSize());
        ASSERT_TRUE (reading.has_value());
        for (size_t i = 0; i < Parameters::count; ++i)
            EXPECT_EQ (static_cast<float> ((*reading)[i].value_or (-1.0)), values[i]) << Parameters::all[i].id;
    }
}
