// The bundle's LV2 entry point, wrapped around the framework's descriptor (whose entry point the build
// renames) for two things the framework's LV2 client leaves out:
// - It refuses to start unless the host announces bounded block lengths, although all it uses is the
//   largest block, which it reads from the host's options. File renderers such as lv2file give that
//   option without the announcement, so the announcement is added before the framework looks for it.
// - It never answers patch:Get, with which hosts and their generic controls (jalv at start-up,
//   Ardour for its controls and automation lanes) learn the parameters' values. The answers go out
//   on the notify port as patch:Set messages, after whatever the framework wrote there.
#include "PluginProcessor.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wparentheses")
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#undef lv2_descriptor
#undef lv2ui_descriptor

#include <array>
#include <bitset>
#include <cstddef>
#include <cstring>
#include <vector>

extern "C" const LV2_Descriptor* juceLv2Descriptor (uint32_t index);
extern "C" const LV2UI_Descriptor* juceLv2uiDescriptor (uint32_t index);

namespace
{
constexpr auto instanceAccessUri = "http://lv2plug.in/ns/ext/instance-access";
const LV2_Feature boundedBlockLength { LV2_BUF_SIZE__boundedBlockLength, nullptr };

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

// One plug-in instance as the host sees it: the framework's instance, and what answering patch:Get
// needs, all set up before the first run so that run allocates nothing.
class Instance
{
public:
    static constexpr size_t numParameters = 5;
    // Far more than a block's worth of MIDI and parameter messages.
    static constexpr size_t inputCopyWords = 8192;

    Instance (LV2_Handle frameworkInstance, MorvaneAudioProcessor& processorToAsk, const LV2_URID_Map& map)
        : handle (frameworkInstance), processor (processorToAsk),
          eventInputPort ((uint32_t) (processor.getTotalNumInputChannels() + processor.getTotalNumOutputChannels())),
          sequenceType (map.map (map.handle, LV2_ATOM__Sequence)), objectType (map.map (map.handle, LV2_ATOM__Object)),
          blankType (map.map (map.handle, LV2_ATOM__Blank)), getType (map.map (map.handle, LV2_PATCH__Get)),
          setType (map.map (map.handle, LV2_PATCH__Set)), propertyKey (map.map (map.handle, LV2_PATCH__property)),
          valueKey (map.map (map.handle, LV2_PATCH__value))
    {
        lv2_atom_forge_init (&forge, const_cast<LV2_URID_Map*> (&map));
        const auto& parameters = processor.getParameters();
        for (size_t i = 0; i < numParameters; ++i)
        {
            ranged[i] = dynamic_cast<juce::RangedAudioParameter*> (parameters[(int) i]);
            const auto uri = juce::String (JucePlugin_LV2URI) + ":" + ranged[i]->getParameterID();
            properties[i] = map.map (map.handle, uri.toRawUTF8());
        }
    }

    LV2_Handle frameworkHandle() const noexcept { return handle; }

    void connect (uint32_t port, void* data)
    {
        if (port == eventInputPort)
            input = static_cast<const uint8_t*> (data);
        else if (port == eventInputPort + 1)
            output = static_cast<uint8_t*> (data);
        if (port != eventInputPort)
            framework().connect_port (handle, port, data);
    }

    void run (uint32_t numSamples)
    {
        // Before the framework writes its messages, the output's size is the room the host gave.
        const uint32_t room = output != nullptr ? readAt<LV2_Atom> (output).size : 0;
        const auto asked = askedParameters();
        framework().connect_port (handle, eventInputPort, alignedInput());
        framework().run (handle, numSamples);
        if (asked.any() && output != nullptr)
            answer (asked, room);
    }

private:
    // Hosts do not all align their atom buffers to 8 bytes (jalv's sit 4 bytes off), so every
    // header is read through a copy rather than through a pointer to its type.
    template <typename T>
    static T readAt (const uint8_t* bytes) noexcept
    {
        T value;
        std::memcpy (&value, bytes, sizeof (value));
        return value;
    }

    // Calls visit (event header, address of the event's body atom) for each event of a sequence.
    template <typename Visit>
    static void forEachEvent (const uint8_t* sequence, Visit&& visit)
    {
        const auto end = sequence + sizeof (LV2_Atom) + readAt<LV2_Atom> (sequence).size;
        for (auto* event = sequence + sizeof (LV2_Atom_Sequence); event + sizeof (LV2_Atom_Event) <= end;)
        {
            const auto header = readAt<LV2_Atom_Event> (event);
            const size_t length = sizeof (LV2_Atom_Event) + header.body.size;
            if (length > static_cast<size_t> (end - event))
                return;
            visit (header, event + offsetof (LV2_Atom_Event, body));
            event += lv2_atom_pad_size (static_cast<uint32_t> (length));
        }
    }

    // The framework reads the input through pointers to its types, so it is handed an 8-byte
    // aligned copy of what the host gave (all of it, or the host's buffer if it is too long to copy).
    void* alignedInput() noexcept
    {
        if (input == nullptr)
            return nullptr;
        const size_t length = sizeof (LV2_Atom) + readAt<LV2_Atom> (input).size;
        if (length > alignedInputCopy.size() * sizeof (uint64_t))
            return const_cast<uint8_t*> (input); // the framework only reads its input
        std::memcpy (alignedInputCopy.data(), input, length);
        return alignedInputCopy.data();
    }

    std::bitset<numParameters> askedParameters() const
    {
        std::bitset<numParameters> asked;
        if (input == nullptr || readAt<LV2_Atom> (input).type != sequenceType)
            return asked;

        forEachEvent (input,
                      [&] (const LV2_Atom_Event& event, const uint8_t* body)
                      {
                          // A patch:Get is a few dozen bytes; it is read from an aligned copy.
                          alignas (8) uint8_t copy[256];
                          const size_t length = sizeof (LV2_Atom) + event.body.size;
                          if ((event.body.type != objectType && event.body.type != blankType) || length > sizeof (copy)
                              || length < sizeof (LV2_Atom_Object))
                              return;
                          std::memcpy (copy, body, length);
                          const auto* object = reinterpret_cast<const LV2_Atom_Object*> (copy);
                          if (object->body.otype != getType)
                              return;

                          const LV2_Atom* property = nullptr;
                          lv2_atom_object_get (object, propertyKey, &property, 0);
                          if (property == nullptr)
                              asked.set();
                          else if (property->type == forge.URID)
                              for (size_t i = 0; i < numParameters; ++i)
                                  if (reinterpret_cast<const LV2_Atom_URID*> (property)->body == properties[i])
                                      asked.set (i);
                      });
        return asked;
    }

    // Appends one patch:Set per parameter asked for, stamped with the time of the last message the
    // framework wrote so the sequence stays in order, as far as the room allows.
    void answer (std::bitset<numParameters> asked, uint32_t room)
    {
        int64_t time = 0;
        forEachEvent (output, [&time] (const LV2_Atom_Event& event, const uint8_t*) { time = event.time.frames; });

        auto sequence = readAt<LV2_Atom> (output);
        const uint32_t used = lv2_atom_pad_size (sequence.size);
        // Like the framework, the room is taken to include the sequence's own header.
        if (room < sizeof (LV2_Atom) + used)
            return;
        lv2_atom_forge_set_buffer (&forge, output + sizeof (LV2_Atom) + used, room - sizeof (LV2_Atom) - used);

        uint32_t written = 0;
        for (size_t i = 0; i < numParameters; ++i)
        {
            if (! asked.test (i))
                continue;
            LV2_Atom_Forge_Frame frame;
            const bool fits = lv2_atom_forge_frame_time (&forge, time)
                           && lv2_atom_forge_object (&forge, &frame, 0, setType)
                           && lv2_atom_forge_key (&forge, propertyKey) && lv2_atom_forge_urid (&forge, properties[i])
                           && lv2_atom_forge_key (&forge, valueKey)
                           && lv2_atom_forge_float (&forge, ranged[i]->convertFrom0to1 (ranged[i]->getValue()));
            if (! fits)
                break;
            lv2_atom_forge_pop (&forge, &frame);
            written = forge.offset;
        }
        sequence.size = used + written;
        std::memcpy (output, &sequence, sizeof (sequence));
    }

    const LV2_Handle handle;
    MorvaneAudioProcessor& processor;
    const uint32_t eventInputPort;
    const LV2_URID sequenceType, objectType, blankType, getType, setType, propertyKey, valueKey;
    LV2_Atom_Forge forge {};
    std::array<juce::RangedAudioParameter*, numParameters> ranged {};
    std::array<LV2_URID, numParameters> properties {};
    const uint8_t* input = nullptr;
    uint8_t* output = nullptr;
    std::vector<uint64_t> alignedInputCopy = std::vector<uint64_t> (inputCopyWords);
};

Instance& instanceOf (LV2_Handle handle)
{
    return *static_cast<Instance*> (handle);
}

LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char* bundlePath,
                        const LV2_Feature* const* features)
{
    const auto* mapFeature = findFeature (features, LV2_URID__map);
    if (mapFeature == nullptr)
        return nullptr;

    const auto frameworkFeatures = findFeature (features, LV2_BUF_SIZE__boundedBlockLength) != nullptr
                                     ? std::vector<const LV2_Feature*>()
                                     : withFeature (features, boundedBlockLength);
    const auto handle = framework().instantiate (&framework(), sampleRate, bundlePath,
                                                 frameworkFeatures.empty() ? features : frameworkFeatures.data());
    auto* processor = MorvaneAudioProcessor::lastCreatedOnThisThread();
    if (handle == nullptr || processor == nullptr)
    {
        if (handle != nullptr)
            framework().cleanup (handle);
        return nullptr;
    }
    return new Instance (handle, *processor, *static_cast<const LV2_URID_Map*> (mapFeature->data));
}

// The framework's state interface and window take its own instance, not ours.
LV2_State_Status saveState (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t flags,
                            const LV2_Feature* const* features)
{
    const auto* frameworkState =
        static_cast<const LV2_State_Interface*> (framework().extension_data (LV2_STATE__interface));
    return frameworkState->save (instanceOf (handle).frameworkHandle(), store, state, flags, features);
}

LV2_State_Status restoreState (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state,
                               uint32_t flags, const LV2_Feature* const* features)
{
    const auto* frameworkState =
        static_cast<const LV2_State_Interface*> (framework().extension_data (LV2_STATE__interface));
    return frameworkState->restore (instanceOf (handle).frameworkHandle(), retrieve, state, flags, features);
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

// The window reaches the plug-in through instance access, which must hand it the framework's instance.
LV2UI_Handle instantiateUi (const LV2UI_Descriptor* descriptor, const char* pluginUri, const char* bundlePath,
                            LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                            const LV2_Feature* const* features)
{
    const auto* frameworkUi = juceLv2uiDescriptor (0);
    const auto* access = findFeature (features, instanceAccessUri);
    if (access == nullptr || access->data == nullptr)
        return frameworkUi->instantiate (descriptor, pluginUri, bundlePath, write, controller, widget, features);

    const LV2_Feature frameworkAccess { instanceAccessUri, instanceOf (access->data).frameworkHandle() };
    return frameworkUi->instantiate (descriptor, pluginUri, bundlePath, write, controller, widget,
                                     withFeature (features, frameworkAccess).data());
}
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (index != 0 || juceLv2Descriptor (0) == nullptr)
        return nullptr;
    static const LV2_Descriptor descriptor = makeDescriptor();
    return &descriptor;
}

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    const auto* frameworkUi = juceLv2uiDescriptor (index);
    if (frameworkUi == nullptr)
        return nullptr;
    static const LV2UI_Descriptor descriptor = [frameworkUi]
    {
        auto ui = *frameworkUi;
        ui.instantiate = instantiateUi;
        return ui;
    }();
    return &descriptor;
}
