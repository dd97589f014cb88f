/*
 * Pixel tests for the plugin's skin: the image catalogue's compiled PNG strips, and the custom
 * look-and-feels that draw sliders, keys, the notification badge and the intro. Every drawing is
 * painted into a fresh, fully transparent ARGB software image and compared with a reference built
 * by expectedFrame, which cuts one frame from the role's catalogue strip and draws it at a given
 * top and opacity. samePixels reports the first differing pixel for readable failures, while
 * identical compares whole rows with memcmp for the intro's many full-window checks. The intro
 * tests repeat 32 paints on one look-and-feel, so its animation state carries from paint to paint.
 */
#include "CustomLookAndFeel.h"
#include "ImageCatalogue.h"
#include "WindowLayout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace
{
using Role = ImageCatalogue::Role;

using WindowLayout::keyHeight;
using WindowLayout::keyWidth;
using WindowLayout::sliderHeight;
using WindowLayout::sliderWidth;
constexpr int windowWidth = WindowLayout::width;
constexpr int windowHeight = WindowLayout::height;
// Not constexpr because it comes from a function call; the badge is square, so its width serves as
// both sides.
const int badgeSize = WindowLayout::notificationBounds().getWidth();
// Both sentinels are negative, so they cannot be mistaken for a strip frame index, which starts at
// 0.
constexpr int notDrawn = -1;
constexpr int unrecognised = -2;

class SkinTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI framework;
};

juce::Image blank (int width, int height)
{
    // The true argument clears the pixels to transparent black, and a software image keeps the
    // pixels in ordinary memory where BitmapData and getPixelAt can read them.
    return juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

juce::Image paintInto (int width, int height, const std::function<void (juce::Graphics&)>& paint)
{
    auto image = blank (width, height);
    juce::Graphics g (image);
    paint (g);
    return image;
}

juce::Image paintComponent (juce::Component& component)
{
    // Passing true for ignoreAlphaLevel paints the component at full strength even if its own
    // alpha is lowered.
    return paintInto (component.getWidth(), component.getHeight(),
                      [&] (juce::Graphics& g) { component.paintEntireComponent (g, true); });
}

::testing::AssertionResult samePixels (const juce::Image& actual, const juce::Image& expected)
{
    // Sizes are checked first so that the loop below can index both images with the same
    // coordinates.
    if (actual.getBounds() != expected.getBounds())
        return ::testing::AssertionFailure() << "sizes differ";

    // Scans row by row and stops at the first mismatch, naming its position and both colours.
    for (int y = 0; y < actual.getHeight(); ++y)
        for (int x = 0; x < actual.getWidth(); ++x)
            if (actual.getPixelAt (x, y) != expected.getPixelAt (x, y))
                return ::testing::AssertionFailure()
                    << "pixel (" << x << ", " << y << ") is " << actual.getPixelAt (x, y).toDisplayString (true)
                    << ", expected " << expected.getPixelAt (x, y).toDisplayString (true);

    return ::testing::AssertionSuccess();
}

// Row-wise byte comparison, for the many full-window comparisons of the intro.
bool identical (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    const juce::Image::BitmapData pixelsA (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pixelsB (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (pixelsA.getLinePointer (y), pixelsB.getLinePointer (y), (size_t) (a.getWidth() * 4)) != 0)
            return false;

    return true;
}

bool isEmpty (const juce::Image& image)
{
    // An image counts as empty only when every byte matches a freshly cleared one, so even a
    // nearly invisible stroke makes it non-empty.
    return identical (image, blank (image.getWidth(), image.getHeight()));
}

// What a correct draw must produce: frame `frame` cut from the catalogue's strip, at (0, top).
juce::Image expectedFrame (Role role, int frame, int width, int height, int top, float opacity = 1.0f)
{
    const auto strip = ImageCatalogue::load (role);
    // Frames are stacked vertically at equal height; for example, a strip 600 pixels high with 3
    // frames gives 200, and frame 2 is then cut from y = 400.
    const int frameHeight = strip.getHeight() / ImageCatalogue::info (role).frameCount;
    const auto cut = strip.getClippedImage ({ 0, frame * frameHeight, strip.getWidth(), frameHeight });
    return paintInto (width, height,
                      [&] (juce::Graphics& g)
                      {
                          // Opacity is set before drawing, so the reference matches a draw made at
                          // the same fade level.
                          g.setOpacity (opacity);
                          g.drawImageAt (cut, 0, top);
                      });
}

//==============================================================================
TEST_F (SkinTest, EveryCatalogueEntryIsAnRgbaPngOfItsTableSize)
{
    // In a PNG the IHDR data starts at byte 16, so bit depth is at 24, colour type at 25, and
    // compression, filter and interlace at 26, 27 and 28.
    constexpr size_t colourTypeOffset = 25; // signature (8), IHDR length and tag (8), width, height, depth
    constexpr size_t interlaceOffset = 28;

    for (size_t index = 0; index < ImageCatalogue::roles.size(); ++index)
    {
        const auto role = static_cast<Role> (index);
        const auto& info = ImageCatalogue::info (role);
        SCOPED_TRACE (info.name);

        const auto compiled = ImageCatalogue::compiledData (role);
        ASSERT_NE (compiled.data, nullptr);
        // The blob must reach past the interlace byte before any of the header bytes below are
        // read.
        ASSERT_GT (compiled.sizeInBytes, (int) interlaceOffset);
        const auto* bytes = static_cast<const juce::uint8*> (compiled.data);
        EXPECT_EQ (bytes[colourTypeOffset - 1], 8) << "bit depth";
        EXPECT_EQ (bytes[colourTypeOffset], 6) << "colour type RGBA";
        EXPECT_EQ (bytes[interlaceOffset], 0) << "interlace";

        const auto image = ImageCatalogue::load (role);
        EXPECT_EQ (image.getWidth(), info.width);
        EXPECT_EQ (image.getHeight(), info.height);
        EXPECT_EQ (ImageCatalogue::frameHeight (image, info.frameCount) * info.frameCount, info.height);
        // juce::Image equality is true only when both refer to the same shared pixel data, so this
        // passes only if the second load returns the cached image rather than decoding again.
        EXPECT_TRUE (image == ImageCatalogue::load (role)) << "a second draw must reuse the cached image";

        // The high-density set: the same role at exactly twice the size, so that every frame lands
        // on whole screen pixels.
        constexpr int high = ImageCatalogue::highDensity;
        const auto doubled = ImageCatalogue::load (role, high);
        EXPECT_EQ (doubled.getWidth(), info.width * high);
        EXPECT_EQ (doubled.getHeight(), info.height * high);
        // The double-size set has its own compiled data instead of reusing the single-size bytes.
        EXPECT_NE (ImageCatalogue::compiledData (role, high).data, compiled.data);
    }
}

TEST (ArtworkDensity, FromOneAndAHalfScreenPixelsPerUnitTheWindowDrawsTheDoubleSet)
{
    // The threshold sits at 1.5: 1.49 still gets density 1, and everything from 1.5 upward,
    // including 3.0, gets 2.
    const std::pair<float, int> rows[] = { { 0.5f, 1 }, { 1.0f, 1 }, { 1.25f, 1 }, { 1.49f, 1 },
                                           { 1.5f, 2 }, { 2.0f, 2 }, { 3.0f, 2 } };
    for (const auto& [scale, density] : rows)
        EXPECT_EQ (ImageCatalogue::densityForScale (scale), density) << scale;
}

TEST_F (SkinTest, BackgroundIsOpaque)
{
    const auto background = ImageCatalogue::load (Role::background);
    const juce::Image::BitmapData pixels (background, juce::Image::BitmapData::readOnly);

    // ASSERT stops at the first transparent pixel instead of reporting one failure per pixel.
    for (int y = 0; y < background.getHeight(); ++y)
        for (int x = 0; x < background.getWidth(); ++x)
            ASSERT_EQ (pixels.getPixelColour (x, y).getAlpha(), 255) << "at " << x << ", " << y;
}

//==============================================================================
struct ThumbCase
{
    // The slider value to set.
    double value;
    // Expected y of the thumb frame inside the slider.
    int top;
    // Expected strip frame index.
    int frame;
};

std::unique_ptr<juce::Slider> makeEditorSlider (juce::LookAndFeel& lookAndFeel, double value)
{
    // With no text box the slider's whole area is track, so the thumb's position depends only on
    // the value and the slider's size.
    auto slider = std::make_unique<juce::Slider> (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    slider->setRange (0.0, 1.0, 0.001);
    slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider->setSize (sliderWidth, sliderHeight);
    slider->setLookAndFeel (&lookAndFeel);
    // No notification is sent, so setting the value triggers no listeners during the test.
    slider->setValue (value, juce::dontSendNotification);
    return slider;
}

TEST_F (SkinTest, LevelThumbSitsAtItsTravelPositionWithTheCyclingLight)
{
    // The value runs from 1.0 at the top to 0.0 at 200 pixels down, so 0.5 puts the thumb halfway
    // at 100.
    const ThumbCase cases[] { { 1.0, 0, 0 }, { 0.0, 200, 0 }, { 0.5, 100, 2 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        CustomLookAndFeel_SliderL lookAndFeel;
        auto slider = makeEditorSlider (lookAndFeel, c.value);
        EXPECT_TRUE (samePixels (paintComponent (*slider),
                                 expectedFrame (Role::thumbLevel, c.frame, sliderWidth, sliderHeight, c.top)));
        // The look-and-feel is detached before either object is destroyed.
        slider->setLookAndFeel (nullptr);
    }
}

TEST_F (SkinTest, EachSliderDrawsItsOwnThumbStrip)
{
    CustomLookAndFeel_SliderL level;
    CustomLookAndFeel_SliderD drive;
    CustomLookAndFeel_SliderH hpf;
    const std::pair<juce::LookAndFeel*, Role> sliders[] { { &level, Role::thumbLevel },
                                                          { &drive, Role::thumbDrive },
                                                          { &hpf, Role::thumbHpf } };

    for (const auto& [lookAndFeel, strip] : sliders)
    {
        SCOPED_TRACE (ImageCatalogue::info (strip).name);
        auto slider = makeEditorSlider (*lookAndFeel, 0.5);
        // All three sliders are tested at 0.5, so each must show frame 2 of its own strip at y =
        // 100.
        EXPECT_TRUE (samePixels (paintComponent (*slider), expectedFrame (strip, 2, sliderWidth, sliderHeight, 100)));
        slider->setLookAndFeel (nullptr);
    }
}

TEST_F (SkinTest, NonVerticalSliderGetsTheFrameworksThumb)
{
    CustomLookAndFeel_SliderL skinned;
    juce::LookAndFeel_V3 plain;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setSize (sliderHeight, sliderWidth);

    const auto drawWith = [&] (juce::LookAndFeel& lookAndFeel)
    {
        return paintInto (sliderHeight, sliderWidth,
                          [&] (juce::Graphics& g)
                          {
                              // The geometry is arbitrary; both look-and-feels get identical
                              // arguments, so only who draws the thumb can differ.
                              lookAndFeel.drawLinearSliderThumb (g, 9, 0, 262, sliderWidth, 140.0f, 9.0f, 271.0f,
                                                                 juce::Slider::LinearHorizontal, slider);
                          });
    };

    const auto skinnedThumb = drawWith (skinned);
    // Checked first, so the equality below cannot pass simply because both drew nothing.
    EXPECT_FALSE (isEmpty (skinnedThumb));
    EXPECT_TRUE (samePixels (skinnedThumb, drawWith (plain)));
}

struct ThumbCall
{
    int x, y, width, height;
    float sliderPos, minSliderPos, maxSliderPos;
    juce::Slider::SliderStyle style;
    juce::Slider* slider;

    // Compares raw bytes, so the floats must match bit for bit and the slider pointer must be the
    // same object.
    bool operator== (const ThumbCall& other) const { return std::memcmp (this, &other, sizeof (ThumbCall)) == 0; }
};

struct ThumbRecorder : CustomLookAndFeel
{
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle style,
                                juce::Slider& slider) override
    {
        // Records the arguments without drawing, so anything in the image comes from
        // drawLinearSlider itself.
        calls.push_back ({ x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, &slider });
    }

    std::vector<ThumbCall> calls;
};

TEST_F (SkinTest, LinearSliderFillsItsBackgroundColourAndHandsEverythingToTheThumb)
{
    ThumbRecorder recorder;
    juce::Slider slider;
    slider.setLookAndFeel (&recorder); // the colour comes from the slider's look-and-feel
    const ThumbCall call { 3, 5, 70, 250, 140.5f, 9.25f, 270.75f, juce::Slider::LinearVertical, &slider };
    const auto draw = [&]
    {
        return paintInto (sliderWidth, sliderHeight,
                          [&] (juce::Graphics& g)
                          {
                              recorder.drawLinearSlider (g, call.x, call.y, call.width, call.height, call.sliderPos,
                                                         call.minSliderPos, call.maxSliderPos, call.style, slider);
                          });
    };

    // The recorder drew nothing and the fill was transparent, so the whole image stays empty.
    EXPECT_TRUE (isEmpty (draw())) << "the default background colour is transparent";
    ASSERT_EQ (recorder.calls.size(), 1u);
    // drawLinearSlider must pass its arguments to the thumb unchanged, including the slider
    // itself.
    EXPECT_TRUE (recorder.calls[0] == call);

    slider.setColour (juce::Slider::backgroundColourId, juce::Colours::blue);
    const auto filled = draw();
    // Both corners lie outside the given x, y, width and height, so the fill covers the whole
    // drawing area, not just the slider bounds.
    EXPECT_EQ (filled.getPixelAt (0, 0), juce::Colours::blue);
    EXPECT_EQ (filled.getPixelAt (sliderWidth - 1, sliderHeight - 1), juce::Colours::blue);
    slider.setLookAndFeel (nullptr);
}

//==============================================================================
struct TickBoxFlags
{
    bool ticked, enabled, highlighted, down;
};

std::vector<TickBoxFlags> everyTickBoxState()
{
    std::vector<TickBoxFlags> states;

    // Each bit of 0 to 15 sets one flag; for example bits = 5 gives ticked and highlighted, not
    // enabled, not down.
    for (int bits = 0; bits < 16; ++bits)
        states.push_back ({ (bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0 });

    return states;
}

juce::Image drawTickBox (juce::LookAndFeel& lookAndFeel, juce::Component& button, const TickBoxFlags& flags)
{
    return paintInto (keyWidth, keyHeight,
                      [&] (juce::Graphics& g)
                      {
                          // The tick-box position passed here is arbitrary; the expected image is
                          // the frame drawn at (0, 0).
                          lookAndFeel.drawTickBox (g, button, 4.0f, 27.0f, 16.0f, 16.0f, flags.ticked, flags.enabled,
                                                   flags.highlighted, flags.down);
                      });
}

TEST_F (SkinTest, KeyShowsTheLitFrameExactlyWhileTickedWhateverTheMouseOrEnablement)
{
    CustomLookAndFeel_KeyWhiteBtn white;
    CustomLookAndFeel_KeyBlackBtn black;
    const std::pair<juce::LookAndFeel*, Role> keys[] { { &white, Role::keyWhite }, { &black, Role::keyBlack } };
    juce::ToggleButton button;
    button.setSize (keyWidth, keyHeight);

    for (const auto& [lookAndFeel, strip] : keys)
        for (const auto& flags : everyTickBoxState())
        {
            SCOPED_TRACE (juce::String (ImageCatalogue::info (strip).name) + " ticked "
                          + juce::String ((int) flags.ticked) + " enabled " + juce::String ((int) flags.enabled)
                          + " highlighted " + juce::String ((int) flags.highlighted) + " down "
                          + juce::String ((int) flags.down));
            // Frame 1 when ticked, frame 0 otherwise; the enabled, highlighted and down flags must
            // not change a single pixel.
            EXPECT_TRUE (samePixels (drawTickBox (*lookAndFeel, button, flags),
                                     expectedFrame (strip, flags.ticked ? 1 : 0, keyWidth, keyHeight, 0)));
        }
}

TEST_F (SkinTest, KeyButtonPaintedByTheFrameworkShowsItsToggleState)
{
    CustomLookAndFeel_KeyBlackBtn lookAndFeel;
    juce::ToggleButton key;
    key.setSize (keyWidth, keyHeight);
    key.setLookAndFeel (&lookAndFeel);

    for (const bool on : { false, true })
    {
        key.setToggleState (on, juce::dontSendNotification);
        // This goes through the button's normal paint path, so the toggle state must reach the
        // tick-box drawing as ticked.
        EXPECT_TRUE (
            samePixels (paintComponent (key), expectedFrame (Role::keyBlack, on ? 1 : 0, keyWidth, keyHeight, 0)))
            << "on " << on;
    }

    key.setLookAndFeel (nullptr);
}

TEST_F (SkinTest, EnableButtonIsAnInvisibleHitArea)
{
    CustomLookAndFeel_EnableBtn lookAndFeel;
    juce::ToggleButton button;

    // All 16 flag combinations must leave the image fully transparent.
    for (const auto& flags : everyTickBoxState())
        EXPECT_TRUE (isEmpty (drawTickBox (lookAndFeel, button, flags))) << "ticked " << flags.ticked;
}

//==============================================================================
TEST_F (SkinTest, NotificationBadgeIsARedDiscWithAWhiteExclamationMarkInEveryState)
{
    CustomLookAndFeel_NoticationBtn lookAndFeel;
    juce::ImageButton button;
    button.setSize (badgeSize, badgeSize);
    auto logo = ImageCatalogue::load (Role::logo);

    const auto draw = [&] (juce::Image* image, juce::Colour overlay, float opacity)
    {
        return paintInto (
            badgeSize, badgeSize,
            [&] (juce::Graphics& g)
            { lookAndFeel.drawImageButton (g, image, 0, 0, badgeSize, badgeSize, overlay, opacity, button); });
    };

    // The reference badge, drawn with the logo, no overlay and full opacity.
    const auto badge = draw (&logo, juce::Colours::transparentBlack, 1.0f);
    // The probe points are chosen inside the disc, on the exclamation mark's stroke, on its dot,
    // between the two, and in a corner outside the disc.
    EXPECT_EQ (badge.getPixelAt (5, 12), juce::Colours::red) << "disc";
    EXPECT_EQ (badge.getPixelAt (12, 15), juce::Colours::red) << "between the stroke and the dot";
    EXPECT_EQ (badge.getPixelAt (12, 8), juce::Colours::white) << "stroke";
    EXPECT_EQ (badge.getPixelAt (12, 19), juce::Colours::white) << "dot";
    EXPECT_EQ (badge.getPixelAt (0, 0).getAlpha(), 0) << "outside the disc";

    const auto sameBadge = [&] (const char* state, juce::Image* image, juce::Colour overlay, float opacity)
    { EXPECT_TRUE (samePixels (draw (image, overlay, opacity), badge)) << state; };

    // Each variant below must reproduce the reference exactly: the badge ignores the image,
    // overlay colour, opacity and every button state.
    sameBadge ("no image", nullptr, juce::Colours::transparentBlack, 1.0f);
    sameBadge ("overlay colour", &logo, juce::Colours::green, 1.0f);
    sameBadge ("transparent image", &logo, juce::Colours::transparentBlack, 0.0f);
    // States accumulate: toggled stays set while the button is hovered, then pressed, then
    // disabled.
    button.setToggleState (true, juce::dontSendNotification);
    sameBadge ("toggled", &logo, juce::Colours::transparentBlack, 1.0f);
    button.setState (juce::Button::buttonOver);
    sameBadge ("hovered", &logo, juce::Colours::transparentBlack, 1.0f);
    button.setState (juce::Button::buttonDown);
    sameBadge ("pressed", &logo, juce::Colours::transparentBlack, 1.0f);
    button.setEnabled (false);
    sameBadge ("disabled", &logo, juce::Colours::transparentBlack, 1.0f);
}

//==============================================================================
constexpr int introPaints = 32;

struct IntroRun
{
    std::vector<int> framesShown; // per paint: strip frame, notDrawn or unrecognised
    std::vector<float> opacities; // fadeOpacity after each paint
};

// Names the strip frame a paint drew, at the opacity the animation says it used.
int identifyIntroFrame (const juce::Image& painted, float opacity)
{
    if (isEmpty (painted))
        return notDrawn;

    // Tries every strip frame at the supplied opacity and returns the first exact match.
    for (int frame = 0; frame < ImageCatalogue::info (Role::introFlash).frameCount; ++frame)
        if (identical (painted, expectedFrame (Role::introFlash, frame, windowWidth, windowHeight, 0, opacity)))
            return frame;

    return unrecognised;
}

IntroRun runIntro (CustomLookAndFeel_HighLight& lookAndFeel, const std::function<void (juce::Graphics&)>& paintOnce)
{
    IntroRun run;

    for (int paint = 0; paint < introPaints; ++paint)
    {
        const auto painted = paintInto (windowWidth, windowHeight, paintOnce);
        // The opacity is read after the paint, so a frame is recognised only if the paint drew at
        // the opacity it leaves behind.
        run.framesShown.push_back (identifyIntroFrame (painted, lookAndFeel.fadeOpacity));
        run.opacities.push_back (lookAndFeel.fadeOpacity);
    }

    return run;
}

void expectCountersAtTheEnd (const CustomLookAndFeel_HighLight& lookAndFeel)
{
    EXPECT_EQ (lookAndFeel.stepCount, 52);
    EXPECT_EQ (lookAndFeel.delayCount, 64);
    // Opacity is multiplied by 0.8 on each of the 12 paints from index 20 to 31, and 0.8 to the
    // 12th power is about 0.0687.
    EXPECT_NEAR (lookAndFeel.fadeOpacity, 0.0687, 0.0005);
}

TEST_F (SkinTest, IntroWaitsSixPaintsPlaysItsFramesThenFadesOnFrame12)
{
    CustomLookAndFeel_HighLight lookAndFeel;
    juce::ImageButton overlay;
    overlay.setSize (windowWidth, windowHeight);
    auto logo = ImageCatalogue::load (Role::logo);

    const auto run = runIntro (lookAndFeel,
                               [&] (juce::Graphics& g)
                               {
                                   lookAndFeel.drawImageButton (g, &logo, 0, 0, windowWidth, windowHeight,
                                                                juce::Colours::transparentBlack, 1.0f, overlay);
                               });

    // Six blank paints, then frames 0 to 7, 9, 10 twice, 11 and 12, after which frame 12 is held
    // while it fades.
    const std::vector<int> expectedFrames { notDrawn, notDrawn, notDrawn, notDrawn, notDrawn, notDrawn, // waiting
                                            0,        1,        2,        3,        4,        5,        6,
                                            7,        9,        10,       10,       11,       12,       12, // playing
                                            12,       12,       12,       12,       12,       12,       12,
                                            12,       12,       12,       12,       12 }; // fading
    EXPECT_EQ (run.framesShown, expectedFrames);

    // Paint index 20, the 21st paint, is the first one to lower the opacity.
    constexpr int firstFade = 20;

    for (int paint = 0; paint < introPaints; ++paint)
    {
        const double previous = paint == 0 ? 1.0 : run.opacities[(size_t) paint - 1];
        // Before the fade the opacity stays at exactly 1.0; from then on each paint's value is 0.8
        // times the one before, so errors do not build up across the comparisons.
        const double expected = paint < firstFade ? 1.0 : previous * 0.8;
        EXPECT_NEAR (run.opacities[(size_t) paint], expected, 1e-6) << "paint " << paint + 1;
    }

    expectCountersAtTheEnd (lookAndFeel);
}

TEST_F (SkinTest, IntroWithAnUndecodableImageDrawsNothingButStillRunsToTheEnd)
{
    const char notAPng[] = "this is not a PNG file";
    // Decoding fails and gives an invalid image, which the assertion confirms before the intro
    // runs.
    const auto undecodable = juce::ImageCache::getFromMemory (notAPng, (int) sizeof (notAPng));
    ASSERT_FALSE (undecodable.isValid());
    // An invalid image has no frames to measure, so its frame height comes out as 0.
    EXPECT_EQ (ImageCatalogue::frameHeight (undecodable, 14), 0);

    CustomLookAndFeel_HighLight lookAndFeel;
    // playIntroStep is called directly with the undecodable image, skipping drawImageButton.
    const auto run = runIntro (lookAndFeel, [&] (juce::Graphics& g) { lookAndFeel.playIntroStep (g, undecodable); });

    // Nothing is drawn on any paint, yet the end counters and opacity must match the normal run,
    // so the animation's timing runs on without a drawable image.
    EXPECT_EQ (run.framesShown, std::vector<int> (introPaints, notDrawn));
    expectCountersAtTheEnd (lookAndFeel);
}
} // namespace
