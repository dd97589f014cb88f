#pragma once

#include "SystemLanguage.h"

// Only the first two characters count, compared case-sensitively: "JA_JP" is not Japanese.
bool isJapanese (const juce::String& language);
bool isChinese (const juce::String& language);
