/*
 * Checks that the first preferred language, read from the locale variables, picks both the dialog
 * texts and a typeface. LocaleEnvironment sets the variables for one case and puts the test's own
 * values back when it goes out of scope, so cases cannot leak into each other.
 * chooseLanguageTypeface is given an installed list and a covering list. The cases show that a
 * family named for the language wins if installed, that a covering family is used only when
 * installed, and that anything else gives an empty name, which keeps the default.
 */
#include "AboutDialog.h"
#include "LanguageFont.h"
#include "PreferredLanguage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace
{
// The order the cases show for precedence: LANGUAGE first, then LC_ALL, LC_MESSAGES, LANG. Values
// is indexed in this same order.
constexpr const char* localeVariables[] = { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG" };

// Sets the four variables for one case (nullopt = unset) and restores the test's own afterwards.
class LocaleEnvironment
{
public:
    using Values = std::optional<std::string>[std::size (localeVariables)];

    explicit LocaleEnvironment (const Values& values)
    {
        for (size_t index = 0; index < std::size (localeVariables); ++index)
        {
            // Each variable is saved before the same iteration overwrites it. A variable that is
            // set but empty is saved as an empty string, which is distinct from nullopt (unset).
            if (const char* old = std::getenv (localeVariables[index]))
                saved[index] = old;

            assign (localeVariables[index], values[index]);
        }
    }

    // Unsets the variables that were unset before and rewrites the rest, so later tests see the
    // original environment.
    ~LocaleEnvironment()
    {
        for (size_t index = 0; index < std::size (localeVariables); ++index)
            assign (localeVariables[index], saved[index]);
    }

private:
    // nullopt removes the variable rather than setting it empty. The overwrite flag of 1 replaces
    // any existing value.
    static void assign (const char* name, const std::optional<std::string>& value)
    {
        if (value.has_value())
            setenv (name, value->c_str(), 1);
        else
            unsetenv (name);
    }

    // Entries stay nullopt unless the constructor found the variable set.
    Values saved;
};

juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// Holds one named family per typeface the first test expects. Because that test's covering list is
// empty, any non-empty choice must come from these names.
const juce::StringArray everyNamedFamilyInstalled { "DejaVu Sans", "Arial Unicode MS", "PingFang SC" };
} // namespace

TEST (PreferredLanguage, FirstEntryDecidesTextsAndFont)
{
    constexpr auto unset = std::nullopt;
    struct Case
    {
        LocaleEnvironment::Values environment; // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
        const char* language;
        bool japaneseTexts;
        const char* typeface;
    };
    // Row with "" for LANGUAGE and LC_ALL: empty values are passed over like unset ones, so
    // LC_MESSAGES gives ja_JP.UTF-8. "JA_JP" shows that matching is case-sensitive. "en:ja" shows
    // that only the first colon-separated entry counts.
    const Case cases[] = {
        { { unset, unset, unset, "ja_JP.UTF-8" }, "ja_JP.UTF-8", true, "Arial Unicode MS" },
        { { "ja", unset, unset, "en_US.UTF-8" }, "ja", true, "Arial Unicode MS" },
        { { unset, unset, unset, "en_US.UTF-8" }, "en_US.UTF-8", false, "" },
        { { unset, "zh_TW.UTF-8", unset, "ja_JP.UTF-8" }, "zh_TW.UTF-8", false, "PingFang SC" },
        { { unset, unset, unset, "JA_JP" }, "JA_JP", false, "" },
        { { unset, "C", unset, "ja_JP.UTF-8" }, "C", false, "" },
        { { unset, unset, "POSIX", "ja_JP.UTF-8" }, "POSIX", false, "" },
        { { "", "", "ja_JP.UTF-8", "en_US.UTF-8" }, "ja_JP.UTF-8", true, "Arial Unicode MS" },
        { { unset, unset, unset, unset }, "", false, "" },
        { { "en:ja", unset, unset, "ja_JP.UTF-8" }, "en", false, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.language);
        // Declared inside the loop, so the destructor restores the environment before the next
        // case sets its own.
        const LocaleEnvironment environment (c.environment);

        const auto language = firstPreferredLanguage();
        EXPECT_EQ (language, c.language);
        // Comparing the title alone is enough to tell which set of texts was chosen.
        EXPECT_EQ (aboutTextsFor (language).title, c.japaneseTexts ? utf8 ("Morvaneについて") : "About Morvane");
        EXPECT_EQ (chooseLanguageTypeface (language, everyNamedFamilyInstalled, {}), c.typeface);
    }
}

TEST (LanguageFont, MissingNamedFamilyGivesWayToAnInstalledOneCoveringTheLanguage)
{
    struct Case
    {
        const char* language;
        juce::StringArray installed;
        juce::StringArray covering;
        const char* typeface;
    };
    // The third row shows an installed named family beating an installed covering one. The second
    // row shows that a covering family which is not installed is skipped, even when it is listed
    // first.
    const Case cases[] = {
        { "ja_JP.UTF-8", { "DejaVu Sans", "IPAGothic" }, { "IPAGothic" }, "IPAGothic" },
        // Families only fontconfig sees (collections the framework cannot load) are passed over.
        { "ja", { "DejaVu Sans", "IPAGothic" }, { "Noto Sans CJK JP", "IPAGothic" }, "IPAGothic" },
        { "ja", { "IPAGothic", "Arial Unicode MS" }, { "IPAGothic" }, "Arial Unicode MS" },
        { "zh_CN.UTF-8", { "DejaVu Sans", "Droid Sans Fallback" }, { "Droid Sans Fallback" }, "Droid Sans Fallback" },
        // Nothing installed covers it: the default stays rather than a name that renders nothing.
        { "ja", { "DejaVu Sans" }, { "Noto Sans CJK JP" }, "" },
        { "en_US.UTF-8", { "DejaVu Sans", "IPAGothic" }, { "IPAGothic" }, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.language);
        EXPECT_EQ (chooseLanguageTypeface (c.language, c.installed, c.covering), c.typeface);
    }
}

TEST (AboutTexts, VersionCreditsAndCopyrightInBothLanguages)
{
    // Any locale that is not Japanese, here a British one, gets the English texts.
    const auto english = aboutTextsFor ("en_GB.UTF-8");
    EXPECT_EQ (english.title, "About Morvane");
    EXPECT_EQ (english.message, "Version:1.0.6\n"
                                "\n"
                                "Sound design : Haruto Kisaragi\n"
                                "UI Design : Lena Marsh\n"
                                "Development : Tomas Verhoeven\n"
                                "Distribute : QUILLON-AUDIO\n"
                                "\n"
                                "Copyright (c) 2024 QUILLON-AUDIO. All rights reserved.");

    const auto japanese = aboutTextsFor ("ja_JP.UTF-8");
    EXPECT_EQ (japanese.title, utf8 ("Morvaneについて"));
    EXPECT_EQ (japanese.message, utf8 ("Version:1.0.6\n"
                                       "\n"
                                       "サウンドデザイン : Haruto Kisaragi\n"
                                       "UIデザイン : Lena Marsh\n"
                                       "開発 : Tomas Verhoeven\n"
                                       "販売 : QUILLON-AUDIO\n"
                                       "\n"
                                       "Copyright (c) 2024 QUILLON-AUDIO. All rights reserved."));
}

TEST (AboutTexts, UpdateQuestionInBothLanguages)
{
    // A French locale falls back to English, while a bare "ja" is enough for Japanese.
    const auto english = updateQuestionTextsFor ("fr_FR.UTF-8");
    EXPECT_EQ (english.title, "New Morvane is released");
    EXPECT_EQ (english.message, "Do you want to get the new version ? ");
    EXPECT_EQ (english.acceptButton, "Yes, open the webpage");
    EXPECT_EQ (english.declineButton, "No, check later");

    const auto japanese = updateQuestionTextsFor ("ja");
    EXPECT_EQ (japanese.title, utf8 ("新しいバージョンのMorvaneがリリースされています"));
    EXPECT_EQ (japanese.message, utf8 ("Webサイトから新しいバージョンを入手しますか？ "));
    EXPECT_EQ (japanese.acceptButton, utf8 ("はい"));
    EXPECT_EQ (japanese.declineButton, utf8 ("いいえ"));
}
