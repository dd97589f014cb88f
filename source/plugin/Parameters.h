#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

// The plug-in's parameters, declared here and nowhere else. The processor makes its parameters
// from this table, the saved state writes and reads their attributes in its order, the window
// binds its controls by it, the LV2 entry numbers its control ports by it, the build writes the LV2
// metadata from it (tools/lv2-metadata), and the factory presets and the tools take their columns
// from it. The order is the one hosts see: VST3 parameter indices and LV2 port indices follow it.
// Nothing here depends on the framework, so the build's own tools compile it as it is.
namespace Parameters
{
enum class Kind
{
    onOff,     // a switch: stored as 0 or 1, read as "Off" or "On"
    continuous // a value from minimum to maximum in steps, read with two decimals
};

// The control that shows a parameter in the window.
enum class Control
{
    enableSwitch,
    slider,  // one of the three slider columns (WindowLayout::sliderColumns), `column` says which
    keyboard // the twelve keys, one per scale point
};

struct Parameter
{
    const char* id;   // hosts, saved states, LV2 port symbols and patch properties
    const char* name; // as hosts list it
    Kind kind;
    float defaultValue;
    float minimum, maximum, step;
    Control control;
    std::size_t column;
    // Names of values hosts may offer in a list: equally spaced from minimum to maximum.
    std::array<const char*, 12> scaleLabels;
    std::size_t scaleLabelCount;
};

inline constexpr int textDecimals = 2;
inline constexpr float continuousStep = 0.001f;

// Indices into `all`.
enum Index : std::size_t
{
    enable,
    level,
    drive,
    hpf,
    key,
    count
};

// Key's values, from the lowest of the engine's note table.
inline constexpr std::array<const char*, 12> keyNames {
    "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"
};

inline constexpr std::array<Parameter, count> all { {
    { "mvEnable", "Enable", Kind::onOff, 1.0f, 0.0f, 1.0f, 1.0f, Control::enableSwitch, 0, { "Off", "On" }, 2 },
    { "mvLevel", "Level", Kind::continuous, 0.5f, 0.0f, 1.0f, continuousStep, Control::slider, 0, {}, 0 },
    { "mvDrive", "Drive", Kind::continuous, 0.0f, 0.0f, 1.0f, continuousStep, Control::slider, 1, {}, 0 },
    { "mvHPF", "HPF", Kind::continuous, 0.0f, 0.0f, 1.0f, continuousStep, Control::slider, 2, {}, 0 },
    { "mvKey", "Key", Kind::continuous, 0.8f, 0.0f, 1.0f, continuousStep, Control::keyboard, 0, keyNames, 12 },
} };

// The value a scale point stands for: equally spaced from minimum to maximum, as the keys' values
// are k / 11 (float division, the value a key click assigns).
constexpr float scaleValue (const Parameter& parameter, std::size_t point)
{
    if (parameter.scaleLabelCount < 2)
        return parameter.minimum;
    const auto last = static_cast<float> (parameter.scaleLabelCount - 1);
    return parameter.minimum + (parameter.maximum - parameter.minimum) * (static_cast<float> (point) / last);
}

inline std::optional<Index> indexOf (std::string_view id) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        if (id == all[i].id)
            return static_cast<Index> (i);
    return std::nullopt;
}
} // namespace Parameters
