#include "Vst3Bundle.h"

#include <atomic>

namespace morvane::tools
{
namespace
{
constexpr int nameQueryLength = 100;
// The framework's hosting layer keeps the component's state under this tag of its own XML.
constexpr auto componentStateTag = "IComponent";

// Runs `use` with the hosting layer's preset-file access, which only a VST3 instance offers, and
// only during the visit: the client it hands over is a temporary that is gone once the visit returns.
template <typename Use>
void withPresetFileAccess (juce::AudioPluginInstance& plugin, Use&& use)
{
    struct Visitor final : juce::ExtensionsVisitor
    {
        explicit Visitor (Use& toRun) : run (toRun) {}
        void visitVST3Client (const juce::ExtensionsVisitor::VST3Client& client) override { run (client); }
        Use& run;
    } visitor { use };
    plugin.getExtensions (visitor);
}
} // namespace

juce::File moduleBinary (const juce::File& bundle)
{
#if JUCE_WINDOWS
    return bundle.getChildFile ("Contents/x86_64-win").getChildFile (bundle.getFileName());
#else
    return bundle.getChildFile ("Contents/x86_64-linux").getChildFile (bundle.getFileNameWithoutExtension() + ".so");
#endif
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
#if JUCE_WINDOWS
    format.findAllTypesForFile (types, moduleBinary (bundle).getFullPathName());
#else
    format.findAllTypesForFile (types, bundle.getFullPathName());
#endif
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
    juce::MemoryBlock preset;
    withPresetFileAccess (plugin,
                          [&] (const juce::ExtensionsVisitor::VST3Client& client) { preset = client.getPreset(); });
    return preset;
}

bool loadVstPresetFile (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& file)
{
    bool loaded = false;
    withPresetFileAccess (plugin, [&] (const juce::ExtensionsVisitor::VST3Client& client)
                          { loaded = client.setPreset (file); });
    // The plug-in answers the state calls with success and asks its host for nothing more: a host
    // re-reads the values itself. The framework's hosting re-reads them only when it restores a
    // whole state, so the state the preset left is restored once more.
    if (loaded)
    {
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        plugin.setStateInformation (state.getData(), (int) state.getSize());
    }
    return loaded;
}
} // namespace morvane::tools
