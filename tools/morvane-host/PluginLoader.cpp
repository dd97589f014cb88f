/*
 * Turns a bundle path into a running plug-in instance and drives it from the command line. The
 * bundle is resolved against the working directory, its plug-in class is found and an instance is
 * created, and any failure becomes a UsageError carrying the reason. The same instance then serves
 * the editor window opener and applySettings, which resolves each NAME=VALUE through findParameter
 * and pushes the value so the host is notified.
 */
#include "HostCommon.h"

#include "Vst3Bundle.h"

namespace morvane::host
{
juce::File bundleFile (const juce::String& path)
{
    // A relative path is taken from the working directory, while getChildFile keeps an absolute
    // one as given; a VST3 bundle is a directory, so a plain file is rejected here.
    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    if (! bundle.isDirectory())
        throw UsageError ("no VST3 bundle at " + path);
    return bundle;
}

LoadedPlugin::LoadedPlugin (const juce::String& bundlePath, double sampleRate, int blockSize)
{
    juce::String error;
    // The description found here is what createInstance is given next, and either call leaves its
    // reason in error.
    if (! tools::findPluginClass (format, bundleFile (bundlePath), desc, error))
        throw UsageError (error);
    plugin = tools::createInstance (format, desc, sampleRate, blockSize, error);
    if (plugin == nullptr)
        throw UsageError (error);
}

LoadedPlugin::~LoadedPlugin() = default;

std::unique_ptr<juce::AudioProcessorEditor> openEditorWindow (juce::AudioPluginInstance& plugin, float scale)
{
    // The caller owns the editor; it is placed at the screen's top left and added to the desktop
    // as its own window with no style flags.
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    if (editor == nullptr)
        throw UsageError ("the plug-in has no editor");
    editor->setScaleFactor (scale);
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (0);
    editor->setVisible (true);
    return editor;
}

juce::AudioProcessorParameter& findParameter (juce::AudioPluginInstance& plugin, const juce::String& nameOrId)
{
    if (auto* parameter = tools::findParameter (plugin, nameOrId))
        return *parameter;
    throw UsageError ("no parameter named " + nameOrId);
}

void applySettings (juce::AudioPluginInstance& plugin, const juce::StringArray& assignments)
{
    for (const auto& assignment : assignments)
    {
        const auto name = assignment.upToFirstOccurrenceOf ("=", false, false);
        const auto valueText = assignment.fromFirstOccurrenceOf ("=", false, false).trim();
        // Three checks: a name before '=', an '=' at all, and a value made only of number
        // characters; containsOnly accepts an empty string, so "Gain=" passes and reads as 0.
        if (name.isEmpty() || ! assignment.contains ("=") || ! valueText.containsOnly ("0123456789.-+eE"))
            throw UsageError ("--set wants NAME=VALUE with a number, not " + assignment);

        const float value = valueText.getFloatValue();
        // Written negated so that anything outside 0 to 1 stops here, such as 1.5, -0.1 or the
        // infinity that "1e99" parses to.
        if (! (value >= 0.0f && value <= 1.0f))
            throw UsageError ("--set values are normalised, 0 to 1: " + assignment);

        // Assignments are applied in the order given, so a later one for the same parameter wins.
        findParameter (plugin, name).setValueNotifyingHost (value);
    }
}
} // namespace morvane::host
