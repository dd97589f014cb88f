#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// A VST3 bundle loaded the way a host loads it, for the tools and the tests.
namespace morvane::tools
{
// The module inside a bundle that this platform's hosts load: Contents/x86_64-linux/NAME.so, or
// Contents/x86_64-win/NAME.vst3 (the framework's Windows hosting opens the module, not the folder).
juce::File moduleBinary (const juce::File& bundle);

// The bundle's first plug-in class; false with `error` set when the bundle holds none.
bool findPluginClass (juce::VST3PluginFormat& format, const juce::File& bundle, juce::PluginDescription& description,
                      juce::String& error);

// A new instance of that class; null with `error` set when the plug-in will not start.
std::unique_ptr<juce::AudioPluginInstance> createInstance (juce::VST3PluginFormat& format,
                                                           const juce::PluginDescription& description,
                                                           double sampleRate, int blockSize, juce::String& error);

// The parameter's ID as the host knows it, or its index for a parameter without one.
juce::String parameterIdOf (const juce::AudioProcessorParameter& parameter);

// The parameter with this display name or host-side ID; null when there is none.
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& plugin, const juce::String& nameOrId);

// The component's own state, the bytes IComponent::getState writes and a VST3 host stores; empty
// when the hosting layer returned none.
juce::MemoryBlock componentState (juce::AudioPluginInstance& plugin);

// Hands the plug-in a component state, as a host does when it reopens a project.
void restoreComponentState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state);

// The instance's settings as a .vstpreset file, written by the VST3 SDK's own preset-file code
// (the audio module class's ID, the component's state in its 'Comp' chunk); empty on failure.
juce::MemoryBlock vstPresetFile (juce::AudioPluginInstance& plugin);

// Loads a .vstpreset file through the SDK's reader, which refuses a file made for another class, and
// has the host's view of the parameters follow, as a host that re-reads them after the state calls.
bool loadVstPresetFile (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& file);
} // namespace morvane::tools
