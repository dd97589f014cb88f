/*
 * Loads the bundle through the framework's VST3 hosting and prints what it reports: the
 * description, MIDI flags, the first input and output bus, and every parameter with its id,
 * default, steps and current text. The raw factory dump of the same bundle file follows, so the
 * framework's view and the SDK's can be compared.
 */
#include "HostCommon.h"

#include "Vst3Bundle.h"

#include <iostream>

namespace morvane::host
{
namespace
{
void printBus (const juce::AudioProcessor::Bus* bus, const char* direction)
{
    // A plug-in with no bus in that direction prints no line for it.
    if (bus == nullptr)
        return;
    std::cout << "bus: " << direction << " \"" << bus->getName() << "\" "
              << bus->getLastEnabledLayout().getDescription() << " (" << bus->getLastEnabledLayout().size() << " ch)\n";
}
} // namespace

int runInfo (const juce::StringArray& args)
{
    if (args.size() != 1)
        throw UsageError ("usage: morvane-host info BUNDLE");

    LoadedPlugin loaded (args[0], 48000.0, 512);
    auto& plugin = loaded.instance();
    const auto& desc = loaded.description();

    std::cout << "name: " << desc.name << '\n'
              << "vendor: " << desc.manufacturerName << '\n'
              << "version: " << desc.version << '\n'
              << "category: " << desc.category << '\n'
              << "instrument: " << (desc.isInstrument ? "yes" : "no") << '\n'
              << "midi input: " << (plugin.acceptsMidi() ? "yes" : "no") << '\n'
              << "midi output: " << (plugin.producesMidi() ? "yes" : "no") << '\n';
    printBus (plugin.getBus (true, 0), "input");
    printBus (plugin.getBus (false, 0), "output");

    const auto& parameters = plugin.getParameters();
    std::cout << "parameters: " << parameters.size() << '\n';
    for (auto* parameter : parameters)
        std::cout << "  " << parameter->getParameterIndex() << " \"" << parameter->getName (100) << "\" id "
                  << tools::parameterIdOf (*parameter) << " default " << parameter->getDefaultValue() << " steps "
                  << parameter->getNumSteps() << " value \"" << parameter->getCurrentValueAsText() << "\"\n";

    printFactory (bundleFile (args[0]));
    return 0;
}
} // namespace morvane::host
