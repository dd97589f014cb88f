#include "SystemLanguage.h"

#include <windows.h>

#include <vector>

namespace
{
// The faces Windows itself sets Japanese and Chinese interface text in, ahead of whatever else the
// system has for the language.
juce::StringArray systemInterfaceFaces (const juce::String& code)
{
    if (code == "ja")
        return { "Yu Gothic UI", "Meiryo UI" };
    if (code == "zh")
        return { "Microsoft YaHei UI", "Microsoft JhengHei UI" };
    return {};
}

BYTE characterSetFor (const juce::String& code)
{
    if (code == "ja")
        return SHIFTJIS_CHARSET;
    if (code == "zh")
        return GB2312_CHARSET;
    return DEFAULT_CHARSET;
}

struct Families
{
    juce::StringArray proportional, fixedWidth;
};

int CALLBACK addFamily (const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM found)
{
    const auto name = juce::String (font->lfFaceName);
    auto& families = *reinterpret_cast<Families*> (found);
    // "@" names the vertical-writing twin of a face.
    if (! name.startsWithChar ('@'))
        ((font->lfPitchAndFamily & 3) == FIXED_PITCH ? families.fixedWidth : families.proportional)
            .addIfNotAlreadyThere (name);
    return 1;
}

// Fonts that give Latin letters a fixed width (as CJK fonts whose Latin is half-width do) set the
// about box's Latin text like a terminal: the proportional families come first.
juce::StringArray familiesWithCharacterSet (BYTE characterSet)
{
    Families families;
    LOGFONTW query {};
    query.lfCharSet = characterSet;
    if (auto* context = GetDC (nullptr))
    {
        EnumFontFamiliesExW (context, &query, addFamily, reinterpret_cast<LPARAM> (&families), 0);
        ReleaseDC (nullptr, context);
    }
    families.proportional.addArray (families.fixedWidth);
    families.proportional.removeDuplicates (false);
    return families.proportional;
}
} // namespace

juce::String firstPreferredLanguage()
{
    ULONG count = 0, length = 0;
    if (! GetUserPreferredUILanguages (MUI_LANGUAGE_NAME, &count, nullptr, &length) || length == 0)
        return {};
    // A list of names, each ending in a null, the whole ending in another.
    std::vector<WCHAR> names (length);
    if (! GetUserPreferredUILanguages (MUI_LANGUAGE_NAME, &count, names.data(), &length) || count == 0)
        return {};
    return juce::String (names.data());
}

juce::StringArray familiesCoveringLanguage (const juce::String& language)
{
    const auto code = language.substring (0, 2);
    const auto characterSet = characterSetFor (code);
    if (characterSet == DEFAULT_CHARSET)
        return {};

    const auto covering = familiesWithCharacterSet (characterSet);
    juce::StringArray families;
    for (const auto& face : systemInterfaceFaces (code))
        if (covering.contains (face))
            families.add (face);
    families.addArray (covering);
    families.removeDuplicates (false);
    return families;
}
