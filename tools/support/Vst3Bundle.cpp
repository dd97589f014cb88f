#include "Vst3Bundle.h"

namespace morvane::tools
{
namespace
{
constexpr int nameQueryLength = 100;
}

bool findPluginClass (juce::VST3PluginFormat& format, const juce::File& bundle, juce::PluginDescription& description,
                      juce::String& error)
{
    if (! bundle.isDirectory())
    {
        error = "no VST3 bundle at " + bundle.getFullPathName();
        return false;
    }
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());
    if (types.isEmpty())
    {
        error = "no VST3 plug-in found in " + bundle.getFullPathName();
        return false;
    }
    description = *types.getFirst();
    return true;
}

std::unique_ptr<juce::AudioPluginInstance> createInstance (juce::VST3PluginFormat& format,
                                                           const juce::PluginDescription& description,
                                                           double sampleRate, int blockSize, juce::String& error)
{
    auto plugin = format.createInstanceFromDescription (description, sampleRate, blockSize, error);
    if (plugin == nullptr)
        error = "could not create the plug-in: " + error;
    return plugin;
}

juce::String parameterIdOf (const juce::AudioProcessorParameter& parameter)
{
    if (auto* withId = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&parameter))
        return withId->getParameterID();
    return juce::String (parameter.getParameterIndex());
}

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& plugin, const juce::String& nameOrId)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (nameQueryLength) == nameOrId || parameterIdOf (*parameter) == nameOrId)
            return parameter;
    return nullptr;
}
} // namespace morvane::tools
