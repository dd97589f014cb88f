// Opens the plug-in's own editor through the VST3 view in a real X window, lets the message loop
// run, and saves what the X server shows. The hosted editor draws into its own embedded X11
// window, so the pixels are read back from the server rather than from the host-side component.
#include "HostCommon.h"
#include "KeyboardFocusProbe.h"
#include "WindowLayout.h"
#include "WindowPixels.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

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
constexpr int clickWaitMs = 300;
constexpr auto usageText = "usage: morvane-host snapshot BUNDLE --out FILE.png [--set NAME=VALUE]... [--wait MS] "
                           "[--note PITCH] [--scale S] [--click X,Y]... [--keyboard] [--about]";
constexpr double maxScale = 4.0;
// The logo's centre in the window: a click there opens the about box (or the update question).
const juce::Point<int> logoCentre = WindowLayout::logoBounds().getCentre();

using DisplayPtr = std::unique_ptr<Display, decltype (&XCloseDisplay)>;

DisplayPtr openDisplay()
{
    DisplayPtr display (XOpenDisplay (nullptr), &XCloseDisplay);
    if (display == nullptr)
        throw UsageError ("cannot open the X display");
    return display;
}

struct SnapshotOptions
{
    juce::String bundle;
    juce::File output;
    juce::StringArray settings;
    int waitMs = defaultWaitMs;
    int notePitch = -1;
    float scale = 1.0f;
    std::vector<juce::Point<int>> clicks; // in window units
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
            options.clicks.push_back (*parseClick (args[++i]));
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

// What the X server shows of a window.
juce::Image readWindowPixels (unsigned long window)
{
    auto image = tools::windowPixels (window);
    if (! image.isValid())
        throw UsageError ("cannot read the window's pixels");
    return image;
}

// A real pointer click, so that it reaches the plug-in's own embedded window as a user's would.
void clickAt (juce::Point<int> screenPosition)
{
    const auto display = openDisplay();
    int eventBase, errorBase, major, minor;
    if (! XTestQueryExtension (display.get(), &eventBase, &errorBase, &major, &minor))
        throw UsageError ("the X server cannot simulate a click (no XTEST)");
    XTestFakeMotionEvent (display.get(), -1, screenPosition.x, screenPosition.y, CurrentTime);
    XTestFakeButtonEvent (display.get(), Button1, True, CurrentTime);
    XTestFakeButtonEvent (display.get(), Button1, False, CurrentTime);
    XFlush (display.get());
}

// The screen, cropped to what is drawn on it: the window and any dialog it opened.
juce::Image readScreenContent()
{
    const auto display = openDisplay();
    auto screen = readWindowPixels (DefaultRootWindow (display.get()));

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
        juce::MessageManager::getInstance()->runDispatchLoopUntil (intervalMs);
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
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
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
        return options.about ? readScreenContent()
                             : readWindowPixels ((unsigned long) editor->getPeer()->getNativeHandle());
    };

    // Positions in window units land where the scaled view shows them.
    const auto clickInWindow = [&] (juce::Point<int> position)
    { clickAt (editor->getScreenPosition() + (position.toFloat() * options.scale).roundToInt()); };

    juce::MessageManager::getInstance()->runDispatchLoopUntil (options.waitMs);
    std::unique_ptr<KeyboardFocusProbe> keyboard;
    if (options.keyboard)
        keyboard = std::make_unique<KeyboardFocusProbe> (*editor);
    for (const auto position : options.clicks)
    {
        clickInWindow (position);
        if (keyboard != nullptr)
            std::cout << "keyboard focus after the click at " << position.toString() << ": "
                      << keyboard->focusAfterClick() << '\n';
        else
            juce::MessageManager::getInstance()->runDispatchLoopUntil (clickWaitMs);
    }
    if (options.about)
    {
        settle (capture);
        clickInWindow (logoCentre);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (aboutDialogWaitMs);
    }
    const auto image = settle (capture);
    writePng (image, options.output);
    std::cout << (options.about ? "screen " : "snapshot ") << image.getWidth() << " x " << image.getHeight() << ": "
              << options.output.getFullPathName() << '\n';

    keyboard.reset();
    editor.reset();
    plugin.releaseResources();
    return 0;
}
} // namespace morvane::host
