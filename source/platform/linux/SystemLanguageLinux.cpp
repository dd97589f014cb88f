#include "SystemLanguage.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <memory>

namespace
{
juce::String environmentValue (const char* name)
{
    const char* value = std::getenv (name);
    return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
}

struct PatternDeleter
{
    void operator() (FcPattern* pattern) const { FcPatternDestroy (pattern); }
};

struct FontSetDeleter
{
    void operator() (FcFontSet* fonts) const { FcFontSetDestroy (fonts); }
};

using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;
using FontSet = std::unique_ptr<FcFontSet, FontSetDeleter>;

const FcChar8* fcString (const char* text)
{
    return reinterpret_cast<const FcChar8*> (text);
}

// "ja" covers "ja"; "zh" covers any of fontconfig's territorial variants ("zh-cn", "zh-tw", ...).
bool coversLanguage (FcPattern* font, const char* language)
{
    FcLangSet* languages = nullptr;
    return FcPatternGetLangSet (font, FC_LANG, 0, &languages) == FcResultMatch
        && FcLangSetHasLang (languages, fcString (language)) != FcLangDifferentLang;
}

void addFamilies (FcPattern* font, juce::StringArray& families)
{
    FcChar8* family = nullptr;

    for (int index = 0; FcPatternGetString (font, FC_FAMILY, index, &family) == FcResultMatch; ++index)
        families.addIfNotAlreadyThere (juce::String::fromUTF8 (reinterpret_cast<const char*> (family)));
}

// Fonts that give Latin letters a fixed width ("mono", or "dual" as in CJK fonts whose Latin is
// half-width) set the about box's Latin text like a terminal.
bool isProportional (FcPattern* font)
{
    int spacing = FC_PROPORTIONAL;
    return FcPatternGetInteger (font, FC_SPACING, 0, &spacing) != FcResultMatch || spacing == FC_PROPORTIONAL;
}

Pattern sansSerifPatternFor (const char* language)
{
    Pattern pattern (FcPatternCreate());
    FcPatternAddString (pattern.get(), FC_FAMILY, fcString ("sans-serif"));
    FcPatternAddString (pattern.get(), FC_LANG, fcString (language));
    FcConfigSubstitute (nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute (pattern.get());
    return pattern;
}
} // namespace

juce::String firstPreferredLanguage()
{
    // LANGUAGE is the user's priority list for messages; the locale variables name one language
    // each, in the order the C library consults them.
    const auto priorityList = environmentValue ("LANGUAGE").upToFirstOccurrenceOf (":", false, false);

    if (priorityList.isNotEmpty())
        return priorityList;

    for (const auto* name : { "LC_ALL", "LC_MESSAGES", "LANG" })
        if (const auto value = environmentValue (name); value.isNotEmpty())
            return value;

    return {};
}

juce::StringArray familiesCoveringLanguage (const juce::String& language)
{
    const auto code = language.substring (0, 2);
    const auto pattern = sansSerifPatternFor (code.toRawUTF8());
    FcResult result = FcResultNoMatch;
    const FontSet sorted (FcFontSort (nullptr, pattern.get(), FcFalse, nullptr, &result));
    juce::StringArray families;

    if (sorted == nullptr)
        return families;

    // fontconfig's order, with the proportional families ahead of the fixed-width ones.
    for (const bool proportional : { true, false })
        for (int index = 0; index < sorted->nfont; ++index)
            if (coversLanguage (sorted->fonts[index], code.toRawUTF8())
                && isProportional (sorted->fonts[index]) == proportional)
                addFamilies (sorted->fonts[index], families);

    return families;
}
