// Opens the plug-in's own editor through the VST3 view in a real window (X11, or Windows'), lets the
// message loop run, and saves what the screen shows. The hosted editor draws into its own embedded
// window, so the pixels are read back from the window system rather than from the host-side component.
#include "Desktop.h"
#include "HostCommon.h"
#include "KeyboardFocusProbe.h"
#include "PictureCompare.h"
#include "WindowLayout.h"

#include <functional>
#include <iostream>
#include <optional>
#include <vector>

namespace morvane::host
{
namespace
{
constexpr int defaultWaitMs = 3000; // the opening animation is 32 paints of the 50 ms refresh
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int aboutDialogWaitMs = 1000;
// Steps wait for what they look for, however busy the machine; this only ends a run that would hang.
constexpr int stepDeadlineMs = 60000;
constexpr int pollMs = 20;
// While the opening animation plays, its overlay takes every click; one that changed nothing is repeated.
constexpr int clickRepeatMs = 500;
constexpr auto usageText = "usage: morvane-host snapshot BUNDLE --out FILE.png [--set NAME=VALUE]... [--wait MS] "
                           "[--note PITCH] [--scale S] [--click X,Y | --await FILE.png]... [--keyboard] [--about]";
constexpr double maxScale = 4.0;
// The logo's centre in the window: a click there opens the about box (or the update question).
const juce::Point<int> logoCentre = WindowLayout::logoBounds().getCentre();

// One step after the wait, in the order given: a click in window units, or a picture to wait for.
struct Step
{
    std::optional<juce::Point<int>> click;
    juce::File awaited;
};

struct SnapshotOptions
{
    juce::String bundle;
    juce::File output;
    juce::StringArray settings;
    std::optional<int> waitMs;
    int notePitch = -1;
    float scale = 1.0f;
    std::vector<Step> steps;
    bool keyboard = false;
    bool about = false;
};

// "X,Y" in window units, inside the window.
std::optional<juce::Point<int>> parseClick (const juce::String& text)
{
    const auto x = text.upToFirstOccurrenceOf (",", false, false);
    const auto y = text.fromFirstOccurrenceOf (",", false, false);
    const auto isCoordinate = [] (const juce::String& part)
    { return part.isNotEmpty() && part.length() < 4 && part.containsOnly ("0123456789"); };
    if (! isCoordinate (x) || ! isCoordinate (y))
        return std::nullopt;
    const juce::Point<int> position { x.getIntValue(), y.getIntValue() };
    if (! juce::Rectangle<int> (WindowLayout::width, WindowLayout::height).contains (position))
        return std::nullopt;
    return position;
}

// A scale as hosts offer them: a plain decimal number above 0 and at most 4.
std::optional<float> parseScale (const juce::String& text)
{
    if (text.isEmpty() || ! text.containsOnly ("0123456789.") || text.length() > 6)
        return std::nullopt;
    const double scale = text.getDoubleValue();
    if (! (scale > 0.0 && scale <= maxScale))
        return std::nullopt;
    return (float) scale;
}

SnapshotOptions parseOptions (const juce::StringArray& args)
{
    SnapshotOptions options;
    for (int i = 0; i < args.size(); ++i)
    {
        const bool hasValue = i + 1 < args.size();
        const auto& arg = args[i];
        if (arg == "--out" && hasValue)
            options.output = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
        else if (arg == "--set" && hasValue)
            options.settings.add (args[++i]);
        else if (arg == "--wait" && hasValue && args[i + 1].containsOnly ("0123456789") && args[i + 1].length() < 7)
            options.waitMs = args[++i].getIntValue();
        else if (arg == "--note" && hasValue && args[i + 1].containsOnly ("0123456789")
                 && args[i + 1].getIntValue() < 128)
            options.notePitch = args[++i].getIntValue();
        else if (arg == "--scale" && hasValue && parseScale (args[i + 1]).has_value())
            options.scale = *parseScale (args[++i]);
        else if (arg == "--click" && hasValue && parseClick (args[i + 1]).has_value())
            options.steps.push_back ({ parseClick (args[++i]), {} });
        else if (arg == "--await" && hasValue)
            options.steps.push_back (
                { std::nullopt, juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]) });
        else if (arg == "--keyboard")
            options.keyboard = true;
        else if (arg == "--about")
            options.about = true;
        else if (options.bundle.isEmpty() && ! arg.startsWith ("--"))
            options.bundle = arg;
        else
            throw UsageError (usageText);
    }
    if (options.bundle.isEmpty() || options.output == juce::File())
        throw UsageError (usageText);
    // Steps wait for what they need themselves; a bare snapshot waits out the opening animation.
    if (! options.waitMs.has_value())
        options.waitMs = options.steps.empty() ? defaultWaitMs : 0;
    return options;
}

// A note reaches the plug-in the way a host's MIDI track would deliver it: in a processed block.
void playNote (juce::AudioPluginInstance& plugin, int pitch)
{
    juce::AudioBuffer<float> block (2, blockSize);
    block.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, pitch, (juce::uint8) 100), 0);
    plugin.processBlock (block, midi);
}

// A real pointer click, so that it reaches the plug-in's own embedded window as a user's would.
void dispatchFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// The pointer comes in before it presses, as a user's does: once the window system has taken the
// move, one turn of the message loop hands the plug-in's window the pointer's arrival, whatever the
// load, before the press follows.
void clickAt (juce::Point<int> screenPosition)
{
    if (! tools::clickAt (screenPosition, [] { dispatchFor (pollMs); }))
        throw UsageError ("the window system cannot simulate a click");
}

bool pastDeadline (juce::uint32 start)
{
    return juce::Time::getMillisecondCounter() - start > (juce::uint32) stepDeadlineMs;
}

std::vector<float> parameterValues (juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;
    for (auto* parameter : plugin.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

// A click counts once the plug-in has acted on it by changing a parameter.
void clickUntilTaken (juce::AudioPluginInstance& plugin, const std::function<void()>& click)
{
    const auto before = parameterValues (plugin);
    const auto start = juce::Time::getMillisecondCounter();
    while (! pastDeadline (start))
    {
        click();
        const auto clicked = juce::Time::getMillisecondCounter();
        while (juce::Time::getMillisecondCounter() - clicked < (juce::uint32) clickRepeatMs)
        {
            dispatchFor (pollMs);
            if (parameterValues (plugin) != before)
                return;
        }
    }
    throw UsageError ("the plug-in changed no parameter after the clicks of a minute");
}

void writePng (const juce::Image& image, const juce::File& file);

// Waits until the server shows the window (an invalid capture until then).
template <typename Capture>
void awaitShown (Capture capture)
{
    const auto start = juce::Time::getMillisecondCounter();
    while (! capture().isValid())
    {
        if (pastDeadline (start))
            throw UsageError ("the window was not shown within a minute");
        dispatchFor (pollMs);
    }
}

// Waits until the window shows every opaque pixel of the picture in `file`; on a time-out the last
// capture is written to `output` to show what the window showed instead.
template <typename Capture>
juce::Image awaitPicture (const juce::File& file, Capture capture, const juce::File& output)
{
    const auto expected = juce::ImageFileFormat::loadFrom (file);
    if (! expected.isValid())
        throw UsageError ("cannot read the picture " + file.getFullPathName());
    const auto start = juce::Time::getMillisecondCounter();
    for (;;)
    {
        auto shown = capture();
        const auto difference = tools::firstDifference (shown, expected);
        if (! difference.has_value())
            return shown;
        if (pastDeadline (start))
        {
            if (shown.isValid())
                writePng (shown, output);
            throw UsageError ("the window did not show " + file.getFileName() + " within a minute; first difference at "
                              + juce::String (difference->x) + ", " + juce::String (difference->y));
        }
        dispatchFor (pollMs);
    }
}

// The screen, cropped to what is drawn on it: the window and any dialog it opened.
juce::Image readScreenContent()
{
    auto screen = tools::screenPixels();
    if (! screen.isValid())
        throw UsageError ("cannot read the screen's pixels");

    juce::Rectangle<int> content;
    for (int y = 0; y < screen.getHeight(); ++y)
        for (int x = 0; x < screen.getWidth(); ++x)
            if (screen.getPixelAt (x, y) != juce::Colours::black)
                content = content.getUnion ({ x, y, 1, 1 });
    return screen.getClippedImage (content).createCopy();
}

// On a busy machine the 50 ms refresh runs late and the opening animation lasts longer than its
// nominal 1.6 s; the picture is taken once two captures a moment apart agree.
template <typename Capture>
juce::Image settle (Capture capture)
{
    constexpr int intervalMs = 300;
    constexpr int maxRounds = 40;
    auto previous = capture();
    for (int round = 0; round < maxRounds; ++round)
    {
        dispatchFor (intervalMs);
        auto current = capture();
        if (tools::samePixels (previous, current))
            return current;
        previous = current;
    }
    return previous;
}

void writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
        throw UsageError ("cannot write " + file.getFullPathName());
}
} // namespace

int runSnapshot (const juce::StringArray& args)
{
    const auto options = parseOptions (args);
    if (! tools::hasDisplay())
        throw UsageError ("snapshot needs an X display (run it under xvfb-run)");

    LoadedPlugin loaded (options.bundle, sampleRate, blockSize);
    auto& plugin = loaded.instance();
    plugin.prepareToPlay (sampleRate, blockSize);
    applySettings (plugin, options.settings);
    if (options.notePitch >= 0)
        playNote (plugin, options.notePitch);

    auto editor = openEditorWindow (plugin, options.scale);
    const auto capture = [&]
    {
        // Invalid until the server shows the window; the steps and the settling wait for it.
        return options.about ? readScreenContent() : tools::windowPixels (editor->getPeer()->getNativeHandle());
    };

    // Positions in window units land where the scaled view shows them.
    const auto clickInWindow = [&] (juce::Point<int> position)
    { clickAt (editor->getScreenPosition() + (position.toFloat() * options.scale).roundToInt()); };

    dispatchFor (*options.waitMs);
    std::unique_ptr<KeyboardFocusProbe> keyboard;
    if (options.keyboard)
        keyboard = std::make_unique<KeyboardFocusProbe> (*editor);
    std::optional<juce::Image> awaited;
    for (const auto& step : options.steps)
    {
        awaited.reset();
        if (! step.click.has_value())
            awaited = awaitPicture (step.awaited, capture, options.output);
        else if (keyboard != nullptr)
        {
            // Any click moves the focus, whatever it hits: one is enough, once the window shows.
            awaitShown (capture);
            clickInWindow (*step.click);
            std::cout << "keyboard focus after the click at " << step.click->toString() << ": "
                      << keyboard->focusAfterClick() << '\n';
        }
        else
            clickUntilTaken (plugin, [&] { clickInWindow (*step.click); });
    }
    if (options.about)
    {
        settle (capture);
        clickInWindow (logoCentre);
        dispatchFor (aboutDialogWaitMs);
        awaited.reset();
    }
    const auto image = awaited.has_value() ? *awaited : settle (capture);
    if (! image.isValid())
        throw UsageError ("the window was never shown");
    writePng (image, options.output);
    std::cout << (options.about ? "screen " : "snapshot ") << image.getWidth() << " x " << image.getHeight() << ": "
              << options.output.getFullPathName() << '\n';

    keyboard.reset();
    editor.reset();
    plugin.releaseResources();
    return 0;
}
} // namespace morvane::host
