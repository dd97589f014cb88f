// The window in-process: layout, the 50 ms refresh, the intro, clicks and drags, and the composed
// background. Tests that need the window on screen use the X server ./run test provides.
#include "ArtworkComposition.h"
#include "CommaDecimalLocale.h"
#include "Desktop.h"
#include "ImageCatalogue.h"
#include "PictureCompare.h"
#include "PluginEditor.h"
#include "TestSupport.h"
#include "WindowLayout.h"
#include "WindowManagerAtoms.h"

#include <functional>
#include <thread>

using namespace morvane::test;
using Role = ImageCatalogue::Role;

namespace
{
// The window tests' X server runs no window manager; its atoms must exist before any window opens.
const auto* const xServer = testing::AddGlobalTestEnvironment (windowManagerAtomsEnvironment());

// A transparent window-sized software image, the common empty base both sides of a comparison
// start from.
juce::Image blankWindowImage()
{
    return juce::Image (juce::Image::ARGB, 480, 640, true, juce::SoftwareImageType());
}

::testing::AssertionResult sameRegion (const juce::Image& actual, const juce::Image& expected,
                                       juce::Rectangle<int> area)
{
    // Compares only the given area, row by row, and reports the first pixel that differs.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (actual.getPixelAt (x, y) != expected.getPixelAt (x, y))
                return ::testing::AssertionFailure() << "first difference at " << x << ", " << y;
    return ::testing::AssertionSuccess();
}

void runMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// True when a picture taken from the server shows the colours of a painted one, whose alpha the
// server does not keep.
bool showsOpaque (const juce::Image& shown, const juce::Image& painted)
{
    // Pictures of different sizes never match, so a wrong scale fails here rather than by reading
    // outside one of them.
    if (shown.getBounds() != painted.getBounds())
        return false;
    for (int y = 0; y < shown.getHeight(); ++y)
        for (int x = 0; x < shown.getWidth(); ++x)
            if (shown.getPixelAt (x, y) != painted.getPixelAt (x, y).withAlpha (1.0f))
                return false;
    return true;
}

// What the X server shows of a window that sits in a peer of its own.
juce::Image shownBy (juce::Component& window)
{
    // The window must already be on the desktop, or it has no peer to take pixels from.
    return morvane::tools::windowPixels (window.getPeer()->getNativeHandle());
}

// Members are built in order: framework, processor, then the editor the processor creates; the
// reference below points into that owned editor.
struct EditorFixture : testing::Test
{
    juce::ScopedJuceInitialiser_GUI framework;
    MorvaneAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> owned { processor.createEditor() };
    // dynamic_cast to a reference throws if the processor made any other kind of editor, so every
    // test starts from this exact class.
    MorvaneAudioProcessorEditor& editor = dynamic_cast<MorvaneAudioProcessorEditor&> (*owned);

    // The editor goes first, while the processor and the framework it refers to still exist.
    ~EditorFixture() override { owned.reset(); }

    // Taking a snapshot paints the editor and its children once into an image, so each call is
    // exactly one paint of the intro overlay.
    void paintOnce() { editor.createComponentSnapshot (editor.getLocalBounds()); }

    juce::MouseEvent mouseAt (juce::Component& target, juce::Point<float> position, juce::Point<float> downAt,
                              juce::ModifierKeys extra = {}, int clicks = 1)
    {
        // The left button is always held, plus any extra modifiers; the last argument marks the
        // event as a drag whenever it is away from where the press began.
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(),
                 position,
                 extra.withFlags (juce::ModifierKeys::leftButtonModifier),
                 1.0f,
                 0.0f,
                 0.0f,
                 0.0f,
                 0.0f,
                 &target,
                 &target,
                 now,
                 downAt,
                 now,
                 clicks,
                 position != downAt };
    }

    // For tests that look at the window between ticks: from here on only the test ticks, so the
    // refresh cannot relight a key or reset a switch while a click is on its way.
    void tickByHandOnly() { editor.stopTimer(); }

    void click (juce::Button& button)
    {
        // triggerClick only posts the click, so the posted messages are delivered here before the
        // test looks at parameters or toggle states.
        button.triggerClick();
        dispatchPosted();
    }
};
} // namespace

// The window's own numbers, written out once more here on purpose: this is the check that the
// shared layout (WindowLayout.h) puts every control where the artwork has it.
TEST_F (EditorFixture, ControlsSitWhereTheArtworkExpectsThemInZOrder)
{
    EXPECT_EQ (editor.getWidth(), 480);
    EXPECT_EQ (editor.getHeight(), 640);
    std::vector<juce::Component*> expected { &editor.enableButton, &editor.levelSlider, &editor.driveSlider,
                                             &editor.hpfSlider };
    for (auto& key : editor.keyButtons)
        expected.push_back (&key);
    for (auto* component : { (juce::Component*) &editor.introOverlay, (juce::Component*) &editor.aboutButton,
                             (juce::Component*) &editor.notificationButton })
        expected.push_back (component);
    // Children run from back to front, so the intro overlay, the logo button and the badge sit
    // above the sliders and keys and can take clicks first.
    EXPECT_EQ (std::vector<juce::Component*> (editor.getChildren().begin(), editor.getChildren().end()), expected);

    // Key 0 is white and key 1 black; the keys listed cover both rows and both ends of the octave.
    const std::pair<juce::Component*, juce::Rectangle<int>> bounds[] = {
        { &editor.enableButton, { 12, 10, 42, 42 } },     { &editor.levelSlider, { 107, 106, 84, 280 } },
        { &editor.driveSlider, { 198, 106, 84, 280 } },   { &editor.hpfSlider, { 288, 106, 84, 280 } },
        { &editor.keyButtons[0], { 47, 562, 51, 71 } },   { &editor.keyButtons[1], { 75, 479, 51, 71 } },
        { &editor.keyButtons[5], { 215, 562, 51, 71 } },  { &editor.keyButtons[10], { 355, 479, 51, 71 } },
        { &editor.keyButtons[11], { 383, 562, 51, 71 } }, { &editor.introOverlay, { 0, 0, 480, 640 } },
        { &editor.aboutButton, { 227, 7, 238, 47 } },     { &editor.notificationButton, { 450, 6, 24, 24 } },
    };
    for (const auto& [component, area] : bounds)
        EXPECT_EQ (component->getBounds(), area) << component->getName();

    EXPECT_EQ (editor.levelSlider.getName(), "Level");
    EXPECT_EQ (editor.enableButton.getName(), "Enable");
    // The switch starts on and the update badge hidden, before any tick has run.
    EXPECT_TRUE (editor.enableButton.getToggleState());
    EXPECT_FALSE (editor.notificationButton.isVisible());
    // Sliders keep the ordinary arrow while keys show a pointing hand.
    EXPECT_EQ (editor.levelSlider.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    EXPECT_EQ (editor.keyButtons[3].getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

TEST_F (EditorFixture, SlidersAndKeysFollowTheParametersFromTheFirstTick)
{
    // Set before any tick: the slider keeps its initial value until the timer pushes the parameter
    // in.
    processor.levelParam->setValueNotifyingHost (0.25f);
    EXPECT_EQ (editor.levelSlider.getValue(), 0.0);
    for (auto& key : editor.keyButtons)
        EXPECT_FALSE (key.getToggleState());

    // The log starts after the setting above, so it holds only what the refresh itself might
    // write.
    ParameterLog log (processor);
    // dispatchUntil runs the message loop until the editor's real 50 ms timer has ticked at least
    // once.
    ASSERT_TRUE (dispatchUntil ([this] { return editor.levelSlider.getValue() == 0.25; })) << "the real timer ticks";
    // The level read-out shows the parameter as a percentage: 0.25 gives 25; the HPF read-out
    // shows its own default untouched.
    EXPECT_EQ (editor.levelReadout, 25.0);
    EXPECT_EQ (editor.hpfReadout, 10.0);
    EXPECT_TRUE (editor.keyButtons[9].getToggleState()) << "the default 0.8 is A";
    EXPECT_TRUE (log.changes.empty()) << "the refresh never writes a parameter back";
    EXPECT_EQ (processor.displayLevel, 0.25f);
}

TEST_F (EditorFixture, HalfValuesLightFSharpAndSwitchOn)
{
    processor.keyParam->setValueNotifyingHost (0.5f);
    // setValue on the base class changes the value without telling the host; 0.5 on the Enable
    // parameter still shows as on.
    static_cast<juce::AudioProcessorParameter*> (processor.enableParam)->setValue (0.5f);
    processor.hpfParam->setValueNotifyingHost (1.0f);
    editor.timerCallback();
    for (int key = 0; key < 12; ++key)
        EXPECT_EQ (editor.keyButtons[(size_t) key].getToggleState(), key == 6) << key;
    EXPECT_TRUE (editor.enableButton.getToggleState());
    // An HPF value of 1 shows as 100 in its read-out.
    EXPECT_EQ (editor.hpfReadout, 100.0);
}

TEST_F (EditorFixture, KeyClickSendsOneValueAndNoGesture)
{
    // With the timer stopped, only the explicit ticks below can change the controls, so nothing
    // relights a key between the click and the check.
    tickByHandOnly();
    editor.timerCallback();
    ParameterLog log (processor);
    click (editor.keyButtons[4]);
    // A key click sends a single value and opens no gesture, unlike the switch and the sliders.
    ASSERT_EQ (log.changedIndices(), std::vector<int> { 4 });
    EXPECT_EQ (log.gestureBegins + log.gestureEnds, 0);
    EXPECT_EQ (MorvaneAudioProcessor::keyIndexForValue (processor.keyParam->get()), 4);
    // The tick after the click moves the light from the default A (index 9) to the clicked key.
    editor.timerCallback();
    EXPECT_TRUE (editor.keyButtons[4].getToggleState());
    EXPECT_FALSE (editor.keyButtons[9].getToggleState());
}

// The parameter holds its value on the 0.001 grid, so only C (0) and B (1) equal the value a
// click assigns; clicking those when lit tells the host nothing.
TEST_F (EditorFixture, ClickingTheLitEndKeySendsNothingAndTheTickRelightsIt)
{
    tickByHandOnly();
    for (int key : { 0, 11 })
    {
        *processor.keyParam = MorvaneAudioProcessor::keyValueForIndex (key);
        editor.timerCallback();
        ParameterLog log (processor);
        click (editor.keyButtons[(size_t) key]);
        // Clicking a lit key toggles it off; the value it assigns equals the stored one, so
        // nothing is sent.
        EXPECT_FALSE (editor.keyButtons[(size_t) key].getToggleState()) << "the click itself turns it off";
        EXPECT_TRUE (log.changes.empty()) << key;
        editor.timerCallback();
        // The next tick turns the lit key back on from the parameter.
        EXPECT_TRUE (editor.keyButtons[(size_t) key].getToggleState()) << key;
    }
}

TEST_F (EditorFixture, EnableClickIsOneGesture)
{
    tickByHandOnly();
    editor.timerCallback();
    {
        ParameterLog log (processor);
        click (editor.enableButton);
        // One change, to parameter index 0, wrapped in exactly one gesture begin and one end.
        EXPECT_EQ (log.changedIndices(), std::vector<int> { 0 });
        EXPECT_EQ (log.gestureBegins, 1);
        EXPECT_EQ (log.gestureEnds, 1);
        EXPECT_FALSE (processor.enableParam->get());
    }
    // After this tick the switch shows off; the two assignments below leave the parameter off
    // without the switch being refreshed again.
    editor.timerCallback();
    *processor.enableParam = true; // the host switches on; the switch has not caught up yet
    *processor.enableParam = false;
    {
        ParameterLog log (processor);
        // Forces the switch on by hand, standing for a switch still showing the host's brief
        // switch-on.
        editor.enableButton.setToggleState (true, juce::dontSendNotification);
        click (editor.enableButton); // turns the switch off, which the parameter already is
        // The gesture still opens and closes even though the value sent equals the stored one, so
        // the host sees no change.
        EXPECT_TRUE (log.changes.empty());
        EXPECT_EQ (log.gestureBegins, 1);
        EXPECT_EQ (log.gestureEnds, 1);
    }
}

TEST_F (EditorFixture, DraggingAHundredPixelsUpFromTheBottomGivesHalfInOneGesture)
{
    processor.driveParam->setValueNotifyingHost (0.0f);
    editor.timerCallback();
    ParameterLog log (processor);
    auto& slider = editor.driveSlider;
    const juce::Point<float> start { 42.0f, 270.0f }, end { 42.0f, 170.0f };

    // A press and release with no movement must leave drive at 0, yet it still opens and closes a
    // gesture, which is why two gestures are counted below.
    slider.mouseDown (mouseAt (slider, start, start));
    slider.mouseUp (mouseAt (slider, start, start));
    EXPECT_EQ (processor.driveParam->get(), 0.0f) << "a click without movement changes nothing";

    slider.mouseDown (mouseAt (slider, start, start));
    slider.mouseDrag (mouseAt (slider, { 42.0f, 220.0f }, start));
    // Dragging from y 270 to y 170, 100 pixels up, ends at 0.5; the last change logged is the
    // drive parameter, index 2.
    slider.mouseDrag (mouseAt (slider, end, start));
    slider.mouseUp (mouseAt (slider, end, start));
    EXPECT_EQ (processor.driveParam->get(), 0.5f);
    EXPECT_EQ (log.gestureBegins, 2);
    EXPECT_EQ (log.gestureEnds, 2);
    ASSERT_FALSE (log.changes.empty());
    EXPECT_EQ (log.changes.back().index, 2);
}

TEST_F (EditorFixture, DoubleClickAndAltClickReturnToZeroNotToTheDefault)
{
    for (bool useAlt : { false, true })
    {
        processor.levelParam->setValueNotifyingHost (0.7f);
        editor.timerCallback();
        auto& slider = editor.levelSlider;
        const juce::Point<float> at { 42.0f, 100.0f };
        // Alt-click is a press and release with the alt modifier; the other pass sends a double
        // click with a click count of 2.
        if (useAlt)
        {
            slider.mouseDown (mouseAt (slider, at, at, juce::ModifierKeys::altModifier));
            slider.mouseUp (mouseAt (slider, at, at, juce::ModifierKeys::altModifier));
        }
        else
            slider.mouseDoubleClick (mouseAt (slider, at, at, {}, 2));
        // Both gestures put the level at 0, not at the parameter's default.
        EXPECT_EQ (processor.levelParam->get(), 0.0f) << (useAlt ? "alt-click" : "double-click");
    }
}

TEST_F (EditorFixture, IntroPlaysThirtyTwoPaintsOncePerProcessor)
{
    ASSERT_NE (editor.introLook, nullptr);
    EXPECT_TRUE (editor.introOverlay.isVisible());
    // Thirty-one paints plus a tick must not yet mark the intro as played.
    for (int paint = 0; paint < 31; ++paint)
        paintOnce();
    editor.timerCallback();
    EXPECT_FALSE (processor.introPlayed) << "step " << editor.introLook->stepCount;
    paintOnce();
    // After the 32nd paint the skin's count stands at 52, and only the tick that follows records
    // the intro as played and hides the overlay.
    EXPECT_EQ (editor.introLook->stepCount, 52);
    editor.timerCallback();
    EXPECT_TRUE (processor.introPlayed);
    EXPECT_FALSE (editor.introOverlay.isVisible());

    owned.reset();
    // A second editor for the same processor finds the intro played: the overlay is never added,
    // has no skin and stays without bounds.
    MorvaneAudioProcessorEditor second (processor);
    EXPECT_EQ (second.introOverlay.getParentComponent(), nullptr);
    EXPECT_EQ (second.introLook, nullptr);
    EXPECT_TRUE (second.introOverlay.getBounds().isEmpty());
}

TEST_F (EditorFixture, IntroClosedEarlyPlaysAgainFromTheStart)
{
    for (int paint = 0; paint < 10; ++paint)
        paintOnce();
    // Ten paints and a tick are not enough; closing the window now leaves introPlayed false.
    editor.timerCallback();
    owned.reset();
    EXPECT_FALSE (processor.introPlayed);

    MorvaneAudioProcessorEditor again (processor);
    ASSERT_NE (again.introLook, nullptr);
    // The next editor plays the intro again from step 0, with its overlay added as a child.
    EXPECT_EQ (again.introLook->stepCount, 0);
    EXPECT_EQ (again.introOverlay.getParentComponent(), &again);
}

TEST_F (EditorFixture, HiddenWindowRequestsNoRecompositionAndKeepsTheBadgeHidden)
{
    *editor.updateAvailable = true;
    // A window that is not showing requests no recomposition at a tick and keeps the badge hidden
    // even though an update is announced.
    editor.timerCallback();
    EXPECT_FALSE (editor.isUpdatePending());
    EXPECT_FALSE (editor.notificationButton.isVisible());
}

TEST_F (EditorFixture, ShowingWindowRecomposesOnceAndShowsTheBadgeAfterAnAnnouncement)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X server";
    editor.addToDesktop (0);
    editor.setVisible (true);
    ASSERT_TRUE (editor.isShowing());

    // The first tick on a showing window asks for one asynchronous recomposition.
    editor.timerCallback();
    EXPECT_TRUE (editor.isUpdatePending());
    EXPECT_FALSE (editor.notificationButton.isVisible());
    editor.timerCallback(); // still pending: no second request
    EXPECT_TRUE (editor.isUpdatePending());
    // Runs the pending update at once instead of waiting for the message loop.
    editor.handleUpdateNowIfNeeded();
    EXPECT_FALSE (editor.isUpdatePending());

    *editor.updateAvailable = true;
    // With an update announced, the next tick on the showing window makes the badge visible.
    editor.timerCallback();
    EXPECT_TRUE (editor.notificationButton.isVisible());
    editor.removeFromDesktop();
}

// An idle window recomposes and repaints nothing, and a change recomposes and repaints only the areas
// drawn from what changed; yet at every tick of a scripted session the X server shows exactly what
// recomposing and repainting the whole window at every tick would show.
TEST_F (EditorFixture, IdleTicksCostNothingAndTheWindowShowsWhatRecomposingWouldShow)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X server";
    using namespace WindowLayout;
    // Marking the intro as played keeps it from repainting on every tick and spoiling the idle
    // steps.
    processor.introPlayed = true; // the intro repaints on every tick while it runs

    // Bounding box of the given area together with all five drive glows, which a drive change
    // relights.
    const auto glows = [] (juce::Rectangle<int> with = {})
    {
        juce::RectangleList<int> areas (with);
        const Role roles[] = { Role::driveGlow1, Role::driveGlow2, Role::driveGlow3, Role::driveGlow4,
                               Role::driveGlow5 };
        for (size_t i = 0; i < std::size (roles); ++i)
            areas.add (imageBounds (roles[i], driveGlowOrigins[i]));
        return areas.getBounds();
    };
    // The three dials share one place, so the level dial's bounds cover all of them.
    const auto dials = imageBounds (Role::levelDial, dialOrigin);
    struct Step
    {
        std::function<void()> change;
        juce::Rectangle<int> recomposed; // the bounds of the areas recomposed; empty for none
    };
    // Expected areas follow what each change feeds into the background: a repeated meter level, a
    // key change and an idle tick recompose nothing, because keys are controls drawn over the
    // background.
    const Step steps[] = {
        { [] {}, {} },
        { [this] { processor.levelParam->setValueNotifyingHost (0.25f); },
          dials.getUnion (readoutBounds (levelColumn)).getUnion (imageBounds (Role::levelLamp, levelLampOrigin)) },
        { [] {}, {} },
        { [this] { processor.meterLevel.store (0.6f); }, imageBounds (Role::meterGlow, meterGlowOrigin) },
        { [this] { processor.meterLevel.store (0.6f); }, {} },
        { [this] { *processor.enableParam = false; }, imageBounds (Role::enableSwitch, enableSwitchOrigin) },
        { [this] { processor.driveParam->setValueNotifyingHost (0.7f); },
          glows (dials.getUnion (readoutBounds (driveColumn))) },
        { [this]
          {
              processor.hpfParam->setValueNotifyingHost (0.9f);
              processor.meterLevel.store (0.0f);
          },
          dials.getUnion (readoutBounds (hpfColumn))
              .getUnion (imageBounds (Role::hpfLamp, hpfLampOrigin))
              .getUnion (imageBounds (Role::meterGlow, meterGlowOrigin)) },
        { [this] { processor.keyParam->setValueNotifyingHost (MorvaneAudioProcessor::keyValueForIndex (2)); }, {} },
        { [] {}, {} },
    };

    // At a host's scale of 2 the window composes from the 2x artwork, area by area all the same.
    for (const int scale : { 1, 2 })
    {
        SCOPED_TRACE ("scale " + std::to_string (scale));
        processor.levelParam->setValueNotifyingHost (0.5f);
        processor.driveParam->setValueNotifyingHost (0.0f);
        processor.hpfParam->setValueNotifyingHost (0.0f);
        *processor.enableParam = true;
        processor.meterLevel.store (0.0f);
        // Hosts put the window into a component of their own, which carries the scale.
        MorvaneAudioProcessorEditor window (processor);
        // Stopping the timer leaves the steps as the only ticks, so each check sees exactly one
        // change.
        window.stopTimer(); // the steps are the only ticks
        juce::Component host;
        host.addAndMakeVisible (window);
        // The editor is scaled inside a host component sized to match, so the server shows scale ×
        // 480 by scale × 640 pixels.
        window.setScaleFactor ((float) scale);
        host.setSize (window.getWidth() * scale, window.getHeight() * scale);
        host.addToDesktop (0);
        host.setVisible (true);
        ASSERT_TRUE (window.isShowing());

        // The server shows a repaint once the message loop has delivered it: whatever the window's
        // own composition paints, taken without recomposing anything.
        const auto awaitRepaint = [&]
        {
            // What the window paints now from its current bgImage, without recomposing, is what
            // the server must come to show once the repaint arrives.
            const auto painted = window.createComponentSnapshot (window.getLocalBounds(), true, (float) scale);
            return dispatchUntil ([&] { return showsOpaque (shownBy (host), painted); });
        };

        // The first tick brings the sliders to the parameters.
        window.timerCallback();
        window.handleUpdateNowIfNeeded();
        ASSERT_TRUE (awaitRepaint());

        for (size_t tick = 0; tick < std::size (steps); ++tick)
        {
            SCOPED_TRACE ("tick " + std::to_string (tick));
            steps[tick].change();
            window.timerCallback();
            const auto& expected = steps[tick].recomposed;
            // A recomposition is requested exactly when some background area is expected to
            // change.
            EXPECT_EQ (window.isUpdatePending(), ! expected.isEmpty());
            // Checked before the update runs, while composedInputs still holds the inputs of the
            // last composition.
            EXPECT_EQ (
                MorvaneAudioProcessorEditor::changedAreas (*window.composedInputs, window.currentBackgroundInputs())
                    .getBounds(),
                expected);
            window.handleUpdateNowIfNeeded();
            ASSERT_TRUE (awaitRepaint());
            const auto shown = shownBy (host);

            // A full recomposition followed by a snapshot gives the reference; every server pixel
            // must match it, made opaque, proving the partial work missed nothing.
            window.drawBG();
            const auto whole = window.createComponentSnapshot (window.getLocalBounds(), true, (float) scale);
            ASSERT_EQ (shown.getBounds(), whole.getBounds());
            for (int y = 0; y < shown.getHeight(); ++y)
                for (int x = 0; x < shown.getWidth(); ++x)
                    ASSERT_EQ (shown.getPixelAt (x, y), whole.getPixelAt (x, y).withAlpha (1.0f)) << x << ", " << y;
        }
        host.removeFromDesktop();
    }
}

// ---- the composed background ------------------------------------------------------------------

namespace
{
struct Glyph
{
    // glyph is the frame in the digits strip, 10 being the decimal point; offset is its x from the
    // field's left edge.
    int glyph, offset;
};

constexpr int driveReadoutX = WindowLayout::sliderColumns[WindowLayout::driveColumn].readoutX;

// Draws only the listed glyphs, each one frame of the 11-frame digits strip, on a blank window.
juce::Image expectedReadout (int x, std::initializer_list<Glyph> glyphs)
{
    auto image = blankWindowImage();
    juce::Graphics g (image);
    for (const auto& glyph : glyphs)
        ImageCatalogue::drawFrame (g, ImageCatalogue::load (Role::digits), 11, glyph.glyph, x + glyph.offset,
                                   WindowLayout::readoutY);
    return image;
}
} // namespace

TEST_F (EditorFixture, ReadoutsAreRightAlignedWithANarrowDecimalPoint)
{
    constexpr int point = 10;
    struct Row
    {
        double value;
        std::initializer_list<Glyph> glyphs;
    };
    // Digits sit in 16-pixel cells from the right, so 100 fills cells 0, 16 and 32 while 5 keeps
    // only 32; the point's pen at 48 is drawn 6 left, at 42, and the decimal's pen at 64 is pulled
    // 10 back, to 54.
    const Row rows[] = {
        { 100.0, { { 1, 0 }, { 0, 16 }, { 0, 32 }, { point, 42 }, { 0, 54 } } },
        { 50.0, { { 5, 16 }, { 0, 32 }, { point, 42 }, { 0, 54 } } },
        { 5.0, { { 5, 32 }, { point, 42 }, { 0, 54 } } },
        { 0.0, { { 0, 32 }, { point, 42 }, { 0, 54 } } },
        { 10.0, { { 1, 16 }, { 0, 32 }, { point, 42 }, { 0, 54 } } },
        { std::nextafter (5.25, 0.0), { { 5, 32 }, { point, 42 }, { 2, 54 } } },
        { std::nextafter (5.25, 10.0), { { 5, 32 }, { point, 42 }, { 3, 54 } } },
        // Only a host writing not-a-number into a parameter gets one here; no digit stands for it.
        { std::numeric_limits<double>::quiet_NaN(), {} },
        { std::numeric_limits<double>::infinity(), {} },
    };
    for (const auto& row : rows)
    {
        auto actual = blankWindowImage();
        {
            juce::Graphics g (actual);
            editor.setNumberDisplay (g, driveReadoutX, WindowLayout::readoutY, true, WindowLayout::readoutCells,
                                     row.value);
        }
        // The whole window is compared, so a glyph drawn anywhere outside the field also fails.
        EXPECT_TRUE (sameRegion (actual, expectedReadout (driveReadoutX, row.glyphs), { 0, 0, 480, 640 })) << row.value;
    }
}

// A host that adopted a locale writing "50,0" once made the read-outs draw 5000.
TEST_F (EditorFixture, ReadoutsDrawTheSameInEveryLocale)
{
    const double values[] = { 100.0, 50.0, 12.3, 10.0, 5.25, 0.0 };
    auto draw = [this] (double value)
    {
        auto image = blankWindowImage();
        juce::Graphics g (image);
        editor.setNumberDisplay (g, WindowLayout::sliderColumns[WindowLayout::levelColumn].readoutX,
                                 WindowLayout::readoutY, true, WindowLayout::readoutCells, value);
        return image;
    };

    std::vector<juce::Image> inC;
    {
        // Reference pictures drawn under the C locale, whose decimal separator is a point.
        const ScopedProcessLocale locale ("C");
        for (double value : values)
            inC.push_back (draw (value));
    }
    const ScopedProcessLocale locale (commaDecimalLocale);
    // Without a comma-decimal locale the comparison would prove nothing, so the test is skipped
    // with the reason.
    if (! locale.isAdopted())
        GTEST_SKIP() << whyNoCommaDecimalLocale();
    for (size_t i = 0; i < std::size (values); ++i)
        EXPECT_TRUE (sameRegion (draw (values[i]), inC[i], { 0, 0, 480, 640 })) << values[i];
}

TEST_F (EditorFixture, DialsShowTheFrameOfValueTimesElevenTruncated)
{
    // The sliders hold values on their 0.001 grid: 0.999 and 0.090 are the nearest below 1 and 1/11.
    const std::pair<double, int> rows[] = { { 1.0, 11 }, { 0.999, 10 }, { 0.090, 0 }, { 0.091, 1 }, { 0.5, 5 } };
    for (auto [value, frame] : rows)
    {
        for (auto* slider : { &editor.levelSlider, &editor.driveSlider, &editor.hpfSlider })
            slider->setValue (value, juce::dontSendNotification);
        editor.drawBG();

        auto expected = blankWindowImage();
        {
            juce::Graphics g (expected);
            g.drawImageAt (ImageCatalogue::load (Role::background), 0, 0);
            for (auto role : { Role::levelDial, Role::driveDial, Role::hpfDial })
                ImageCatalogue::drawFrame (g, ImageCatalogue::load (role), 12, frame, 402, 99);
        }
        // Only the 72 by 72 dial area is compared; each expected frame is drawn over the plain
        // background.
        EXPECT_TRUE (sameRegion (editor.bgImage, expected, { 402, 99, 72, 72 })) << value;
    }
}

TEST_F (EditorFixture, MeterGlowFollowsTheLevelAndTheSwitchShowsItsState)
{
    auto backgroundWith = [] (std::function<void (juce::Graphics&)> draw)
    {
        auto image = blankWindowImage();
        juce::Graphics g (image);
        g.drawImageAt (ImageCatalogue::load (Role::background), 0, 0);
        draw (g);
        return image;
    };
    const juce::Rectangle<int> meterArea { 43, 56, 78, 80 }, switchArea { 12, 10, 42, 42 };

    processor.meterLevel = 0.0f;
    editor.enableButton.setToggleState (false, juce::dontSendNotification);
    editor.drawBG();
    // With the level at 0 the meter area shows the plain background, and an off switch shows frame
    // 0 of its two-frame strip.
    EXPECT_TRUE (sameRegion (editor.bgImage, backgroundWith ([] (juce::Graphics&) {}), meterArea));
    EXPECT_TRUE (sameRegion (
        editor.bgImage,
        backgroundWith ([] (juce::Graphics& g)
                        { ImageCatalogue::drawFrame (g, ImageCatalogue::load (Role::enableSwitch), 2, 0, 12, 10); }),
        switchArea));

    processor.meterLevel = 1.0f;
    editor.enableButton.setToggleState (true, juce::dontSendNotification);
    editor.drawBG();
    // With the level at 1 the meter glow lies over the background whole, and an on switch shows
    // frame 1.
    EXPECT_TRUE (sameRegion (
        editor.bgImage,
        backgroundWith ([] (juce::Graphics& g) { g.drawImageAt (ImageCatalogue::load (Role::meterGlow), 43, 56); }),
        meterArea));
    EXPECT_TRUE (sameRegion (
        editor.bgImage,
        backgroundWith ([] (juce::Graphics& g)
                        { ImageCatalogue::drawFrame (g, ImageCatalogue::load (Role::enableSwitch), 2, 1, 12, 10); }),
        switchArea));
}

// A window moved from a standard screen to a high-density one and back: the 2x artwork, blitted
// pixel for pixel, while the screen shows two pixels per unit, and the very same picture as before
// once it is back. Screens between 1 and 1.5 keep the standard artwork.
TEST_F (EditorFixture, MovingBetweenScreensOfTwoDensitiesSwitchesTheArtworkBothWays)
{
    constexpr int high = ImageCatalogue::highDensity;
    editor.timerCallback(); // the first tick lights the key and asks for the background it shows
    editor.drawBG();
    const auto bounds = editor.getLocalBounds();
    const auto standard = editor.createComponentSnapshot (bounds, true, 1.0f);
    // A scale of 1.25 must keep the standard artwork.
    editor.createComponentSnapshot (bounds, true, 1.25f);
    EXPECT_EQ (editor.backgroundDensity, ImageCatalogue::standardDensity);

    // At the high density bgImage is recomposed at twice the size and blitted pixel for pixel.
    const auto doubled = editor.createComponentSnapshot (bounds, true, (float) high);
    ASSERT_EQ (doubled.getBounds(), juce::Rectangle<int> (0, 0, 480 * high, 640 * high));
    EXPECT_EQ (editor.bgImage.getBounds(), doubled.getBounds());

    ArtworkComposition expected (high);
    // Frame 1, the lit state, of both the switch and key A (index 9) is what the 2x artwork must
    // show.
    expected.blit (Role::enableSwitch, 1, WindowLayout::enableSwitchOrigin);
    expected.blit (Role::keyWhite, 1, WindowLayout::keyBounds (9).getPosition());
    EXPECT_TRUE (sameRegion (doubled, expected.image, juce::Rectangle<int> (12, 10, 42, 42) * high)) << "the switch";
    EXPECT_TRUE (sameRegion (doubled, expected.image, WindowLayout::keyBounds (9) * high)) << "key A";

    // Back at a scale of 1 the snapshot equals the earlier one pixel for pixel and bgImage returns
    // to window size.
    EXPECT_TRUE (sameRegion (editor.createComponentSnapshot (bounds, true, 1.0f), standard, bounds));
    EXPECT_EQ (editor.bgImage.getBounds(), bounds);
}

TEST (EditorLifetime, OpenAndCloseTwentyTimesWhileAudioRuns)
{
    juce::ScopedJuceInitialiser_GUI framework;
    MorvaneAudioProcessor processor;
    useLayout (processor, 2);
    processor.setRateAndBufferSizeDetails (48000.0, 256);
    processor.prepareToPlay (48000.0, 256);

    std::atomic<bool> running { true };
    // An audio thread keeps calling processBlock for as long as the editors are being opened and
    // closed.
    std::thread audio (
        [&]
        {
            auto block = makeTestSignal (2, 256, 48000.0);
            juce::MidiBuffer midi;
            while (running)
                processor.processBlock (block, midi);
        });

    for (int i = 0; i < 20; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        // Every fourth editor lives 60 ms, long enough for a 50 ms tick; the others close after 5
        // ms, often before any tick.
        runMessageLoop (i % 4 == 0 ? 60 : 5);
    }
    // The audio thread is stopped and joined before the processor it uses goes out of scope.
    running = false;
    audio.join();
    // Once every editor has been destroyed, the processor holds no active editor.
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}
