#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The sans-serif family the alert windows should use for `language`, or empty to keep the
// framework's default. The families named for Chinese and Japanese are not found on every system;
// when the named one is not among `installedFamilies`, the first installed family of
// `familiesCoveringLanguage` stands in, so that the texts never render as empty boxes.
juce::String chooseLanguageTypeface (const juce::String& language, const juce::StringArray& installedFamilies,
                                     const juce::StringArray& familiesCoveringLanguage);

// Sets the default look-and-feel's sans-serif typeface for `language`. Process-wide, and it stays.
void applyLanguageFont (const juce::String& language);
