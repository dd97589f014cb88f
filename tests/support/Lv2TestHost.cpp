/*
 * Hosts the plug-in through lilv as an ordinary host would, for tests that check its metadata,
 * audio, messages, state and presets. World loads bundle directories and answers queries about
 * their RDF. Instance instantiates one plug-in with map, unmap, options and bounded-block-length
 * features and connects every port. Messages queued by setParameter, noteOn and requestValues are
 * forged into the input sequence at the start of the next block. Values the plug-in reports back
 * through patch:Set are collected after that block. State and preset calls reuse the same URID map
 * and features, so their URIDs agree with those in the audio path.
 */
#include "Lv2TestHost.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wconversion", "-Wshadow", "-Wsign-conversion", "-Wcast-align", "-Wparentheses")
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <stdexcept>

namespace morvane::test::lv2
{
namespace
{
// 8192 64-bit words, 65536 bytes, shared by the input and notify atom buffers.
constexpr size_t atomBufferWords = 8192;
constexpr uint8_t noteOnStatus = 0x90;
constexpr uint8_t noteVelocity = 100;

// lilv's nodes are freed by whoever asked for them.
struct Node
{
    // Each Node owns its node and frees it when it goes out of scope; copies are deleted so it is
    // never freed twice.
    LilvNode* node;
    explicit Node (LilvNode* n) : node (n) {}
    ~Node() { lilv_node_free (node); }
    Node (const Node&) = delete;
    Node& operator= (const Node&) = delete;
};

juce::String fileUri (const juce::File& directory)
{
    // lilv takes a bundle as a directory URI, which must end in a slash.
    return juce::URL (directory).toString (false) + "/";
}
} // namespace

UridMap::UridMap()
{
    mapFeatureData.handle = this;
    mapFeatureData.map = [] (LV2_URID_Map_Handle self, const char* uri)
    { return static_cast<UridMap*> (self)->map (uri); };
    unmapFeatureData.handle = this;
    unmapFeatureData.unmap = [] (LV2_URID_Unmap_Handle self, LV2_URID urid)
    { return static_cast<UridMap*> (self)->unmap (urid); };
}

LV2_URID UridMap::map (const char* uri)
{
    // The id is computed before insertion, so new URIs count up from 1. uris is appended only for
    // new ones, keeping uris[id - 1] equal to the URI for id.
    const auto [entry, isNew] = ids.emplace (uri, (LV2_URID) ids.size() + 1);
    if (isNew)
        uris.push_back (uri);
    return entry->second;
}

const char* UridMap::unmap (LV2_URID urid) const
{
    // 0 and ids never handed out unmap to null.
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
}

World::World (const juce::StringArray& bundleDirectories) : world (lilv_world_new())
{
    for (const auto& directory : bundleDirectories)
    {
        const Node bundle (lilv_new_uri (world, fileUri (juce::File (directory)).toRawUTF8()));
        lilv_world_load_bundle (world, bundle.node);
    }
    // A bundle's manifest names its plug-ins; their descriptions load on request.
    const LilvPlugins* plugins = lilv_world_get_all_plugins (world);
    LILV_FOREACH (plugins, it, plugins)
    {
        // Loading each plug-in's resources here lets later queries on ports and properties see
        // their full descriptions.
        lilv_world_load_resource (world, lilv_plugin_get_uri (lilv_plugins_get (plugins, it)));
    }
}

World::~World()
{
    lilv_world_free (world);
}

const LilvPlugin* World::plugin (const juce::String& uri) const
{
    const Node node (lilv_new_uri (world, uri.toRawUTF8()));
    // Returns null when no loaded bundle describes that URI.
    return lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), node.node);
}

juce::String World::objects (const juce::String& subject, const juce::String& predicate) const
{
    const Node subjectNode (lilv_new_uri (world, subject.toRawUTF8()));
    const Node predicateNode (lilv_new_uri (world, predicate.toRawUTF8()));
    juce::StringArray found;
    LilvNodes* nodes = lilv_world_find_nodes (world, subjectNode.node, predicateNode.node, nullptr);
    LILV_FOREACH (nodes, it, nodes)
    {
        const LilvNode* node = lilv_nodes_get (nodes, it);
        // Numbers are printed through float, so an integer 2 prints as JUCE's form of 2.0f, not as
        // the literal in the file.
        found.add (lilv_node_is_float (node) || lilv_node_is_int (node) ? juce::String (lilv_node_as_float (node))
                                                                        : juce::String (lilv_node_as_string (node)));
    }
    lilv_nodes_free (nodes);
    // A case-sensitive sort makes the joined string independent of the order in which lilv returns
    // the nodes.
    found.sort (false);
    return found.joinIntoString (", ");
}

Instance::Instance (World& w, const juce::String& pluginUri, double sampleRate, int blockSize)
    : world (w), plugin (w.plugin (pluginUri)), uri (pluginUri), maxBlockSize (blockSize), maxBlockOption (blockSize),
      atomIn (atomBufferWords), atomOut (atomBufferWords)
{
    if (plugin == nullptr)
        throw std::runtime_error ("no plug-in " + pluginUri.toStdString());

    // The maxBlockLength option points at the member maxBlockOption, which holds the constructor's
    // block size as an int32.
    options = { { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
                  urids.map (LV2_ATOM__Int), &maxBlockOption },
                { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
    featureData = { { LV2_URID__map, &urids.mapFeatureData },
                    { LV2_URID__unmap, &urids.unmapFeatureData },
                    { LV2_OPTIONS__options, options.data() },
                    { LV2_BUF_SIZE__boundedBlockLength, nullptr } };
    // Pointers are taken only after featureData is complete, so they stay valid; the trailing null
    // ends the list.
    for (auto& feature : featureData)
        features.push_back (&feature);
    features.push_back (nullptr);

    instance = lilv_plugin_instantiate (plugin, sampleRate, features.data());
    if (instance == nullptr)
        throw std::runtime_error ("the plug-in did not instantiate");
    // Ports are connected before activate, and audio ports are connected again at each block.
    connectPorts();
    lilv_instance_activate (instance);
}

Instance::~Instance()
{
    if (instance != nullptr)
    {
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }
}

void Instance::connectPorts()
{
    LilvWorld* lilv = world.get();
    const Node audioClass (lilv_new_uri (lilv, LV2_CORE__AudioPort));
    const Node atomClass (lilv_new_uri (lilv, LV2_ATOM__AtomPort));
    const Node inputClass (lilv_new_uri (lilv, LV2_CORE__InputPort));

    for (uint32_t index = 0; index < lilv_plugin_get_num_ports (plugin); ++index)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, index);
        const bool isInput = lilv_port_is_a (plugin, port, inputClass.node);
        // Audio ports are only recorded here, because they are connected per block to the caller's
        // buffers at the right offset.
        if (lilv_port_is_a (plugin, port, audioClass.node))
            (isInput ? audioInputs : audioOutputs).push_back (index);
        else if (lilv_port_is_a (plugin, port, atomClass.node))
            lilv_instance_connect_port (instance, index, isInput ? atomIn.data() : atomOut.data());
        else if (isInput)
        {
            LilvNode* defaultValue = nullptr;
            lilv_port_get_range (plugin, port, &defaultValue, nullptr, nullptr);
            // Each control input is connected to its own map entry, keyed by symbol and starting
            // at the port's default (or 0). setControl changes that entry, so the new value
            // reaches the next run.
            auto& value = controlInputs[lilv_node_as_string (lilv_port_get_symbol (plugin, port))];
            value = defaultValue != nullptr ? lilv_node_as_float (defaultValue) : 0.0f;
            lilv_node_free (defaultValue);
            lilv_instance_connect_port (instance, index, &value);
        }
        else
            lilv_instance_connect_port (instance, index, &latency);
    }
}

void Instance::setParameter (const juce::String& parameterId, float value)
{
    // The parameter's property is "<plug-in URI>:<id>", the same form collectReportedValues strips
    // off.
    const auto property = urids.map ((uri + ":" + parameterId).toRawUTF8());
    pending.push_back (
        [this, property, value] (LV2_Atom_Forge& forge)
        {
            // The closure runs at the next block, forging a patch:Set at frame 0 with the property
            // and a float value.
            lv2_atom_forge_frame_time (&forge, 0);
            LV2_Atom_Forge_Frame frame;
            lv2_atom_forge_object (&forge, &frame, 0, urids.map (LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, property);
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__value));
            lv2_atom_forge_float (&forge, value);
            lv2_atom_forge_pop (&forge, &frame);
        });
}

void Instance::setControl (const juce::String& symbol, float value)
{
    const auto found = controlInputs.find (symbol.toStdString());
    if (found == controlInputs.end())
        throw std::runtime_error ("no control port " + symbol.toStdString());
    found->second = value;
}

uint32_t Instance::portIndex (const juce::String& symbol) const
{
    const Node node (lilv_new_string (world.get(), symbol.toRawUTF8()));
    const LilvPort* port = lilv_plugin_get_port_by_symbol (plugin, node.node);
    if (port == nullptr)
        throw std::runtime_error ("no port " + symbol.toStdString());
    return lilv_port_get_index (plugin, port);
}

void Instance::noteOn (int pitch, int frame)
{
    pending.push_back (
        [this, pitch, frame] (LV2_Atom_Forge& forge)
        {
            // Note-on on the first MIDI channel at velocity 100; the pitch is cast to a byte.
            const uint8_t message[] = { noteOnStatus, (uint8_t) pitch, noteVelocity };
            lv2_atom_forge_frame_time (&forge, frame);
            lv2_atom_forge_atom (&forge, sizeof (message), urids.map (LV2_MIDI__MidiEvent));
            lv2_atom_forge_write (&forge, message, sizeof (message));
        });
}

void Instance::requestValues (const juce::String& parameterId)
{
    // An empty id sends a patch:Get without a property.
    const auto property = parameterId.isEmpty() ? 0 : urids.map ((uri + ":" + parameterId).toRawUTF8());
    pending.push_back (
        [this, property] (LV2_Atom_Forge& forge)
        {
            lv2_atom_forge_frame_time (&forge, 0);
            LV2_Atom_Forge_Frame frame;
            lv2_atom_forge_object (&forge, &frame, 0, urids.map (LV2_PATCH__Get));
            if (property != 0)
            {
                lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__property));
                lv2_atom_forge_urid (&forge, property);
            }
            lv2_atom_forge_pop (&forge, &frame);
        });
}

std::vector<std::pair<juce::String, float>> Instance::takeReportedValues()
{
    return std::exchange (reported, {});
}

void Instance::collectReportedValues()
{
    const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*> (atomOut.data());
    // Nothing is collected when the plug-in left the notify buffer as the Chunk header written
    // before the run, or as any other non-sequence.
    if (sequence->atom.type != urids.map (LV2_ATOM__Sequence))
        return;

    const auto prefix = uri + ":";
    int64_t previousTime = 0;
    for (auto* event = lv2_atom_sequence_begin (&sequence->body);
         ! lv2_atom_sequence_is_end (&sequence->body, sequence->atom.size, event);
         event = lv2_atom_sequence_next (event))
    {
        // Events must come in non-decreasing frame order; an earlier frame after a later one
        // throws.
        if (event->time.frames < previousTime)
            throw std::runtime_error ("the notify port's messages are out of order");
        previousTime = event->time.frames;
        if (event->body.type != urids.map (LV2_ATOM__Object))
            continue;
        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
        if (object->body.otype != urids.map (LV2_PATCH__Set))
            continue;
        const LV2_Atom* property = nullptr;
        const LV2_Atom* value = nullptr;
        // The argument list ends with key 0; a property or value missing from the object stays
        // null and the event is skipped.
        lv2_atom_object_get (object, urids.map (LV2_PATCH__property), &property, urids.map (LV2_PATCH__value), &value,
                             0);
        if (property == nullptr || value == nullptr || value->type != urids.map (LV2_ATOM__Float))
            continue;
        const juce::String name (urids.unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body));
        // A property outside "<plug-in URI>:" yields an empty name, because nothing follows the
        // prefix.
        reported.emplace_back (name.fromFirstOccurrenceOf (prefix, false, false),
                               reinterpret_cast<const LV2_Atom_Float*> (value)->body);
    }
}

void Instance::writePendingMessages()
{
    LV2_Atom_Forge forge;
    lv2_atom_forge_init (&forge, &urids.mapFeatureData);
    // The whole input buffer is available, and every pending message goes into one sequence in the
    // order it was queued.
    lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (atomIn.data()), atomIn.size() * sizeof (uint64_t));
    LV2_Atom_Forge_Frame sequence;
    lv2_atom_forge_sequence_head (&forge, &sequence, 0);
    for (const auto& write : pending)
        write (forge);
    lv2_atom_forge_pop (&forge, &sequence);
    pending.clear();

    // The output sequence tells the plug-in how much room it has.
    auto* output = reinterpret_cast<LV2_Atom*> (atomOut.data());
    output->type = urids.map (LV2_ATOM__Chunk);
    // The plug-in is offered all but the header, 65536 - 8 = 65528 bytes, typed atom:Chunk.
    output->size = (uint32_t) (atomOut.size() * sizeof (uint64_t) - sizeof (LV2_Atom));
}

void Instance::runBlock (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, int start,
                         int numSamples)
{
    writePendingMessages();
    // Audio ports are reconnected at the start sample, so each block reads and writes its own
    // slice of the caller's buffers.
    for (size_t channel = 0; channel < audioInputs.size(); ++channel)
        lilv_instance_connect_port (instance, audioInputs[channel],
                                    const_cast<float*> (input.getReadPointer ((int) channel, start)));
    for (size_t channel = 0; channel < audioOutputs.size(); ++channel)
        lilv_instance_connect_port (instance, audioOutputs[channel], output.getWritePointer ((int) channel, start));
    lilv_instance_run (instance, (uint32_t) numSamples);
    // Collection must follow the run, because the next block overwrites the notify buffer's
    // header.
    collectReportedValues();
}

juce::AudioBuffer<float> Instance::process (const juce::AudioBuffer<float>& input)
{
    jassert ((size_t) input.getNumChannels() == audioInputs.size());
    juce::AudioBuffer<float> output ((int) audioOutputs.size(), input.getNumSamples());
    // The input is cut into blocks of at most maxBlockSize: 1000 samples at 256 run as 256, 256,
    // 256 and 232. Queued messages go only into the first block.
    for (int start = 0; start < input.getNumSamples(); start += maxBlockSize)
        runBlock (input, output, start, juce::jmin (maxBlockSize, input.getNumSamples() - start));
    return output;
}

const LV2_State_Interface& Instance::stateInterface() const
{
    const auto* state =
        static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
    if (state == nullptr)
        throw std::runtime_error ("the plug-in has no state interface");
    return *state;
}

juce::String Instance::stateKey() const
{
    return uri + ":StateString";
}

LV2_State_Status Instance::store (LV2_State_Handle self, uint32_t key, const void* value, size_t size, uint32_t type,
                                  uint32_t)
{
    const auto* bytes = static_cast<const char*> (value);
    // A second store under the same key replaces the first.
    static_cast<Instance*> (self)->stored[key] = { std::vector<char> (bytes, bytes + size), type };
    return LV2_STATE_SUCCESS;
}

const void* Instance::retrieve (LV2_State_Handle self, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
{
    const auto& stored = static_cast<Instance*> (self)->stored;
    const auto found = stored.find (key);
    // Unknown keys return null and leave size, type and flags unwritten.
    if (found == stored.end())
        return nullptr;
    *size = found->second.value.size();
    *type = found->second.type;
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    return found->second.value.data();
}

juce::MemoryBlock Instance::storedState()
{
    stored.clear();
    stateInterface().save (lilv_instance_get_handle (instance), store, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                           features.data());
    const auto found = stored.find (urids.map (stateKey().toRawUTF8()));
    juce::MemoryBlock state;
    // The state string must be stored as atom:String, and its bytes must decode as base64;
    // otherwise this throws. The bytes are read as a C string, so the stored value must end in a
    // NUL.
    if (found == stored.end() || found->second.type != urids.map (LV2_ATOM__String)
        || ! state.fromBase64Encoding (juce::String::fromUTF8 (found->second.value.data())))
        throw std::runtime_error ("the plug-in stored no state string");
    return state;
}

void Instance::restoreState (const juce::MemoryBlock& state)
{
    const auto text = state.toBase64Encoding();
    const char* raw = text.toRawUTF8();
    stored.clear();
    // The + 1 keeps the terminating NUL in the stored bytes, matching what storedState expects
    // from the plug-in.
    stored[urids.map (stateKey().toRawUTF8())] = { std::vector<char> (raw, raw + text.getNumBytesAsUTF8() + 1),
                                                   urids.map (LV2_ATOM__String) };
    stateInterface().restore (lilv_instance_get_handle (instance), retrieve, this, 0, features.data());
}

const void* Instance::portValue (const char* symbol, void* self, uint32_t* size, uint32_t* type)
{
    auto& host = *static_cast<Instance*> (self);
    // Only control inputs have values here; any other symbol gives null.
    const auto found = host.controlInputs.find (symbol);
    if (found == host.controlInputs.end())
        return nullptr;
    *size = sizeof (float);
    *type = host.urids.map (LV2_ATOM__Float);
    return &found->second;
}

void Instance::saveAsPreset (const juce::File& directory, const juce::String& label)
{
    LilvState* state =
        lilv_state_new_from_instance (plugin, instance, &urids.mapFeatureData, nullptr, nullptr, nullptr, nullptr,
                                      portValue, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
    lilv_state_set_label (state, label.toRawUTF8());
    // Spaces in the label become hyphens, so "Warm Drive" is saved as urn:morvane-test:Warm-Drive.
    const auto presetUri = "urn:morvane-test:" + label.replaceCharacter (' ', '-');
    // The preset is written as preset.ttl in the given directory, and lilv_state_save returns
    // nonzero on failure.
    const int failed = lilv_state_save (world.get(), &urids.mapFeatureData, &urids.unmapFeatureData, state,
                                        presetUri.toRawUTF8(), directory.getFullPathName().toRawUTF8(), "preset.ttl");
    lilv_state_free (state);
    if (failed != 0)
        throw std::runtime_error ("lilv could not save the preset");
}
} // namespace morvane::test::lv2
