#pragma once

#include "CustomLookAndFeel.h"
#include "HostKeyboardFocus.h"
#include "PluginProcessor.h"
#include "WindowLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

// The plug-in's window: a fixed 480 × 640 picture. Everything that is not a control is composed
// into bgImage (drawBG); the controls are framework widgets skinned by the look-and-feel family.
// The window never listens to parameters: a 50 ms timer polls them and pushes them into the
// controls without notification, so nothing is ever written back.
class MorvaneAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::Slider::Listener,
                                    public juce::Timer,
                                    public juce::Button::Listener,
                                    public juce::AsyncUpdater
{
public:
    static constexpr int windowWidth = WindowLayout::width;
    static constexpr int windowHeight = WindowLayout::height;
    static constexpr int refreshIntervalMs = 50;
    static constexpr int introEndStep = 51;

    explicit MorvaneAudioProcessorEditor (MorvaneAudioProcessor& owner);
    ~MorvaneAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    void handleAsyncUpdate() override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;

    void drawBG();
    void setNumberDisplay (juce::Graphics& g, int x, int y, bool rightAligned, int cells, double value);
    void drawNum (juce::Graphics& g, int x, int y, char c);
    juce::AudioParameterFloat* getParameterForSlider (juce::Slider* slider);
    void showAboutDialog();

    juce::Image bgImage;
    // The density of artwork bgImage is composed from; paint() follows the screen's.
    int backgroundDensity = ImageCatalogue::standardDensity;
    MorvaneAudioProcessor& processor;
    juce::Slider levelSlider, driveSlider, hpfSlider;
    juce::ToggleButton enableButton;
    std::array<juce::ToggleButton, CDSP::numKeys> keyButtons;
    juce::ImageButton aboutButton;
    juce::ImageButton introOverlay;
    double levelReadout = 0.0, driveReadout = 0.0, hpfReadout = 0.0;
    juce::ImageButton notificationButton;
    // Shared with the update check's worker, which may finish after the window closed.
    std::shared_ptr<std::atomic<bool>> updateAvailable = std::make_shared<std::atomic<bool>> (false);
    std::unique_ptr<juce::AlertWindow> updateAlert, aboutAlert;

    // The intro overlay's skin, which counts the overlay's paints; null when this editor plays no intro.
    CustomLookAndFeel_HighLight* introLook = nullptr;

    // Everything drawBG reads. The composed picture is a function of these alone, so while they
    // stay as they were when it was last composed, recomposing and repainting would show the very
    // same pixels; when some change, only the areas drawn from those can differ.
    struct BackgroundInputs
    {
        double levelValue, driveValue, hpfValue;
        double levelReadout, driveReadout, hpfReadout;
        float displayLevel, displayDrive, displayHPF, meterLevel;
        bool enabled;
    };
    BackgroundInputs currentBackgroundInputs() const noexcept;
    // The areas whose pixels can differ between the pictures composed from `before` and `now`:
    // empty when the inputs are the same.
    static juce::RectangleList<int> changedAreas (const BackgroundInputs& before, const BackgroundInputs& now);
    std::optional<BackgroundInputs> composedInputs;

private:
    template <typename LookAndFeelType>
    LookAndFeelType& skin (juce::Component& control);

    void createControlsFromParameters();
    void setUpSlider (juce::Slider& slider, const juce::AudioParameterFloat& parameter);
    void setUpSliderInColumn (size_t column, const juce::AudioParameterFloat& parameter);
    // The sliders in the window's columns, left to right.
    std::array<juce::Slider*, WindowLayout::sliderColumns.size()> slidersByColumn() noexcept;
    void setUpEnableButton (const juce::AudioParameterBool& parameter);
    void setUpKeyButtons();
    void setUpIntroOverlay();
    void setUpAboutAndNotificationButtons();
    void warnAboutUnknownParameter (const juce::String& parameterId);
    juce::AudioProcessorParameter* findParameterNamed (const juce::String& name);
    void refreshControlsFromParameters();
    void endIntroWhenPlayed();
    void drawDials (juce::Graphics& g);
    void drawGlowsAndLamps (juce::Graphics& g);
    // Composes the background from `inputs` inside `areas` only; every pixel there comes out as a
    // full composition would make it, and the rest of bgImage stays as it was.
    void composeBackground (const juce::RectangleList<int>& areas, const BackgroundInputs& inputs);
    void composeAreas (const juce::RectangleList<int>& areas);

    // One skin per control; released only after every control has let go of it (destructor).
    std::vector<std::unique_ptr<juce::LookAndFeel>> skins;
    // The parameters by the names the controls carry, gathered once while the controls are made.
    std::vector<std::pair<juce::String, juce::AudioProcessorParameter*>> parametersByName;
    bool playsIntro = false;
    std::unique_ptr<HostKeyboardFocus> hostKeyboardFocus;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MorvaneAudioProcessorEditor)
};
