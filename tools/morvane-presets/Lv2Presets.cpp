/*
 * Writes the factory presets as an LV2 preset bundle and reads the port symbols of the plug-in's
 * own bundle with lilv. The bundle holds one Turtle file per preset, with a port value for each
 * parameter and the processor's blob as LV2 state, and a manifest that names each preset and
 * points to its file. lv2PresetUri links them: the manifest and the preset file give the same
 * subject URI. writeLv2PresetBundle writes every preset file first and the manifest last.
 */
#include "Lv2Presets.h"

#include "NumberText.h"

#include <lilv/lilv.h>

#include <memory>

namespace morvane::presets
{
namespace
{
// The framework's LV2 client keeps the processor's blob under this key, as a string in its own
// base64 form (juce::MemoryBlock::toBase64Encoding), and reads it back the same way.
juce::String stateKey (const juce::String& pluginUri)
{
    return pluginUri + ":StateString";
}

// Backslashes are escaped before quotes, so the backslashes added for quotes are not doubled
// again: a"b becomes "a\"b".
juce::String turtleString (const juce::String& text)
{
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
}

constexpr auto prefixes = "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                          "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                          "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                          "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n";

juce::String presetFileName (const FactoryPreset& preset)
{
    return juce::String (preset.fileStem) + ".ttl";
}

// Each port is a blank node whose symbol is the parameter's ID and whose value is written with
// three decimals. The state node holds the blob base64-encoded under the key the framework's
// client reads.
juce::String presetTurtle (const juce::String& pluginUri, const Lv2Preset& entry)
{
    const auto& preset = entry.preset;
    juce::String text = prefixes;
    text << "<" << lv2PresetUri (pluginUri, preset) << ">\n"
         << "\ta pset:Preset ;\n"
         << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
         << "\trdfs:label " << turtleString (preset.name) << " ;\n"
         << "\trdfs:comment " << turtleString (preset.purpose) << " ;\n";
    juce::StringArray ports;
    for (const auto& value : parameterValues (preset))
        ports.add ("[\n\t\tlv2:symbol \"" + juce::String (value.id) + "\" ;\n\t\tpset:value "
                   + juce::String (NumberText::fixed (lv2PortValue (value), 3)) + "\n\t]");
    // With no ports the lv2:port statement is left out, since a statement with no object would not
    // parse.
    if (! ports.isEmpty())
        text << "\tlv2:port " << ports.joinIntoString (" , ") << " ;\n";
    text << "\tstate:state [\n\t\t<" << stateKey (pluginUri) << "> "
         << turtleString (entry.processorState.toBase64Encoding()) << "\n\t] .\n";
    return text;
}

// rdfs:seeAlso gives the preset file's bare name, which resolves against the manifest's own
// directory.
juce::String manifestTurtle (const juce::String& pluginUri, const std::vector<Lv2Preset>& presets)
{
    juce::String text = prefixes;
    for (const auto& entry : presets)
        text << "<" << lv2PresetUri (pluginUri, entry.preset) << ">\n"
             << "\ta pset:Preset ;\n"
             << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
             << "\trdfs:seeAlso <" << presetFileName (entry.preset) << "> .\n\n";
    return text;
}

// The deleters let unique_ptr free the world and the nodes on every return, the early one
// included.
struct WorldDeleter
{
    void operator() (LilvWorld* world) const { lilv_world_free (world); }
};
struct NodeDeleter
{
    void operator() (LilvNode* node) const { lilv_node_free (node); }
};
using Node = std::unique_ptr<LilvNode, NodeDeleter>;
} // namespace

// The stem kick-deepener gives <pluginUri>/presets#kick-deepener.
juce::String lv2PresetUri (const juce::String& pluginUri, const FactoryPreset& preset)
{
    return pluginUri + "/presets#" + preset.fileStem;
}

// Values pass through unchanged, because the ports use the same ranges as the parameters.
double lv2PortValue (const ParameterValue& value)
{
    return value.value;
}

std::set<std::string> lv2ControlInputSymbols (const juce::File& lv2Bundle, const juce::String& pluginUri)
{
    std::unique_ptr<LilvWorld, WorldDeleter> world (lilv_world_new());
    // The URI ends in a slash, as lilv takes a bundle directory's URI.
    const auto bundleUri = juce::URL (lv2Bundle).toString (false) + "/";
    Node bundle (lilv_new_uri (world.get(), bundleUri.toRawUTF8()));
    lilv_world_load_bundle (world.get(), bundle.get());

    std::set<std::string> symbols;
    Node uri (lilv_new_uri (world.get(), pluginUri.toRawUTF8()));
    const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world.get()), uri.get());
    // An unknown URI gives an empty set, so the caller's check fails on the first parameter.
    if (plugin == nullptr)
        return symbols;
    Node input (lilv_new_uri (world.get(), LILV_URI_INPUT_PORT));
    Node control (lilv_new_uri (world.get(), LILV_URI_CONTROL_PORT));
    for (uint32_t i = 0; i < lilv_plugin_get_num_ports (plugin); ++i)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, i);
        // Only ports that are both inputs and controls count, so audio ports and output controls
        // are left out.
        if (lilv_port_is_a (plugin, port, input.get()) && lilv_port_is_a (plugin, port, control.get()))
            symbols.insert (lilv_node_as_string (lilv_port_get_symbol (plugin, port)));
    }
    return symbols;
}

bool writeLv2PresetBundle (const juce::File& directory, const juce::String& pluginUri,
                           const std::vector<Lv2Preset>& presets)
{
    if (! directory.createDirectory())
        return false;
    // Stops at the first file that fails. Files written before it stay, and the manifest is
    // written last, so a failed run leaves no manifest. Files are written without a BOM and with
    // "\n" line endings.
    for (const auto& entry : presets)
        if (! directory.getChildFile (presetFileName (entry.preset))
                  .replaceWithText (presetTurtle (pluginUri, entry), false, false, "\n"))
            return false;
    return directory.getChildFile ("manifest.ttl")
        .replaceWithText (manifestTurtle (pluginUri, presets), false, false, "\n");
}
} // namespace morvane::presets
