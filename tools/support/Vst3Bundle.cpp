#include "Vst3Bundle.h"

namespace morvane::tools
{
namespace
{
constexpr int nameQueryLength = 100;
// The framework's hosting layer keeps the component's state under this tag of its own XML.
constexpr auto componentStateTag = "IComponent";

// The hosting layer's preset-file access, which only a VST3 instance offers.
struct PresetFileAccess final : juce::ExtensionsVisitor
{
    const juce::ExtensionsVisitor::VST3Client* client = nullptr;
    void visitVST3Client (const juce::ExtensionsVisitor::VST3Client& vst3) override { client = &vst3; }
};
} // namespace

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

juce::MemoryBlock componentState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    juce::MemoryBlock state;
    if (xml == nullptr || xml->getChildByName (componentStateTag) == nullptr
        || ! state.fromBase64Encoding (xml->getChildByName (componentStateTag)->getAllSubText()))
        return {};
    return state;
}

void restoreComponentState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state)
{
    juce::XmlElement xml ("VST3PluginState");
    xml.createNewChildElement (componentStateTag)->addTextElement (state.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (xml, hostState);
    plugin.setStateInformation (hostState.getData(), (int) hostState.getSize());
}

juce::MemoryBlock vstPresetFile (juce::AudioPluginInstance& plugin)
{
    PresetFileAccess access;
    plugin.getExtensions (access);
    return access.client != nullptr ? access.client->getPreset() : juce::MemoryBlock();
}

bool loadVstPresetFile (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& file)
{
    PresetFileAccess access;
    plugin.getExtensions (access);
    return access.client != nullptr && access.client->setPreset (file);
}
} // namespace morvane::tools
