#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// A VST3 bundle loaded the way a host loads it, for the tools and the tests.
namespace morvane::tools
{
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
} // namespace morvane::tools
