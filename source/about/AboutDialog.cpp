/*
 * Builds the about box and the update question as alert windows whose texts are Japanese or
 * English by the preferred language. showAboutDialog reads that language and then either asks
 * about the update or shows the about box; declining the question leads on to the about box, and
 * accepting opens the maker's web page in the browser. The caller's unique_ptrs own both windows;
 * each dismissal callback holds references to those pointers and a safe pointer to the editor, and
 * it touches them only while the editor still exists.
 */
#include "AboutDialog.h"

#include "PreferredLanguage.h"
#include "UpdateCheck.h"

namespace
{
constexpr auto productName = JucePlugin_Name;
constexpr auto versionString = JucePlugin_VersionString;
constexpr auto okButton = "  OK  ";
constexpr auto copyrightNotice = "Copyright (c) 2024 QUILLON-AUDIO. All rights reserved.";
constexpr auto roleSeparator = " : ";

// The alert windows' button results; closing with Escape reports 0.
constexpr int acceptResult = 1;
// okResult shares acceptResult's value, but only the about box uses it, and its callback ignores
// the result.
constexpr int declineResult = 2;
constexpr int okResult = 1;

// One credit line: the role in either language and a name that reads the same in both.
struct Credit
{
    const char* englishRole;
    const char* japaneseRole;
    const char* name;
};

constexpr Credit credits[] = {
    { "Sound design", "サウンドデザイン", "Haruto Kisaragi" },
    { "UI Design", "UIデザイン", "Lena Marsh" },
    { "Development", "開発", "Tomas Verhoeven" },
    { "Distribute", "販売", "QUILLON-AUDIO" },
};

// The Japanese literals are UTF-8 bytes, so they must be read as UTF-8 rather than passed as a
// plain char pointer.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// Each credit gives "role : name" and a newline, so the text always ends in a newline.
juce::String creditLines (bool japanese)
{
    juce::String lines;

    for (const auto& credit : credits)
        lines << utf8 (japanese ? credit.japaneseRole : credit.englishRole) << roleSeparator << credit.name << "\n";

    return lines;
}

using Editor = juce::Component::SafePointer<juce::Component>;

// Dismissed windows stay with the editor, hidden, until replaced or destroyed with it.
void putAway (juce::AlertWindow& alert)
{
    // The window is hidden but not deleted; the next alert assigned to the same unique_ptr
    // destroys it.
    alert.exitModalState (0);
    alert.setVisible (false);
}

void presentModally (juce::AlertWindow& alert, std::function<void (int)> onDismissed)
{
    // The final false keeps JUCE from deleting the window on dismissal, because the unique_ptr
    // owns it; the call returns at once and the callback runs later.
    alert.enterModalState (true, juce::ModalCallbackFunction::create (std::move (onDismissed)), false);
    alert.grabKeyboardFocus();
}

void showAboutBox (juce::Component& editor, std::unique_ptr<juce::AlertWindow>& aboutAlert, const AboutTexts& texts)
{
    aboutAlert = std::make_unique<juce::AlertWindow> (texts.title, texts.message, juce::MessageBoxIconType::NoIcon);
    aboutAlert->addButton (okButton, okResult);

    // The callback holds a reference to the pointer, not to the window, and that pointer lives
    // only as long as the editor, hence the check. OK and Escape both just put the box away.
    presentModally (*aboutAlert, [safeEditor = Editor (&editor), &aboutAlert] (int)
    {
        if (safeEditor != nullptr)
            putAway (*aboutAlert);
    });
}

void askAboutUpdate (juce::Component& editor,
                     std::unique_ptr<juce::AlertWindow>& updateAlert,
                     std::unique_ptr<juce::AlertWindow>& aboutAlert,
                     const juce::String& language)
{
    // The about texts are built now as well and carried in the callback, so the box shown after
    // declining uses the same language.
    const auto question = updateQuestionTextsFor (language);
    updateAlert = std::make_unique<juce::AlertWindow> (question.title, question.message, juce::MessageBoxIconType::WarningIcon);
    updateAlert->addButton (question.acceptButton, acceptResult);
    updateAlert->addButton (question.declineButton, declineResult);

    presentModally (*updateAlert,
                    [safeEditor = Editor (&editor), &updateAlert, &aboutAlert, about = aboutTextsFor (language)] (int result)
    {
        // With the editor gone, the referenced unique_ptrs are gone too, so nothing may be
        // touched.
        if (safeEditor == nullptr)
            return;

        putAway (*updateAlert);

        // Escape gives 0, which is not acceptResult, so it leads to the about box just as
        // declining does.
        if (result == acceptResult)
            juce::URL (makerWebPageUrl()).launchInDefaultBrowser();
        else
            showAboutBox (*safeEditor, aboutAlert, about);
    });
}
} // namespace

AboutTexts aboutTextsFor (const juce::String& language)
{
    const bool japanese = isJapanese (language);
    const auto title = japanese ? productName + utf8 ("について") : "About " + juce::String (productName);
    const auto message = juce::String ("Version:") + versionString + "\n\n" + creditLines (japanese) + "\n" + copyrightNotice;
    return { title, message };
}

UpdateQuestionTexts updateQuestionTextsFor (const juce::String& language)
{
    if (isJapanese (language))
        return { utf8 ("新しいバージョンの") + productName + utf8 ("がリリースされています"),
                 utf8 ("Webサイトから新しいバージョンを入手しますか？ "),
                 utf8 ("はい"),
                 utf8 ("いいえ") };

    return { "New " + juce::String (productName) + " is released",
             "Do you want to get the new version ? ",
             "Yes, open the webpage",
             "No, check later" };
}

void showAboutDialog (juce::Component& editor,
                      std::unique_ptr<juce::AlertWindow>& updateAlert,
                      std::unique_ptr<juce::AlertWindow>& aboutAlert,
                      bool updateAvailable)
{
    // An empty or unknown language gives the English texts.
    const auto language = firstPreferredLanguage();

    if (updateAvailable)
        askAboutUpdate (editor, updateAlert, aboutAlert, language);
    else
        showAboutBox (editor, aboutAlert, aboutTextsFor (language));
}
