#include "HostCommon.h"

namespace morvane::host
{
juce::File bundleFile (const juce::String& path)
{
    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    if (! bundle.isDirectory())
        throw UsageError ("no VST3 bundle at " + path);
    return bundle;
}

LoadedPlugin::LoadedPlugin (const juce::String& bundlePath, double sampleRate, int blockSize)
{
    const auto bundle = bundleFile (bundlePath);
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());
    if (types.isEmpty())
        throw UsageError ("no VST3 plug-in found in " + bundlePath);

    desc = *types.getFirst();
    juce::String error;
    plugin = format.createInstanceFromDescription (desc, sampleRate, blockSize, error);
    if (plugin == nullptr)
        throw UsageError ("could not create the plug-in: " + error);
}

LoadedPlugin::~LoadedPlugin() = default;

juce::String parameterIdOf (juce::AudioProcessorParameter& parameter)
{
    if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (&parameter))
        return withId->getParameterID();
    return juce::String (parameter.getParameterIndex());
}

juce::AudioProcessorParameter& findParameter (juce::AudioPluginInstance& plugin, const juce::String& nameOrId)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (100) == nameOrId || parameterIdOf (*parameter) == nameOrId)
            return *parameter;
    throw UsageError ("no parameter named " + nameOrId);
}

void applySettings (juce::AudioPluginInstance& plugin, const juce::StringArray& assignments)
{
    for (const auto& assignment : assignments)
    {
        const auto name = assignment.upToFirstOccurrenceOf ("=", false, false);
        const auto valueText = assignment.fromFirstOccurrenceOf ("=", false, false).trim();
        if (name.isEmpty() || ! assignment.contains ("=") || ! valueText.containsOnly ("0123456789.-+eE"))
            throw UsageError ("--set wants NAME=VALUE with a number, not " + assignment);

        const float value = valueText.getFloatValue();
        if (! (value >= 0.0f && value <= 1.0f))
            throw UsageError ("--set values are normalised, 0 to 1: " + assignment);

        findParameter (plugin, name).setValueNotifyingHost (value);
    }
}
} // namespace morvane::host
