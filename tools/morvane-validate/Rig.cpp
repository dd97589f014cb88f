#include "Rig.h"

namespace morvane::validate
{
namespace
{
juce::AudioProcessorParameter& parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (100) == name)
            return *parameter;
    throw SetupError ("the plug-in has no parameter named " + name);
}
} // namespace

Controls::Controls (juce::AudioPluginInstance& plugin)
    : enable (parameterNamed (plugin, "Enable")), level (parameterNamed (plugin, "Level")),
      drive (parameterNamed (plugin, "Drive")), hpf (parameterNamed (plugin, "HPF")),
      key (parameterNamed (plugin, "Key"))
{
}

Rig::Rig (const juce::File& bundle)
{
    if (! bundle.isDirectory())
        throw SetupError ("no VST3 bundle at " + bundle.getFullPathName());

    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());
    if (types.isEmpty())
        throw SetupError ("no VST3 plug-in found in " + bundle.getFullPathName());
    description = *types.getFirst();
}

std::unique_ptr<juce::AudioPluginInstance> Rig::createInstance (double sampleRate, int blockSize, Tally& tally)
{
    juce::String error;
    auto plugin = format.createInstanceFromDescription (description, sampleRate, blockSize, error);
    if (plugin == nullptr)
        throw SetupError ("could not create the plug-in: " + error);
    ++tally.instances;
    return plugin;
}

bool prepareWithLayout (juce::AudioPluginInstance& plugin, const juce::AudioChannelSet& layout, double sampleRate,
                        int maxBlockSize)
{
    plugin.releaseResources();
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (layout);
    buses.outputBuses.add (layout);
    const bool accepted = plugin.setBusesLayout (buses);
    plugin.setRateAndBufferSizeDetails (sampleRate, maxBlockSize);
    plugin.prepareToPlay (sampleRate, maxBlockSize);
    return accepted;
}

juce::String layoutName (const juce::AudioChannelSet& layout)
{
    return layout == juce::AudioChannelSet::mono() ? "mono" : "stereo";
}
} // namespace morvane::validate
