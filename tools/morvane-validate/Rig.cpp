/*
 * Finds the VST3 plug-in class in a bundle once (Rig) and then creates instances from it, counting
 * each in the Tally. Controls binds an instance's parameters by name, in the order of
 * Parameters::all. A missing class, instance or parameter throws SetupError. prepareWithLayout
 * prepares an instance with the same layout on input and output.
 */
#include "Rig.h"

#include "Vst3Bundle.h"

namespace morvane::validate
{
namespace
{
juce::AudioProcessorParameter& parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    if (auto* parameter = tools::findParameter (plugin, name))
        return *parameter;
    throw SetupError ("the plug-in has no parameter named " + name);
}

// Slots follow the table's order, so the Parameters constants index them. The first missing name
// throws.
std::array<juce::AudioProcessorParameter*, Parameters::count> parametersOf (juce::AudioPluginInstance& plugin)
{
    std::array<juce::AudioProcessorParameter*, Parameters::count> parameters {};
    for (size_t i = 0; i < Parameters::count; ++i)
        parameters[i] = &parameterNamed (plugin, Parameters::all[i].name);
    return parameters;
}
} // namespace

Controls::Controls (juce::AudioPluginInstance& plugin)
    : parameters (parametersOf (plugin)), enable (*parameters[Parameters::enable]),
      level (*parameters[Parameters::level]), drive (*parameters[Parameters::drive])
{
}

std::vector<juce::AudioProcessorParameter*> Controls::continuous() const
{
    std::vector<juce::AudioProcessorParameter*> result;
    for (size_t i = 0; i < Parameters::count; ++i)
        if (Parameters::all[i].kind == Parameters::Kind::continuous)
            result.push_back (parameters[i]);
    return result;
}

// Every parameter except Key.
std::vector<juce::AudioProcessorParameter*> Controls::setByHostOnly() const
{
    std::vector<juce::AudioProcessorParameter*> result;
    for (size_t i = 0; i < Parameters::count; ++i)
        if (i != Parameters::key)
            result.push_back (parameters[i]);
    return result;
}

Rig::Rig (const juce::File& bundle)
{
    juce::String error;
    if (! tools::findPluginClass (format, bundle, description, error))
        throw SetupError (error);
}

std::unique_ptr<juce::AudioPluginInstance> Rig::createInstance (double sampleRate, int blockSize, Tally& tally)
{
    juce::String error;
    auto plugin = tools::createInstance (format, description, sampleRate, blockSize, error);
    if (plugin == nullptr)
        throw SetupError (error);
    // Counts only instances that were created, since a failure throws before this line.
    ++tally.instances;
    return plugin;
}

bool prepareWithLayout (juce::AudioPluginInstance& plugin, const juce::AudioChannelSet& layout, double sampleRate,
                        int maxBlockSize)
{
    // Resources are released before the layout changes. The rate is set and the instance prepared
    // even when the layout is refused, so it runs with whatever layout it kept, and the caller
    // must check the result.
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
    // Any layout other than mono is named stereo.
    return layout == juce::AudioChannelSet::mono() ? "mono" : "stereo";
}
} // namespace morvane::validate
