/*
 * Picks a sans-serif family for Chinese or Japanese text and makes it the default. namedTypeface
 * maps the two-letter prefix to one fixed family. chooseLanguageTypeface keeps that family when it
 * is installed and otherwise takes the first installed family from a list that covers the
 * language. applyLanguageFont passes in the system's families and sets the chosen one on the
 * default look-and-feel.
 */
#include "LanguageFont.h"

#include "PreferredLanguage.h"
#include "SystemLanguage.h"

namespace
{
constexpr auto chineseTypeface = "PingFang SC";
constexpr auto japaneseTypeface = "Arial Unicode MS";

juce::String namedTypeface (const juce::String& language)
{
    if (isChinese (language))
        return chineseTypeface;

    if (isJapanese (language))
        return japaneseTypeface;

    return {};
}

juce::String firstInstalled (const juce::StringArray& candidates, const juce::StringArray& installedFamilies)
{
    // The candidates' order decides, not the installed list's order; no match gives empty.
    for (const auto& family : candidates)
        if (installedFamilies.contains (family))
            return family;

    return {};
}
} // namespace

juce::String chooseLanguageTypeface (const juce::String& language, const juce::StringArray& installedFamilies,
                                     const juce::StringArray& familiesCoveringLanguage)
{
    const auto named = namedTypeface (language);

    if (named.isEmpty() || installedFamilies.contains (named))
        return named;

    return firstInstalled (familiesCoveringLanguage, installedFamilies);
}

void applyLanguageFont (const juce::String& language)
{
    // For other languages this returns before the system's typefaces are listed at all.
    if (namedTypeface (language).isEmpty())
        return;

    const auto typeface =
        chooseLanguageTypeface (language, juce::Font::findAllTypefaceNames(), familiesCoveringLanguage (language));

    // When no family is found, the default typeface is left as it was.
    if (typeface.isNotEmpty())
        juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName (typeface);
}
