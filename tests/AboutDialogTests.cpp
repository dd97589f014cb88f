#include "AboutDialog.h"
#include "TestSupport.h"
#include "WindowManagerAtoms.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

// The editor's part in the dialogs: it owns both alert windows, which die with it.
struct StandInEditor : juce::Component
{
    std::unique_ptr<juce::AlertWindow> updateAlert, aboutAlert;
};

using AlertPointer = juce::Component::SafePointer<juce::AlertWindow>;

class AboutDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The framework opens web pages with the first xdg-open on PATH; ours only notes the address,
        // in a file that appears whole.
        tools.createDirectory();
        // The script writes the address to a ".part" file and only then renames it, so
        // existsAsFile turns true only once the whole address is there and waitForOpenedPage never
        // reads half of it.
        const auto stub = tools.getChildFile ("xdg-open");
        const auto page = openedPage().getFullPathName();
        stub.replaceWithText ("#!/bin/sh\nprintf '%s' \"$1\" > '" + page + ".part' && mv '" + page + ".part' '" + page
                                  + "'\n",
                              false, false, "\n");
        stub.setExecutePermission (true);
        savedPath = std::getenv ("PATH");
        // Prepending the temporary directory makes the framework find the script before any real
        // xdg-open on the machine.
        setenv ("PATH", (tools.getFullPathName() + ":" + savedPath).toRawUTF8(), 1);
        useLanguage ("en_US");
    }

    void TearDown() override
    {
        // PATH and LANGUAGE are process-wide, so they are put back before the next test's SetUp
        // reads them.
        setenv ("PATH", savedPath.toRawUTF8(), 1);
        unsetenv ("LANGUAGE");
        tools.deleteRecursively();
    }

    static void useLanguage (const char* language) { setenv ("LANGUAGE", language, 1); }

    static void dispatch() { morvane::test::dispatchPosted(); }

    juce::File openedPage() const { return tools.getChildFile ("opened"); }

    juce::String waitForOpenedPage() const
    {
        // EXPECT rather than ASSERT, so a page that never appears is reported and the comparison
        // with the returned text still runs.
        EXPECT_TRUE (morvane::test::dispatchUntil ([this] { return openedPage().existsAsFile(); }));
        return openedPage().loadFileAsString();
    }

    void open (bool updateAvailable)
    {
        showAboutDialog (*editor, editor->updateAlert, editor->aboutAlert, updateAvailable);
    }

    static void click (juce::AlertWindow& alert, const juce::String& caption)
    {
        // Looks among the alert's children for the first TextButton with exactly this caption,
        // padding spaces included.
        for (auto* child : alert.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child);
                button != nullptr && button->getButtonText() == caption)
            {
                // triggerClick only posts the click, so dispatch() must deliver it and the modal
                // callback it causes before the caller looks at the alerts.
                button->triggerClick();
                dispatch();
                return;
            }

        // FAIL returns from this helper only; the calling test goes on and reports its own
        // failures as well.
        FAIL() << "no button " << caption;
    }

    static void pressEscape (juce::AlertWindow& alert)
    {
        // Through a Component reference the public virtual keyPressed is reachable; the call still
        // lands on the alert's own key handling.
        static_cast<juce::Component&> (alert).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        dispatch();
    }

    static juce::StringArray captionsOf (const juce::AlertWindow& alert)
    {
        juce::StringArray captions;

        for (auto* child : alert.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                captions.add (button->getButtonText());

        return captions;
    }

    static bool shows (const juce::AlertWindow& alert, const juce::String& title, const juce::String& message)
    {
        // The dialog's description is the title and the message joined by ". ", so both texts are
        // checked through it.
        return alert.getName() == title && alert.getDescription() == title + ". " + message;
    }

    static int visibleAlerts()
    {
        int count = 0;

        // Only AlertWindows on the desktop that are visible count; a dismissed alert that its slot
        // still holds is hidden and does not.
        for (int index = 0; index < juce::Desktop::getInstance().getNumComponents(); ++index)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (index)))
                count += alert->isVisible() ? 1 : 0;

        return count;
    }

    // Members are built in this order, so the atoms exist before the framework starts, and torn
    // down in reverse, so the editor and its alerts go before the framework shuts down.
    morvane::test::WindowManagerAtoms desktop;
    juce::ScopedJuceInitialiser_GUI framework;
    // A fresh Uuid gives each fixture its own directory, so runs never share a stub or an "opened"
    // file.
    const juce::File tools = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getChildFile ("morvane-browser-" + juce::Uuid().toString());
    juce::String savedPath;
    std::unique_ptr<StandInEditor> editor = std::make_unique<StandInEditor>();
};
} // namespace

TEST_F (AboutDialog, WithoutReleaseShowsTheAboutBoxAndKeepsItHiddenAfterOk)
{
    open (false);

    ASSERT_NE (editor->aboutAlert, nullptr);
    EXPECT_EQ (editor->updateAlert, nullptr);
    auto& about = *editor->aboutAlert;
    const auto texts = aboutTextsFor ("en_US");
    EXPECT_TRUE (shows (about, texts.title, texts.message));
    EXPECT_EQ (about.getAlertType(), juce::MessageBoxIconType::NoIcon);
    EXPECT_EQ (captionsOf (about), juce::StringArray ("  OK  "));
    EXPECT_TRUE (about.isCurrentlyModal() && about.isVisible());

    click (about, "  OK  ");
    // Dismissing keeps the same window in its slot, only hidden and no longer modal; it is
    // destroyed when the dialog is opened again.
    EXPECT_EQ (editor->aboutAlert.get(), &about);
    EXPECT_FALSE (about.isCurrentlyModal() || about.isVisible());
}

TEST_F (AboutDialog, ReopeningDestroysTheDismissedAboutBox)
{
    open (false);
    // A SafePointer turns null when its component is deleted, which is how the test sees the first
    // box destroyed by the second open.
    const AlertPointer first = editor->aboutAlert.get();
    pressEscape (*first);

    open (false);
    EXPECT_EQ (first, nullptr);
    ASSERT_NE (editor->aboutAlert, nullptr);
    EXPECT_TRUE (editor->aboutAlert->isVisible());
    EXPECT_EQ (visibleAlerts(), 1);
}

TEST_F (AboutDialog, ReleaseAnnouncedAsksTheQuestionInTheUsersLanguage)
{
    for (const auto* language : { "en_US", "ja_JP" })
    {
        useLanguage (language);
        editor = std::make_unique<StandInEditor>();
        open (true);

        ASSERT_NE (editor->updateAlert, nullptr);
        const auto question = updateQuestionTextsFor (language);
        auto& alert = *editor->updateAlert;
        EXPECT_TRUE (shows (alert, question.title, question.message)) << language;
        EXPECT_EQ (alert.getAlertType(), juce::MessageBoxIconType::WarningIcon);
        // The accept caption comes first, then the decline caption, in the language being tested.
        EXPECT_EQ (captionsOf (alert), juce::StringArray (question.acceptButton, question.declineButton));
        EXPECT_TRUE (alert.isCurrentlyModal());
        EXPECT_EQ (editor->aboutAlert, nullptr);
    }
}

// The about box that follows shows the texts of the moment the question was asked, even when the
// language changed meanwhile.
TEST_F (AboutDialog, DecliningOrEscapeLeadsToTheCarriedAboutBox)
{
    // The two ways of refusing the update question; each must lead to the same about box.
    const std::function<void (juce::AlertWindow&)> refusals[] = {
        [] (juce::AlertWindow& alert) { click (alert, "No, check later"); },
        [] (juce::AlertWindow& alert) { pressEscape (alert); },
    };

    for (const auto& refuse : refusals)
    {
        open (true);
        auto& question = *editor->updateAlert;
        useLanguage ("ja_JP");
        refuse (question);
        // Back to en_US before checking, so the about box's texts are compared with the language
        // that was current when the question opened.
        useLanguage ("en_US");

        EXPECT_FALSE (question.isVisible() || question.isCurrentlyModal());
        ASSERT_NE (editor->aboutAlert, nullptr);
        const auto texts = aboutTextsFor ("en_US");
        EXPECT_TRUE (shows (*editor->aboutAlert, texts.title, texts.message));
        EXPECT_TRUE (editor->aboutAlert->isCurrentlyModal());
        pressEscape (*editor->aboutAlert);
    }

    // Neither refusal may open a web page.
    EXPECT_FALSE (openedPage().exists());
}

TEST_F (AboutDialog, AcceptingOpensTheMakersPageAndNothingElse)
{
    open (true);
    click (*editor->updateAlert, "Yes, open the webpage");

    // Accepting hands exactly the update host's root page to the browser and shows no about box
    // afterwards.
    EXPECT_EQ (waitForOpenedPage(), "https://" MORVANE_UPDATE_HOST "/");
    EXPECT_EQ (editor->aboutAlert, nullptr);
    EXPECT_EQ (visibleAlerts(), 0);
}

// Closing the window destroys its open alert; the framework reports that dismissal only later,
// when the callback must find the editor gone and leave everything alone.
TEST_F (AboutDialog, LateDismissalAfterTheEditorIsGoneDoesNothing)
{
    for (const bool updateAvailable : { false, true })
    {
        editor = std::make_unique<StandInEditor>();
        open (updateAvailable);
        editor.reset();
        dispatch();

        EXPECT_EQ (visibleAlerts(), 0);
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    }

    EXPECT_FALSE (openedPage().exists());
}
