// morvane-presets: writes the factory presets of FactoryPresets.cpp for every format, each state
// taken from the plug-in itself through its VST3 bundle, and checks them by loading them back.
//   morvane-presets write VST3_BUNDLE LV2_BUNDLE OUT_DIR   OUT_DIR/vst3/NAME.vstpreset and
//                                                          OUT_DIR/lv2/Morvane-presets.lv2/
//   morvane-presets check VST3_BUNDLE OUT_DIR              each .vstpreset loaded into a fresh
//                                                          instance holds exactly its values
//   morvane-presets list                                   one tab-separated line per preset:
//                                                          stem, name, material, key note (MIDI),
//                                                          then the values in parameter order
//   morvane-presets table                                  the presets as a Markdown table
//   morvane-presets parameters                             the parameter table, a line each
#include "FactoryPresets.h"
#include "Lv2Presets.h"
#include "PresetStates.h"

#include "NumberText.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <iostream>
#include <stdexcept>

namespace
{
using namespace morvane::presets;

constexpr auto lv2PresetBundleName = "Morvane-presets.lv2";
constexpr int firstKeyNote = 24; // C1: any octave selects the key, only the pitch class counts

juce::File argumentFile (const char* path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::CharPointer_UTF8 (path));
}

juce::File vst3PresetFile (const juce::File& outDir, const FactoryPreset& preset)
{
    return outDir.getChildFile ("vst3").getChildFile (juce::String (preset.name) + ".vstpreset");
}

int write (const juce::File& vst3Bundle, const juce::File& lv2Bundle, const juce::File& outDir)
{
    PresetStates states (vst3Bundle);
    std::vector<Lv2Preset> lv2Presets;
    for (const auto& preset : factoryPresets)
    {
        const auto written = states.write (preset);
        const auto file = vst3PresetFile (outDir, preset);
        if (! file.getParentDirectory().createDirectory()
            || ! file.replaceWithData (written.presetFile.getData(), written.presetFile.getSize()))
            throw std::runtime_error ("cannot write " + file.getFullPathName().toStdString());
        lv2Presets.push_back ({ preset, written.processorState });
        std::cout << "wrote " << file.getFullPathName() << '\n';
    }

    // Every parameter has its port: a preset that left one out would leave it where it was.
    const auto uri = lv2PluginUri();
    const auto symbols = lv2ControlInputSymbols (lv2Bundle, uri);
    for (const auto& parameter : Parameters::all)
        if (symbols.count (parameter.id) == 0)
            throw std::runtime_error (std::string ("the LV2 bundle has no port for ") + parameter.id);
    const auto lv2Dir = outDir.getChildFile ("lv2").getChildFile (lv2PresetBundleName);
    if (! writeLv2PresetBundle (lv2Dir, uri, lv2Presets))
        throw std::runtime_error ("cannot write " + lv2Dir.getFullPathName().toStdString());
    std::cout << "wrote " << lv2Dir.getFullPathName() << " (port values for all " << Parameters::count
              << " parameters)\n";
    return 0;
}

int check (const juce::File& vst3Bundle, const juce::File& outDir)
{
    PresetStates states (vst3Bundle);
    int failures = 0;
    for (const auto& preset : factoryPresets)
    {
        const auto problem = states.check (preset, vst3PresetFile (outDir, preset));
        std::cout << (problem.isEmpty() ? "ok      " : "FAILED  ") << preset.name
                  << (problem.isEmpty() ? juce::String() : ": " + problem) << '\n';
        failures += problem.isEmpty() ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}

int list()
{
    for (const auto& preset : factoryPresets)
    {
        std::cout << preset.fileStem << '\t' << preset.name << '\t' << preset.material << '\t'
                  << firstKeyNote + keyIndex (preset);
        for (const auto& value : parameterValues (preset))
            std::cout << '\t' << NumberText::fixed (value.value, 3);
        std::cout << '\n';
    }
    return 0;
}

// The parameter table as scripts read it: a line per parameter, tab-separated: ID, name, kind
// ("switch" or "continuous"), default.
int parameters()
{
    for (const auto& parameter : Parameters::all)
        std::cout << parameter.id << '\t' << parameter.name << '\t'
                  << (parameter.kind == Parameters::Kind::onOff ? "switch" : "continuous") << '\t'
                  << NumberText::fixed (parameter.defaultValue, 3) << '\n';
    return 0;
}

int table()
{
    std::cout << "| preset | Enable | Level | Drive | HPF | Key | purpose |\n|---|---|---|---|---|---|---|\n";
    for (const auto& preset : factoryPresets)
    {
        const auto& values = preset.values;
        std::cout << "| " << preset.name << " | " << (values[Parameters::enable] != 0.0 ? "on" : "off") << " | "
                  << NumberText::fixed (values[Parameters::level], 2) << " | "
                  << NumberText::fixed (values[Parameters::drive], 2) << " | "
                  << NumberText::fixed (values[Parameters::hpf], 2) << " ("
                  << NumberText::fixed (hpfCutoffHz (preset), 0) << " Hz) | " << keyName (keyIndex (preset)) << " ("
                  << NumberText::fixed (keyFrequency (keyIndex (preset)), 2) << " Hz) | " << preset.purpose << " |\n";
    }
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::String command = argc > 1 ? argv[1] : "";
    try
    {
        if (command == "list" && argc == 2)
            return list();
        if (command == "parameters" && argc == 2)
            return parameters();
        if (command == "table" && argc == 2)
            return table();
        if ((command == "write" && argc == 5) || (command == "check" && argc == 4))
        {
            // Without a window manager the framework names atoms that do not exist; the default X
            // error handler would end the process.
            XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
            juce::ScopedJuceInitialiser_GUI framework;
            return command == "write" ? write (argumentFile (argv[2]), argumentFile (argv[3]), argumentFile (argv[4]))
                                      : check (argumentFile (argv[2]), argumentFile (argv[3]));
        }
    }
    catch (const std::exception& e)
    {
        std::cerr << "morvane-presets: " << e.what() << '\n';
        return 1;
    }
    std::cerr << "usage: morvane-presets write VST3_BUNDLE LV2_BUNDLE OUT_DIR | check VST3_BUNDLE OUT_DIR | list | "
                 "table | parameters\n";
    return 2;
}
