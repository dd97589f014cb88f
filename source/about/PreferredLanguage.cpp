/*
 * Tells Japanese and Chinese language tags apart by comparing their first two characters with a
 * fixed prefix.
 */
#include "PreferredLanguage.h"

namespace
{
bool hasPrefix (const juce::String& language, const char* prefix)
{
    return language.substring (0, 2) == prefix;
}
} // namespace

bool isJapanese (const juce::String& language)
{
    return hasPrefix (language, "ja");
}

bool isChinese (const juce::String& language)
{
    return hasPrefix (language, "zh");
}
