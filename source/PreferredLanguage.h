#pragma once

#include <juce_core/juce_core.h>

// The first entry of the user's preferred-language list, as the desktop hands it over: the first
// of LANGUAGE's colon-separated entries, else the first set one of LC_ALL, LC_MESSAGES and LANG
// (for example "ja_JP.UTF-8" or "en"). Empty when none is set.
juce::String firstPreferredLanguage();

// Only the first two characters count, compared case-sensitively: "JA_JP" is not Japanese.
bool isJapanese (const juce::String& language);
bool isChinese (const juce::String& language);
