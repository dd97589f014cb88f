/*
 * Builds the editor's controls from the processor's parameters, gives each its skin, and keeps
 * controls and background in step with the parameters from a timer. Controls find their parameters
 * by name: each control takes its parameter's name, and lookups search parametersByName. Control
 * changes are written to the parameters. Each timer tick reads the parameters back into the
 * controls, the read-outs and the processor's display values, then asks for an asynchronous
 * recomposition only when the composed picture's inputs differ. The intro overlay exists only
 * while the intro has not been played, and it ends once its skin's step count reaches
 * introEndStep.
 */
#include "PluginEditor.h"

#include "AboutDialog.h"
#include "ImageCatalogue.h"
#include "LanguageFont.h"
#include "PendingRepaints.h"
#include "PreferredLanguage.h"
#include "UpdateCheck.h"
#include "WindowLayout.h"

namespace
{
// The same length names the controls and fills parametersByName, so the names compared in
// findParameterNamed match.
constexpr int nameQueryLength = 100;
// Drag distance in pixels that sweeps a slider over its whole 0 to 1 range.
constexpr int sliderDragPixels = 200;

void useLogoAsButtonImage (juce::ImageButton& button)
{
    // The skins draw their own artwork, but an image button without an image never asks its
    // look-and-feel to draw at all.
    const auto logo = ImageCatalogue::load (ImageCatalogue::Role::logo);
    // The normal, over and down images are all the logo at full opacity with no overlay colour.
    button.setImages (false, false, false, logo, 1.0f, juce::Colours::transparentBlack, logo, 1.0f,
                      juce::Colours::transparentBlack, logo, 1.0f, juce::Colours::transparentBlack, 0.0f);
}

// A host may hand the switch any normalised value; half-way and above counts as on.
bool isOn (const juce::AudioProcessorParameter& onOff)
{
    return onOff.getValue() >= 0.5f;
}
} // namespace

MorvaneAudioProcessorEditor::MorvaneAudioProcessorEditor (MorvaneAudioProcessor& owner)
    : AudioProcessorEditor (owner), processor (owner)
{
    applyLanguageFont (firstPreferredLanguage());

    createControlsFromParameters();
    setUpKeyButtons();
    // introPlayed lives in the processor, so an editor opened after the intro has finished never
    // creates the overlay.
    if (! processor.introPlayed)
        setUpIntroOverlay();
    setUpAboutAndNotificationButtons();

    // Made after every control is a child, because its constructor only reaches the components
    // that exist at that point.
    hostKeyboardFocus = std::make_unique<HostKeyboardFocus> (*this);

    // setSize lays out the controls through resized, then drawBG composes the first background
    // before the timer starts.
    setSize (windowWidth, windowHeight);
    drawBG();
    startTimer (refreshIntervalMs);
    processor.updateChecks.start (updateAvailable, updateCheckUrl());
}

MorvaneAudioProcessorEditor::~MorvaneAudioProcessorEditor()
{
    // The timer and any pending async update are stopped first, so no tick or handleAsyncUpdate
    // runs on an editor being destroyed.
    stopTimer();
    cancelPendingUpdate();
    updateAlert.reset();
    aboutAlert.reset();
    // The skins outlive the controls that use them only if every control lets go first.
    for (auto* child : getChildren())
        child->setLookAndFeel (nullptr);
}

template <typename LookAndFeelType>
LookAndFeelType& MorvaneAudioProcessorEditor::skin (juce::Component& control)
{
    // The skin is owned by skins and lives as long as the editor. The returned reference stays
    // valid when the vector grows, because only the pointer moves.
    auto look = std::make_unique<LookAndFeelType>();
    auto& result = *look;
    control.setLookAndFeel (look.get());
    skins.push_back (std::move (look));
    return result;
}

// Each of the processor's parameters gets the control the parameter table gives it; one the table
// does not declare, or declares as another kind, gets a warning instead.
void MorvaneAudioProcessorEditor::createControlsFromParameters()
{
    for (auto* parameter : juce::Array<juce::AudioProcessorParameter*> (processor.getParameters()))
    {
        // Every parameter is recorded by name before its type is checked, so parameters without a
        // control can still be found by name.
        parametersByName.emplace_back (parameter->getName (nameQueryLength), parameter);
        auto* continuous = dynamic_cast<juce::AudioParameterFloat*> (parameter);
        auto* onOff = dynamic_cast<juce::AudioParameterBool*> (parameter);
        // Parameters of any other type get neither a control nor a warning.
        if (continuous == nullptr && onOff == nullptr)
            continue;

        const auto id = continuous != nullptr ? continuous->getParameterID() : onOff->getParameterID();
        const auto index = Parameters::indexOf (id.toStdString());
        const auto kind = continuous != nullptr ? Parameters::Kind::continuous : Parameters::Kind::onOff;
        // An id missing from Parameters::all, or declared with the other kind (for example a bool
        // declared continuous), gets a warning box and no control.
        if (! index.has_value() || Parameters::all[*index].kind != kind)
        {
            warnAboutUnknownParameter (id);
            continue;
        }

        const auto& declared = Parameters::all[*index];
        // A declared parameter whose control is neither the enable switch nor a slider gets no
        // control here.
        if (declared.control == Parameters::Control::enableSwitch)
            setUpEnableButton (*onOff);
        else if (declared.control == Parameters::Control::slider)
            setUpSliderInColumn (declared.column, *continuous);
    }
}

void MorvaneAudioProcessorEditor::setUpSliderInColumn (size_t column, const juce::AudioParameterFloat& parameter)
{
    auto& slider = *slidersByColumn()[column];
    setUpSlider (slider, parameter);
    // Level and drive get their own thumb strips; any other column gets the HPF thumb.
    switch (column)
    {
    case WindowLayout::levelColumn:
        skin<CustomLookAndFeel_SliderL> (slider);
        break;
    case WindowLayout::driveColumn:
        skin<CustomLookAndFeel_SliderD> (slider);
        break;
    default:
        skin<CustomLookAndFeel_SliderH> (slider);
        break;
    }
}

// Maps column numbers to the three sliders, so that setup and layout both index sliders by the
// same WindowLayout columns.
std::array<juce::Slider*, WindowLayout::sliderColumns.size()> MorvaneAudioProcessorEditor::slidersByColumn() noexcept
{
    std::array<juce::Slider*, WindowLayout::sliderColumns.size()> sliders {};
    sliders[WindowLayout::levelColumn] = &levelSlider;
    sliders[WindowLayout::driveColumn] = &driveSlider;
    sliders[WindowLayout::hpfColumn] = &hpfSlider;
    return sliders;
}

void MorvaneAudioProcessorEditor::setUpSlider (juce::Slider& slider, const juce::AudioParameterFloat& parameter)
{
    slider.setName (parameter.getName (nameQueryLength));
    addAndMakeVisible (slider);
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.addListener (this);
    // The slider works directly on the normalised 0 to 1 range in steps of 0.001, which is what
    // refreshControlsFromParameters writes into it.
    slider.setRange (0.0, 1.0, 0.001);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setMouseDragSensitivity (sliderDragPixels);
    // A double-click sets the slider to 0.
    slider.setDoubleClickReturnValue (true, 0.0);
    // A click on the track does not jump the value; only dragging moves it.
    slider.setSliderSnapsToMousePosition (false);
}

void MorvaneAudioProcessorEditor::setUpEnableButton (const juce::AudioParameterBool& parameter)
{
    enableButton.setName (parameter.getName (nameQueryLength));
    addAndMakeVisible (enableButton);
    // Starts on until the first timer tick copies the parameter's state into it.
    enableButton.setToggleState (true, juce::dontSendNotification);
    enableButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    enableButton.addListener (this);
    skin<CustomLookAndFeel_EnableBtn> (enableButton);
}

void MorvaneAudioProcessorEditor::setUpKeyButtons()
{
    // The key buttons do not come from the parameter table; WindowLayout::keys chooses the black
    // or the white skin for each.
    for (int key = 0; key < CDSP::numKeys; ++key)
    {
        auto& button = keyButtons[(size_t) key];
        addAndMakeVisible (button);
        button.setToggleState (false, juce::dontSendNotification);
        button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        button.addListener (this);
        if (WindowLayout::keys[(size_t) key].black)
            skin<CustomLookAndFeel_KeyBlackBtn> (button);
        else
            skin<CustomLookAndFeel_KeyWhiteBtn> (button);
    }
}

void MorvaneAudioProcessorEditor::setUpIntroOverlay()
{
    playsIntro = true;
    addAndMakeVisible (introOverlay);
    // Kept so that endIntroWhenPlayed can read the skin's stepCount. It points into skins, so it
    // stays valid for the editor's lifetime.
    introLook = &skin<CustomLookAndFeel_HighLight> (introOverlay);
    // Without an image the overlay's skin would never be asked to draw, and the intro would never
    // advance.
    useLogoAsButtonImage (introOverlay);
}

void MorvaneAudioProcessorEditor::setUpAboutAndNotificationButtons()
{
    addAndMakeVisible (aboutButton);
    aboutButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    aboutButton.setToggleState (true, juce::dontSendNotification);
    aboutButton.addListener (this);

    addAndMakeVisible (notificationButton);
    skin<CustomLookAndFeel_NoticationBtn> (notificationButton);
    notificationButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    notificationButton.setToggleState (true, juce::dontSendNotification);
    notificationButton.addListener (this);
    // Hidden until a timer tick sees updateAvailable set.
    notificationButton.setVisible (false);
    useLogoAsButtonImage (notificationButton);
}

void MorvaneAudioProcessorEditor::warnAboutUnknownParameter (const juce::String& parameterId)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "ParamError",
                                            "paramID : " + parameterId);
}

void MorvaneAudioProcessorEditor::resized()
{
    using namespace WindowLayout;
    enableButton.setBounds (enableSwitchBounds());
    const auto sliders = slidersByColumn();
    for (size_t column = 0; column < sliders.size(); ++column)
        sliders[column]->setBounds (sliderBounds (static_cast<Column> (column)));
    for (size_t key = 0; key < keyButtons.size(); ++key)
        keyButtons[key].setBounds (keyBounds (key));
    // The overlay is only a child when the intro was set up, so it is placed only then.
    if (playsIntro)
        introOverlay.setBounds (getLocalBounds());
    aboutButton.setBounds (logoBounds());
    notificationButton.setBounds (notificationBounds());
}

juce::AudioProcessorParameter* MorvaneAudioProcessorEditor::findParameterNamed (const juce::String& name)
{
    // A linear search in which the first match wins, so a duplicate name resolves to the earlier
    // parameter.
    for (const auto& [parameterName, parameter] : parametersByName)
        if (parameterName == name)
            return parameter;
    return nullptr;
}

juce::AudioParameterFloat* MorvaneAudioProcessorEditor::getParameterForSlider (juce::Slider* slider)
{
    // Null when no parameter has the slider's name or the match is not a float parameter; callers
    // then do nothing.
    return dynamic_cast<juce::AudioParameterFloat*> (findParameterNamed (slider->getName()));
}

void MorvaneAudioProcessorEditor::sliderDragStarted (juce::Slider* slider)
{
    if (auto* parameter = getParameterForSlider (slider))
        parameter->beginChangeGesture();
}

void MorvaneAudioProcessorEditor::sliderDragEnded (juce::Slider* slider)
{
    if (auto* parameter = getParameterForSlider (slider))
        parameter->endChangeGesture();
}

void MorvaneAudioProcessorEditor::sliderValueChanged (juce::Slider* slider)
{
    // Both checks must pass: the slider is one of the three, and its name finds a float parameter.
    const bool isOurSlider = slider == &levelSlider || slider == &driveSlider || slider == &hpfSlider;
    if (auto* parameter = getParameterForSlider (slider); parameter != nullptr && isOurSlider)
        MorvaneAudioProcessor::assignApproximately (*parameter, static_cast<float> (slider->getValue()));
}

void MorvaneAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    if (button == &aboutButton || button == &notificationButton)
    {
        showAboutDialog();
        return;
    }

    auto* onOff = dynamic_cast<juce::AudioParameterBool*> (findParameterNamed (button->getName()));
    if (onOff != nullptr && button == &enableButton)
    {
        onOff->beginChangeGesture();
        // The value is written only when the parameter's on/off state differs from the button. A
        // button turned on while the parameter reads 0.7 writes nothing, because 0.7 already
        // counts as on.
        if (isOn (*onOff) != button->getToggleState())
            onOff->setValueNotifyingHost (button->getToggleState() ? 1.0f : 0.0f);
        onOff->endChangeGesture();
        return;
    }

    // Any other button is matched against the keys. Key k writes keyValueForIndex(k) to the key
    // parameter, with no change gesture around the write.
    for (int key = 0; key < CDSP::numKeys; ++key)
        if (button == &keyButtons[(size_t) key])
            MorvaneAudioProcessor::assignApproximately (*processor.keyParam,
                                                        MorvaneAudioProcessor::keyValueForIndex (key));
}

void MorvaneAudioProcessorEditor::timerCallback()
{
    // Controls follow the parameters, and the intro can end, even on ticks when the window is not
    // showing.
    refreshControlsFromParameters();
    endIntroWhenPlayed();

    if (! isShowing())
        return;

    notificationButton.setVisible (updateAvailable->load());

    // A window whose picture would not change costs nothing: no recomposition and no repaint,
    // except that the intro's overlay advances only when it is painted. A change recomposes and
    // repaints only the areas drawn from what changed (handleAsyncUpdate).
    const bool pictureChanged =
        ! composedInputs.has_value() || ! changedAreas (*composedInputs, currentBackgroundInputs()).isEmpty();
    const bool introRunning = playsIntro && introOverlay.isVisible();
    // While an update is pending, nothing more is queued and the overlay is not repainted; the
    // pending update draws the latest inputs when it runs.
    if (! isUpdatePending())
    {
        if (pictureChanged)
            triggerAsyncUpdate();
        if (introRunning)
            repaint();
    }
    showPendingRepaints (*this);
}

void MorvaneAudioProcessorEditor::refreshControlsFromParameters()
{
    // Every write here uses dontSendNotification, so the control listeners do not send the values
    // back to the parameters.
    enableButton.setToggleState (isOn (*processor.enableParam), juce::dontSendNotification);

    const float level = processor.levelParam->get();
    const float drive = processor.driveParam->get();
    const float hpf = processor.hpfParam->get();
    levelSlider.setValue (level, juce::dontSendNotification);
    driveSlider.setValue (drive, juce::dontSendNotification);
    hpfSlider.setValue (hpf, juce::dontSendNotification);

    // Level and drive read as percentages, so 0.456 shows as 45.6; the HPF read-out is the cutoff
    // frequency.
    levelReadout = static_cast<double> (level) * 100.0;
    driveReadout = static_cast<double> (drive) * 100.0;
    hpfReadout = MorvaneAudioProcessor::outputCutoffHz (hpf);

    // A key value that maps outside 0 to numKeys minus 1 leaves every key button as it was.
    const int keyIndex = MorvaneAudioProcessor::keyIndexForValue (processor.keyParam->get());
    if (keyIndex >= 0 && keyIndex < CDSP::numKeys)
        for (int key = 0; key < CDSP::numKeys; ++key)
            keyButtons[(size_t) key].setToggleState (key == keyIndex, juce::dontSendNotification);

    // These display values drive the glows and lamps, and changedAreas compares them to decide
    // which areas are redrawn.
    processor.displayLevel = level;
    processor.displayDrive = drive;
    processor.displayHPF = hpf;
}

// The intro lasts a fixed number of the overlay's own paints, not a fixed time.
void MorvaneAudioProcessorEditor::endIntroWhenPlayed()
{
    // Once the skin has counted introEndStep steps, the processor marks the intro as played, so
    // later editors skip it. The overlay is hidden on that same tick.
    if (playsIntro && introLook->stepCount >= introEndStep)
        processor.introPlayed = true;
    if (processor.introPlayed)
        introOverlay.setVisible (false);
}

void MorvaneAudioProcessorEditor::handleAsyncUpdate()
{
    // The areas are worked out from the inputs this composition draws, so a value that moved since
    // the tick is both drawn and repainted.
    const auto inputs = currentBackgroundInputs();
    // Without an earlier composition, the whole window is composed and repainted.
    const auto areas = composedInputs.has_value() ? changedAreas (*composedInputs, inputs)
                                                  : juce::RectangleList<int> (getLocalBounds());
    composeBackground (areas, inputs);
    // Only the changed areas are repainted, so paint's copy of bgImage reaches the screen only
    // inside them.
    for (const auto& area : areas)
        repaint (area);
    showPendingRepaints (*this);
}

void MorvaneAudioProcessorEditor::showAboutDialog()
{
    ::showAboutDialog (*this, updateAlert, aboutAlert, updateAvailable->load());
}
