// The bundle's LV2 entry point, wrapped around the framework's descriptor (whose entry point the build
// renames) for what the framework's LV2 client leaves out or trusts:
// - The parameters are control input ports, in the parameter table's order (the build writes them
//   into the bundle's metadata from the same table), because
//   hosts build their generic controls and automation lanes from control ports only. A port is
//   applied when its value differs from the last one the host wrote there, so a stale port never
//   undoes what the plug-in changed itself (its window, a note-on, a restored state); the window
//   writes such changes to the ports, which is the one way LV2 lets a plug-in move a host's control.
// - It answers patch:Get, with which hosts that use patch messages (jalv at start-up) learn the
//   values; the framework's patch:Set reports of changes reach only hosts that spoke patch to it.
// - The Enable port is toggled: any value above zero is on.
// - The framework reads its atom input through pointers to atom types and trusts every size in
//   it; it is handed an aligned copy that holds only whole, well-formed events it can act on, and
//   no more MIDI than its fixed buffer takes. Its notify output goes to a buffer of ours, from which
//   the host's notify port gets whole messages only, the answers first.
// - It refuses to start unless the host announces bounded block lengths, although all it uses is the
//   largest block, which it reads from the host's options. File renderers such as lv2file give that
//   option without the announcement, so the announcement is added before the framework looks for it.
//   A largest block it could not allocate fails instantiation instead.
#include "BlockLimits.h"
#include "Lv2Atoms.h"
#include "PluginProcessor.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wparentheses")
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#undef lv2_descriptor
#undef lv2ui_descriptor

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

extern "C" const LV2_Descriptor* juceLv2Descriptor (uint32_t index);
extern "C" const LV2UI_Descriptor* juceLv2uiDescriptor (uint32_t index);

namespace
{
using Lv2Atoms::readAt;

constexpr auto instanceAccessUri = "http://lv2plug.in/ns/ext/instance-access";
const LV2_Feature boundedBlockLength { LV2_BUF_SIZE__boundedBlockLength, nullptr };

// The framework allocates its audio buffer for the largest block at instantiation.
using BlockLimits::largestBlockLength;
// The input a host's block may hold: far more than a block's worth of MIDI and parameter messages.
constexpr size_t inputCopyBytes = 64 * 1024;
// The framework's MIDI buffer holds 8 KiB, about 900 three-byte messages; beyond that it allocates.
constexpr int maxMidiEventsPerBlock = 512;
// Its messages of a block: a patch:Set per parameter and a state change (its MIDI echo is dropped).
constexpr size_t frameworkOutputBytes = 32 * 1024;
constexpr size_t answerBytes = 1024;

const LV2_Descriptor& framework()
{
    return *juceLv2Descriptor (0);
}

const LV2_Feature* findFeature (const LV2_Feature* const* features, const char* uri)
{
    for (auto* feature = features; feature != nullptr && *feature != nullptr; ++feature)
        if (std::strcmp ((*feature)->URI, uri) == 0)
            return *feature;
    return nullptr;
}

// The host's features with one of them replaced, or added when the host did not give it.
std::vector<const LV2_Feature*> withFeature (const LV2_Feature* const* features, const LV2_Feature& replacement)
{
    std::vector<const LV2_Feature*> result;
    for (auto* feature = features; feature != nullptr && *feature != nullptr; ++feature)
        if (std::strcmp ((*feature)->URI, replacement.URI) != 0)
            result.push_back (*feature);
    result.push_back (&replacement);
    result.push_back (nullptr);
    return result;
}

// The largest block the host announces, read as the framework reads it (an Int or a Long of exactly
// that size); nothing when it is missing or not a length the framework can allocate.
std::optional<int64_t> announcedLargestBlock (const LV2_Feature* const* features, const LV2_URID_Map& map)
{
    const auto* optionsFeature = findFeature (features, LV2_OPTIONS__options);
    if (optionsFeature == nullptr || optionsFeature->data == nullptr)
        return std::nullopt;

    const auto key = map.map (map.handle, LV2_BUF_SIZE__maxBlockLength);
    const auto intType = map.map (map.handle, LV2_ATOM__Int);
    const auto longType = map.map (map.handle, LV2_ATOM__Long);
    for (auto* option = static_cast<const LV2_Options_Option*> (optionsFeature->data); option->value != nullptr;
         ++option)
    {
        if (option->key != key)
            continue;
        int64_t length = 0;
        if (option->type == intType && option->size == sizeof (int32_t))
            length = readAt<int32_t> (static_cast<const uint8_t*> (option->value));
        else if (option->type == longType && option->size == sizeof (int64_t))
            length = readAt<int64_t> (static_cast<const uint8_t*> (option->value));
        if (length < 1 || length > largestBlockLength)
            return std::nullopt;
        return length;
    }
    return std::nullopt;
}

bool sameBits (float a, float b) noexcept
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

// One plug-in instance as the host sees it: the framework's instance, our view of the host's ports,
// and what checking the input and answering patch:Get need, all set up before the first run so that
// run allocates nothing.
class Instance
{
public:
    static constexpr size_t numParameters = Parameters::count;
    // The framework's own ports after the audio ones: atom input and output, latency, free-wheeling
    // and enabled. The parameters' ports follow them.
    static constexpr uint32_t frameworkPortsAfterAudio = 5;

    Instance (LV2_Handle frameworkInstance, MorvaneAudioProcessor& processor, const LV2_URID_Map& map)
        : handle (frameworkInstance),
          eventInputPort ((uint32_t) (processor.getTotalNumInputChannels() + processor.getTotalNumOutputChannels())),
          types (map), getType (map.map (map.handle, LV2_PATCH__Get)), setType (map.map (map.handle, LV2_PATCH__Set)),
          propertyKey (map.map (map.handle, LV2_PATCH__property)), valueKey (map.map (map.handle, LV2_PATCH__value)),
          positionType (map.map (map.handle, LV2_TIME__Position)), positionKeys {
              map.map (map.handle, LV2_TIME__frame),         map.map (map.handle, LV2_TIME__speed),
              map.map (map.handle, LV2_TIME__bar),           map.map (map.handle, LV2_TIME__beat),
              map.map (map.handle, LV2_TIME__beatUnit),      map.map (map.handle, LV2_TIME__beatsPerBar),
              map.map (map.handle, LV2_TIME__beatsPerMinute)
          }
    {
        lv2_atom_forge_init (&forge, const_cast<LV2_URID_Map*> (&map));
        const auto& parameters = processor.getParameters();
        for (size_t i = 0; i < numParameters; ++i)
        {
            ranged[i] = dynamic_cast<juce::RangedAudioParameter*> (parameters[(int) i]);
            const auto uri = juce::String (JucePlugin_LV2URI) + ":" + Parameters::all[i].id;
            properties[i] = map.map (map.handle, uri.toRawUTF8());
            lastHostValue[i] = ranged[i]->convertFrom0to1 (ranged[i]->getDefaultValue());
            windowWrote[i] = std::numeric_limits<float>::quiet_NaN();
        }
        framework().connect_port (handle, eventInputPort, inputCopy.data());
        framework().connect_port (handle, eventInputPort + 1, frameworkOutput.data());
    }

    LV2_Handle frameworkHandle() const noexcept { return handle; }

    void connect (uint32_t port, void* data)
    {
        if (port == eventInputPort)
            input = static_cast<const uint8_t*> (data);
        else if (port == eventInputPort + 1)
            output = static_cast<uint8_t*> (data);
        else if (const auto parameter = parameterOfPort (port))
            controlPorts[*parameter] = static_cast<const uint8_t*> (data);
        else
            framework().connect_port (handle, port, data);
    }

    void run (uint32_t numSamples)
    {
        // The output's size is the room the host gave, until we write the sequence.
        const uint32_t room = output != nullptr ? readAt<LV2_Atom> (output).size : 0;
        copyWellFormedInput (numSamples);
        applyHostPortChanges();
        const auto asked = askedParameters();

        frameworkOutput.offerAsOutput (types.chunk);
        framework().run (handle, numSamples);
        if (readAt<LV2_Atom> (frameworkOutput.data()).type != types.sequence)
            frameworkOutput.clear();

        answers.clear();
        for (size_t i = 0; i < numParameters; ++i)
            if (asked.test (i))
                appendAnswer (i);
        // The framework reports every change of a parameter as a patch:Set of its property. Those
        // properties are not offered to hosts (the ports are), so a host that never spoke patch to
        // us has no use for them (Ardour logs each as an unknown property); one that did gets them.
        Lv2Atoms::writeWholeEvents (output, room, types.sequence, types.object, hostSpeaksPatch ? 0 : setType,
                                    { &answers, &frameworkOutput });
    }

    // A restored state wins over the port values that come with it (a host's preset holds both,
    // and its ports may be older than the plug-in's own changes): they are taken as the new
    // baseline at the next block instead of being applied.
    void stateRestored() noexcept { restoredSinceLastBlock = true; }

    // For the window, on the host's UI thread.
    std::optional<size_t> parameterOfPort (uint32_t port) const noexcept
    {
        const uint32_t first = eventInputPort + frameworkPortsAfterAudio;
        if (port < first || port - first >= numParameters)
            return std::nullopt;
        return port - first;
    }
    uint32_t portOf (size_t parameter) const noexcept
    {
        return eventInputPort + frameworkPortsAfterAudio + (uint32_t) parameter;
    }
    float value (size_t parameter) const { return ranged[parameter]->convertFrom0to1 (ranged[parameter]->getValue()); }
    // What the parameter becomes when a host writes hostValue to its port.
    float valueFromPort (size_t parameter, float hostValue) const
    {
        return ranged[parameter]->convertFrom0to1 (normalisedFromPort (parameter, hostValue));
    }
    // The window is about to write value to the parameter's port: when the host passes it back in
    // the port, it is the plug-in's own value, not a host's change.
    void expectFromWindow (size_t parameter, float written) noexcept { windowWrote[parameter] = written; }

private:
    void copyWellFormedInput (uint32_t numSamples) noexcept
    {
        inputCopy.clear();
        if (input == nullptr || readAt<LV2_Atom> (input).type != types.sequence)
            return;

        int midiEvents = 0;
        int64_t earliest = 0;
        const int64_t latest = numSamples > 0 ? (int64_t) numSamples - 1 : 0;
        // Only the first 64 KiB are read: whatever lies beyond does not fit the copy.
        Lv2Atoms::forEachWholeEvent (input, inputCopy.capacity(),
                                     [&] (LV2_Atom_Event header, const uint8_t* body)
                                     {
                                         const bool isMidi = header.body.type == types.midiEvent;
                                         if (! (isMidi
                                                    ? midiEvents < maxMidiEventsPerBlock && isUsableMidi (header, body)
                                                    : isUsableObject (header, body)))
                                             return;
                                         // The framework places MIDI inside the block by these times, in order.
                                         header.time.frames = juce::jlimit (earliest, latest, header.time.frames);
                                         earliest = header.time.frames;
                                         if (! inputCopy.append (header, body))
                                             return;
                                         if (isMidi)
                                             ++midiEvents;
                                         else if (isPatchMessage (body))
                                             hostSpeaksPatch = true;
                                     });
    }

    bool isObject (LV2_URID type) const noexcept { return type == types.object || type == types.blank; }

    // An object the input check passed: whole, with its type in its first bytes.
    bool isPatchMessage (const uint8_t* objectBody) const noexcept
    {
        const auto objectType = readAt<LV2_Atom_Object_Body> (objectBody).otype;
        return objectType == getType || objectType == setType;
    }

    // A toggled port is on for any value above zero, however a host's control rounds it.
    float normalisedFromPort (size_t parameter, float hostValue) const
    {
        if (Parameters::all[parameter].kind == Parameters::Kind::onOff)
            return hostValue > 0.0f ? 1.0f : 0.0f;
        return ranged[parameter]->convertTo0to1 (hostValue);
    }

    static bool isUsableMidi (const LV2_Atom_Event& header, const uint8_t* body) noexcept
    {
        return Lv2Atoms::isChannelMessage (body, header.body.size);
    }

    // The framework acts on objects only (patch:Set, time:Position); other events would be ignored.
    // It reads a patch:Set's value and each of a position's properties without checking that they
    // are there, so those that lack one are left out (nothing in the plug-in uses the position); a
    // value that is not a finite number leaves the parameter alone, as on a control port.
    bool isUsableObject (const LV2_Atom_Event& header, const uint8_t* body) const noexcept
    {
        const uint32_t size = header.body.size;
        if (! isObject (header.body.type) || ! Lv2Atoms::isWellFormedObject (body, size, types))
            return false;
        const auto objectType = readAt<LV2_Atom_Object_Body> (body).otype;
        if (objectType == setType)
        {
            const auto* value = Lv2Atoms::findProperty (body, size, valueKey);
            return Lv2Atoms::findProperty (body, size, propertyKey) != nullptr && value != nullptr
                && ! Lv2Atoms::isNonFiniteNumber (value, types);
        }
        if (objectType == positionType)
            return std::all_of (positionKeys.begin(), positionKeys.end(),
                                [&] (LV2_URID key) { return Lv2Atoms::findProperty (body, size, key) != nullptr; });
        return true;
    }

    void applyHostPortChanges()
    {
        const bool restored = restoredSinceLastBlock.exchange (false);
        for (size_t i = 0; i < numParameters; ++i)
        {
            if (controlPorts[i] == nullptr)
                continue;
            const auto hostValue = readAt<float> (controlPorts[i]);
            if (sameBits (hostValue, lastHostValue[i]))
                continue;
            lastHostValue[i] = hostValue;
            const float fromWindow = windowWrote[i].exchange (std::numeric_limits<float>::quiet_NaN());
            if (restored || ! std::isfinite (hostValue) || hostValue == fromWindow)
                continue;
            // Not notifying: the framework would echo the host's own change back as patch:Set.
            ranged[i]->setValue (normalisedFromPort (i, hostValue));
        }
    }

    // The copy is aligned and its objects checked whole, so the atom utilities may walk them.
    std::bitset<numParameters> askedParameters() const
    {
        std::bitset<numParameters> asked;
        Lv2Atoms::forEachWholeEvent (
            inputCopy.data(), inputCopy.capacity(),
            [&] (const LV2_Atom_Event& header, const uint8_t* body)
            {
                if (! isObject (header.body.type))
                    return;
                const auto* object = reinterpret_cast<const LV2_Atom_Object*> (body - sizeof (LV2_Atom));
                if (object->body.otype != getType)
                    return;

                const LV2_Atom* property = nullptr;
                lv2_atom_object_get (object, propertyKey, &property, 0);
                if (property == nullptr)
                    asked.set();
                else if (property->type == types.urid)
                    for (size_t i = 0; i < numParameters; ++i)
                        if (reinterpret_cast<const LV2_Atom_URID*> (property)->body == properties[i])
                            asked.set (i);
            });
        return asked;
    }

    void appendAnswer (size_t parameter)
    {
        alignas (8) uint8_t message[128];
        lv2_atom_forge_set_buffer (&forge, message, sizeof (message));
        LV2_Atom_Forge_Frame frame;
        lv2_atom_forge_object (&forge, &frame, 0, setType);
        lv2_atom_forge_key (&forge, propertyKey);
        lv2_atom_forge_urid (&forge, properties[parameter]);
        lv2_atom_forge_key (&forge, valueKey);
        lv2_atom_forge_float (&forge, value (parameter));
        lv2_atom_forge_pop (&forge, &frame);

        LV2_Atom_Event header {};
        header.body = readAt<LV2_Atom> (message);
        answers.append (header, message + sizeof (LV2_Atom));
    }

    const LV2_Handle handle;
    const uint32_t eventInputPort;
    const Lv2Atoms::Types types;
    const LV2_URID getType, setType, propertyKey, valueKey, positionType;
    // What the framework reads of a time:Position.
    const std::array<LV2_URID, 7> positionKeys;
    LV2_Atom_Forge forge {};
    std::array<juce::RangedAudioParameter*, numParameters> ranged {};
    std::array<LV2_URID, numParameters> properties {};
    std::array<const uint8_t*, numParameters> controlPorts {};
    std::array<float, numParameters> lastHostValue {};
    std::array<std::atomic<float>, numParameters> windowWrote;
    std::atomic<bool> restoredSinceLastBlock { false };
    bool hostSpeaksPatch = false;
    const uint8_t* input = nullptr;
    uint8_t* output = nullptr;
    Lv2Atoms::SequenceBuffer inputCopy { inputCopyBytes, types.sequence };
    Lv2Atoms::SequenceBuffer frameworkOutput { frameworkOutputBytes, types.sequence };
    Lv2Atoms::SequenceBuffer answers { answerBytes, types.sequence };
};

Instance& instanceOf (LV2_Handle handle)
{
    return *static_cast<Instance*> (handle);
}

LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char* bundlePath,
                        const LV2_Feature* const* features)
{
    const auto* mapFeature = findFeature (features, LV2_URID__map);
    if (mapFeature == nullptr || mapFeature->data == nullptr)
        return nullptr;
    const auto& map = *static_cast<const LV2_URID_Map*> (mapFeature->data);
    if (! announcedLargestBlock (features, map))
        return nullptr;

    LV2_Handle handle = nullptr;
    try
    {
        const auto frameworkFeatures = findFeature (features, LV2_BUF_SIZE__boundedBlockLength) != nullptr
                                         ? std::vector<const LV2_Feature*>()
                                         : withFeature (features, boundedBlockLength);
        handle = framework().instantiate (&framework(), sampleRate, bundlePath,
                                          frameworkFeatures.empty() ? features : frameworkFeatures.data());
        auto* processor = MorvaneAudioProcessor::lastCreatedOnThisThread();
        if (handle != nullptr && processor != nullptr)
            return new Instance (handle, *processor, map);
    }
    catch (...) // nothing may escape into a C host
    {
    }
    if (handle != nullptr)
        framework().cleanup (handle);
    return nullptr;
}

const LV2_State_Interface& frameworkState()
{
    return *static_cast<const LV2_State_Interface*> (framework().extension_data (LV2_STATE__interface));
}

// The framework's state interface and window take its own instance, not ours.
LV2_State_Status saveState (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t flags,
                            const LV2_Feature* const* features)
{
    return frameworkState().save (instanceOf (handle).frameworkHandle(), store, state, flags, features);
}

LV2_State_Status restoreState (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state,
                               uint32_t flags, const LV2_Feature* const* features)
{
    const auto status =
        frameworkState().restore (instanceOf (handle).frameworkHandle(), retrieve, state, flags, features);
    if (status == LV2_STATE_SUCCESS)
        instanceOf (handle).stateRestored();
    return status;
}

const void* extensionData (const char* uri)
{
    static const LV2_State_Interface stateInterface { saveState, restoreState };
    if (std::strcmp (uri, LV2_STATE__interface) == 0)
        return &stateInterface;
    return framework().extension_data (uri);
}

LV2_Descriptor makeDescriptor()
{
    auto descriptor = framework();
    descriptor.instantiate = instantiate;
    descriptor.connect_port = [] (LV2_Handle handle, uint32_t port, void* data)
    { instanceOf (handle).connect (port, data); };
    descriptor.activate = [] (LV2_Handle handle) { framework().activate (instanceOf (handle).frameworkHandle()); };
    descriptor.run = [] (LV2_Handle handle, uint32_t numSamples) { instanceOf (handle).run (numSamples); };
    descriptor.deactivate = [] (LV2_Handle handle) { framework().deactivate (instanceOf (handle).frameworkHandle()); };
    descriptor.cleanup = [] (LV2_Handle handle)
    {
        framework().cleanup (instanceOf (handle).frameworkHandle());
        delete &instanceOf (handle);
    };
    descriptor.extension_data = extensionData;
    return descriptor;
}

const LV2UI_Descriptor& frameworkUi()
{
    return *juceLv2uiDescriptor (0);
}

// The framework's window, and the host's controls kept in step with the parameters: at every idle
// call, a parameter whose value differs from what the host's control shows is written to its port.
class Window
{
public:
    Window (LV2UI_Handle frameworkWindow, Instance& pluginInstance, LV2UI_Write_Function writeFunction,
            LV2UI_Controller hostController)
        : handle (frameworkWindow), plugin (pluginInstance), write (writeFunction), controller (hostController)
    {
        // Until the host says otherwise its controls show the values the plug-in started with.
        for (size_t i = 0; i < Instance::numParameters; ++i)
            hostShows[i] = plugin.value (i);
    }

    LV2UI_Handle frameworkHandle() const noexcept { return handle; }

    void portEvent (uint32_t port, uint32_t size, uint32_t format, const void* buffer)
    {
        if (const auto parameter = plugin.parameterOfPort (port); parameter && format == 0 && size == sizeof (float))
            hostShows[*parameter] = readAt<float> (static_cast<const uint8_t*> (buffer));
        frameworkUi().port_event (handle, port, size, format, buffer);
    }

    void reportChangedParameters()
    {
        if (write == nullptr)
            return;
        for (size_t i = 0; i < Instance::numParameters; ++i)
        {
            const float current = plugin.value (i);
            if (current == plugin.valueFromPort (i, hostShows[i]))
                continue;
            hostShows[i] = current;
            plugin.expectFromWindow (i, current);
            write (controller, plugin.portOf (i), sizeof (float), 0, &current);
        }
    }

private:
    const LV2UI_Handle handle;
    Instance& plugin;
    const LV2UI_Write_Function write;
    const LV2UI_Controller controller;
    std::array<float, Instance::numParameters> hostShows {};
};

Window& windowOf (LV2UI_Handle handle)
{
    return *static_cast<Window*> (handle);
}

// The window reaches the plug-in through instance access, which must hand it the framework's instance.
LV2UI_Handle instantiateUi (const LV2UI_Descriptor* descriptor, const char* pluginUri, const char* bundlePath,
                            LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                            const LV2_Feature* const* features)
{
    const auto* access = findFeature (features, instanceAccessUri);
    if (access == nullptr || access->data == nullptr)
        return nullptr;

    auto& plugin = instanceOf (access->data);
    const LV2_Feature frameworkAccess { instanceAccessUri, plugin.frameworkHandle() };
    auto* frameworkWindow = frameworkUi().instantiate (descriptor, pluginUri, bundlePath, write, controller, widget,
                                                       withFeature (features, frameworkAccess).data());
    if (frameworkWindow == nullptr)
        return nullptr;
    return new Window (frameworkWindow, plugin, write, controller);
}

// The framework's window interfaces, each called with its own window.
const void* uiExtensionData (const char* uri)
{
    static const auto& frameworkIdle =
        *static_cast<const LV2UI_Idle_Interface*> (frameworkUi().extension_data (LV2_UI__idleInterface));
    static const auto& frameworkResize =
        *static_cast<const LV2UI_Resize*> (frameworkUi().extension_data (LV2_UI__resize));
    static const auto& frameworkOptions =
        *static_cast<const LV2_Options_Interface*> (frameworkUi().extension_data (LV2_OPTIONS__interface));

    static const LV2UI_Idle_Interface idle { [] (LV2UI_Handle window)
                                             {
                                                 const int closed =
                                                     frameworkIdle.idle (windowOf (window).frameworkHandle());
                                                 windowOf (window).reportChangedParameters();
                                                 return closed;
                                             } };
    static const LV2UI_Resize resize { nullptr, [] (LV2UI_Feature_Handle window, int width, int height) {
                                          return frameworkResize.ui_resize (windowOf (window).frameworkHandle(), width,
                                                                            height);
                                      } };
    static const LV2_Options_Interface options {
        [] (LV2_Handle window, LV2_Options_Option* asked)
        { return frameworkOptions.get (windowOf (window).frameworkHandle(), asked); },
        [] (LV2_Handle window, const LV2_Options_Option* given)
        { return frameworkOptions.set (windowOf (window).frameworkHandle(), given); }
    };

    if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
        return &idle;
    if (std::strcmp (uri, LV2_UI__resize) == 0)
        return &resize;
    if (std::strcmp (uri, LV2_OPTIONS__interface) == 0)
        return &options;
    return frameworkUi().extension_data (uri);
}

LV2UI_Descriptor makeUiDescriptor()
{
    auto ui = frameworkUi();
    ui.instantiate = instantiateUi;
    ui.cleanup = [] (LV2UI_Handle window)
    {
        frameworkUi().cleanup (windowOf (window).frameworkHandle());
        delete &windowOf (window);
    };
    ui.port_event = [] (LV2UI_Handle window, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
    { windowOf (window).portEvent (port, size, format, buffer); };
    ui.extension_data = uiExtensionData;
    return ui;
}
} // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (index != 0 || juceLv2Descriptor (0) == nullptr)
        return nullptr;
    static const LV2_Descriptor descriptor = makeDescriptor();
    return &descriptor;
}

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    if (index != 0 || juceLv2uiDescriptor (0) == nullptr)
        return nullptr;
    static const LV2UI_Descriptor descriptor = makeUiDescriptor();
    return &descriptor;
}
