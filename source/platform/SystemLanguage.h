#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What the desktop says about the user's languages and the fonts for them. One implementation per
// platform, in platform/linux and platform/windows.

// The first entry of the user's preferred-language list, as the system names it: on Linux the
// first of LANGUAGE's colon-separated entries, else the first set one of LC_ALL, LC_MESSAGES and
// LANG ("ja_JP.UTF-8", "en"); on Windows the first of the user's preferred UI languages ("ja-JP").
// Empty when none is set.
juce::String firstPreferredLanguage();

// Installed families that cover the language of `language`'s first two characters, best match
// for a sans-serif first.
juce::StringArray familiesCoveringLanguage (const juce::String& language);
