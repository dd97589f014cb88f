// Windows names the user's interface languages itself; under Wine it takes them from the Unix
// locale variables it starts in, which the test set-up chooses per run (MORVANE_EXPECTED_LANGUAGE
// holds the language that run must see).
#include "AboutDialog.h"
#include "PreferredLanguage.h"

#include <gtest/gtest.h>

TEST (WindowsPreferredLanguage, FirstUiLanguageDecidesTheTexts)
{
    const auto expected = juce::SystemStats::getEnvironmentVariable ("MORVANE_EXPECTED_LANGUAGE", {});
    ASSERT_TRUE (expected.isNotEmpty()) << "run through ctest, which sets the language";

    const auto language = firstPreferredLanguage();
    // Windows' own form: a language tag such as "ja-JP", not a POSIX locale name.
    EXPECT_TRUE (language.startsWith (expected + "-")) << language;
    EXPECT_FALSE (language.containsAnyOf ("_.@")) << language;
    EXPECT_EQ (isJapanese (language), expected == "ja");
    EXPECT_EQ (aboutTextsFor (language).title,
               expected == "ja" ? juce::String::fromUTF8 ("Morvaneについて") : juce::String ("About Morvane"));
}
