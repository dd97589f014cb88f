// The alert font on this machine: the platform layer's answer to "which installed families cover
// Japanese" must give the framework a face it can load, with real glyphs.
#include "LanguageFont.h"
#include "SystemLanguage.h"

#include <gtest/gtest.h>

namespace
{
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}
} // namespace

class InstalledFonts : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI framework;
};

// The set-up installs a Japanese font the framework can load; kanji must come out as their own
// shapes, not as the one "missing glyph" box shared by every character a font lacks.
TEST_F (InstalledFonts, JapaneseAlertTextGetsRealGlyphs)
{
    applyLanguageFont ("ja_JP.UTF-8");

    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    const auto typeface = lookAndFeel.getTypefaceForFont (juce::Font());
    ASSERT_NE (typeface, nullptr);
    EXPECT_TRUE (familiesCoveringLanguage ("ja").contains (typeface->getName())) << typeface->getName();
    // The Latin text beside the Japanese is set proportionally, not in half-width cells.
    const juce::Font font (typeface);
    EXPECT_LT (font.getStringWidthFloat ("i"), font.getStringWidthFloat ("W")) << typeface->getName();

    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    typeface->getGlyphPositions (utf8 ("日本"), glyphs, offsets);
    ASSERT_EQ (glyphs.size(), 2);

    juce::Path sun, book;
    typeface->getOutlineForGlyph (glyphs[0], sun);
    typeface->getOutlineForGlyph (glyphs[1], book);
    EXPECT_FALSE (sun.isEmpty());
    EXPECT_NE (sun.getBounds(), book.getBounds());
}

TEST_F (InstalledFonts, OtherLanguagesKeepTheDefaultFont)
{
    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    const auto before = lookAndFeel.getTypefaceForFont (juce::Font())->getName();

    for (const auto* language : { "en_US.UTF-8", "JA_JP", "C", "" })
    {
        applyLanguageFont (language);
        EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font())->getName(), before) << language;
    }
}
