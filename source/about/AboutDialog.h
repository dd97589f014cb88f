#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

struct AboutTexts
{
    juce::String title;
    juce::String message;
};

struct UpdateQuestionTexts
{
    juce::String title;
    juce::String message;
    juce::String acceptButton;
    juce::String declineButton;
};

// Japanese when `language` begins with "ja", English otherwise. The version line and the
// copyright line read the same in both.
AboutTexts aboutTextsFor (const juce::String& language);
UpdateQuestionTexts updateQuestionTextsFor (const juce::String& language);

// What a click on the logo or the update badge opens, in the user's preferred language: with a
// newer release announced, the question whether to open the maker's web page (declining leads to
// the about box); otherwise the about box. Both are modal but return at once. Each new alert
// replaces the one in `updateAlert` or `aboutAlert` (a dismissed one: an open one is modal and
// keeps the editor from being clicked). Both must belong to `editor` and die with it: a dismissal
// reported after the editor is gone does nothing.
void showAboutDialog (juce::Component& editor,
                      std::unique_ptr<juce::AlertWindow>& updateAlert,
                      std::unique_ptr<juce::AlertWindow>& aboutAlert,
                      bool updateAvailable);
