// Saves and restores the plug-in's state exactly as a VST3 host stores it: the component's own
// state stream, with the framework's VST2-compatible framing around the processor's blob; or
// loads a .vstpreset file as a host's preset browser does.
#include "HostCommon.h"

#include "Vst3Bundle.h"

#include <iostream>

namespace morvane::host
{
namespace
{
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

// A second of low tone, so that a state is saved and restored around real processing.
void processSomeAudio (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    // Runs a 50 Hz sine at half amplitude on both channels in 94 blocks of 512; the loop counts
    // whole blocks, so the last one reaches past 48000 samples.
    for (int start = 0; start < (int) sampleRate; start += blockSize)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto x =
                (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * 50.0 * (start + i) / sampleRate));
            block.setSample (0, i, x);
            block.setSample (1, i, x);
        }
        // No MIDI is sent; midi stays empty for every block.
        plugin.processBlock (block, midi);
    }
}

void printParameters (juce::AudioPluginInstance& plugin)
{
    for (auto* parameter : plugin.getParameters())
        std::cout << parameter->getName (100) << " = " << parameter->getValue() << " \""
                  << parameter->getCurrentValueAsText() << "\"\n";
}
} // namespace

int runState (const juce::StringArray& args)
{
    juce::String bundle, mode;
    juce::File file;
    juce::StringArray settings;
    for (int i = 0; i < args.size(); ++i)
    {
        const bool hasValue = i + 1 < args.size();
        // Only one of --save, --load or --preset is accepted; a second one falls through to the
        // usage error.
        if ((args[i] == "--save" || args[i] == "--load" || args[i] == "--preset") && hasValue && mode.isEmpty())
        {
            mode = args[i];
            file = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
        }
        else if (args[i] == "--set" && hasValue)
            settings.add (args[++i]);
        else if (bundle.isEmpty() && ! args[i].startsWith ("--"))
            bundle = args[i];
        else
            throw UsageError ("usage: morvane-host state BUNDLE (--save FILE [--set NAME=VALUE]... | --load FILE | "
                              "--preset FILE.vstpreset)");
    }
    // --set goes only with --save, where it is applied before the state is taken.
    if (bundle.isEmpty() || mode.isEmpty() || (mode != "--save" && ! settings.isEmpty()))
        throw UsageError ("usage: morvane-host state BUNDLE (--save FILE [--set NAME=VALUE]... | --load FILE | "
                          "--preset FILE.vstpreset)");

    LoadedPlugin loaded (bundle, sampleRate, blockSize);
    auto& plugin = loaded.instance();
    plugin.prepareToPlay (sampleRate, blockSize);

    if (mode == "--save")
    {
        applySettings (plugin, settings);
        // Audio is processed before the state is read, so the saved state comes from a plug-in
        // that has run, not one that was only prepared.
        processSomeAudio (plugin);
        const auto state = tools::componentState (plugin);
        // An empty state counts as a failure rather than being written as an empty file.
        if (state.isEmpty())
            throw UsageError ("the plug-in returned no component state");
        if (! file.replaceWithData (state.getData(), state.getSize()))
            throw UsageError ("cannot write " + file.getFullPathName());
        std::cout << "saved " << state.getSize() << " bytes to " << file.getFullPathName() << '\n';
    }
    else
    {
        juce::MemoryBlock data;
        if (! file.existsAsFile() || ! file.loadFileAsData (data))
            throw UsageError ("cannot read " + file.getFullPathName());
        // Processing before the restore mirrors the save path, so the state is loaded into an
        // instance that has already run.
        processSomeAudio (plugin);
        if (mode == "--load")
            tools::restoreComponentState (plugin, data);
        else if (! tools::loadVstPresetFile (plugin, data))
            throw UsageError ("the VST3 preset reader refused " + file.getFullPathName());
    }

    // Every mode ends by printing each parameter with its normalised value and its text, so the
    // results of a save, a load and a preset can be compared.
    printParameters (plugin);
    return 0;
}
} // namespace morvane::host
