#pragma once

// A small LV2 host on lilv, enough to drive the bundle the way a workstation does: parameters on
// their control ports or as patch:Set messages, MIDI on the atom input, state through the state interface, presets
// saved by lilv.
#include <juce_audio_basics/juce_audio_basics.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wconversion", "-Wshadow", "-Wsign-conversion", "-Wcast-align", "-Wparentheses")
#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace morvane::test::lv2
{
class UridMap
{
public:
    UridMap();
    LV2_URID map (const char* uri);
    const char* unmap (LV2_URID urid) const;

    LV2_URID_Map mapFeatureData;
    LV2_URID_Unmap unmapFeatureData;

private:
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;
};

// A lilv world that knows only the bundles it is given.
class World
{
public:
    explicit World (const juce::StringArray& bundleDirectories);
    ~World();

    const LilvPlugin* plugin (const juce::String& uri) const;
    // Every object of (subject, predicate) as text, sorted and joined by ", "; numbers as floats.
    juce::String objects (const juce::String& subject, const juce::String& predicate) const;

    LilvWorld* get() const noexcept { return world; }

private:
    LilvWorld* world;

    JUCE_DECLARE_NON_COPYABLE (World)
};

class Instance
{
public:
    Instance (World& world, const juce::String& pluginUri, double sampleRate, int maxBlockSize);
    ~Instance();

    // Queued for the next block: a parameter change as a host sends it, by parameter id, in the
    // parameter's own units.
    void setParameter (const juce::String& parameterId, float value);
    // A control input port's value, by symbol, as the host's control or automation moves it; and its
    // index.
    void setControl (const juce::String& symbol, float value);
    uint32_t portIndex (const juce::String& symbol) const;
    void noteOn (int pitch, int frame);
    // Queued for the next block: a patch:Get for one parameter, or for all of them without an id.
    void requestValues (const juce::String& parameterId = {});

    // The values the plug-in reported on its notify port (patch:Set) since the last call, in order,
    // by parameter id.
    std::vector<std::pair<juce::String, float>> takeReportedValues();

    // Runs the input through in blocks of the largest size, queued messages in the first block.
    juce::AudioBuffer<float> process (const juce::AudioBuffer<float>& input);

    const juce::String& pluginUri() const noexcept { return uri; }
    // The plug-in's own handle, which hosts hand its UI for instance access.
    LV2_Handle handle() const noexcept { return lilv_instance_get_handle (instance); }

    // The processor's state as the plug-in hands it to the host, decoded from its state string.
    juce::MemoryBlock storedState();
    void restoreState (const juce::MemoryBlock& state);

    // Saves the instance's state with lilv as a preset bundle in directory; hosts list it by label.
    void saveAsPreset (const juce::File& directory, const juce::String& label);

private:
    struct StoredProperty
    {
        std::vector<char> value;
        uint32_t type = 0;
    };

    void connectPorts();
    void writePendingMessages();
    void runBlock (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, int start, int numSamples);
    void collectReportedValues();
    const LV2_State_Interface& stateInterface() const;
    juce::String stateKey() const;

    static LV2_State_Status store (LV2_State_Handle, uint32_t key, const void* value, size_t size, uint32_t type,
                                   uint32_t flags);
    static const void* retrieve (LV2_State_Handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags);
    static const void* portValue (const char* symbol, void* self, uint32_t* size, uint32_t* type);

    World& world;
    const LilvPlugin* plugin;
    juce::String uri;
    int maxBlockSize;
    UridMap urids;
    int32_t maxBlockOption;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> featureData;
    std::vector<const LV2_Feature*> features;
    LilvInstance* instance = nullptr;

    std::vector<uint32_t> audioInputs, audioOutputs;
    std::vector<uint64_t> atomIn, atomOut; // 64-bit words keep the atoms aligned
    std::vector<std::function<void (LV2_Atom_Forge&)>> pending;
    std::map<std::string, float> controlInputs;
    float latency = 0.0f;
    std::map<uint32_t, StoredProperty> stored;
    std::vector<std::pair<juce::String, float>> reported;

    JUCE_DECLARE_NON_COPYABLE (Instance)
};
} // namespace morvane::test::lv2
