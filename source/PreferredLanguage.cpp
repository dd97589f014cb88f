#include "PreferredLanguage.h"

#include <cstdlib>

namespace
{
juce::String environmentValue (const char* name)
{
    const char* value = std::getenv (name);
    return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
}

bool hasPrefix (const juce::String& language, const char* prefix)
{
    return language.substring (0, 2) == prefix;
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

bool isJapanese (const juce::String& language)
{
    return hasPrefix (language, "ja");
}

bool isChinese (const juce::String& language)
{
    return hasPrefix (language, "zh");
}
