#include "SavedState.h"

#include "NumberText.h"
#include "StateText.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cctype>
#include <cmath>
#include <string>

namespace SavedState
{
namespace
{
constexpr auto stateTag = "MYPLUGINSETTINGS";

// The framework's number reader accumulates an exponent in an int and overflows (undefined
// behaviour) on ten or more significant digits. Any exponent beyond four significant digits already
// means infinity or zero for a double, so such a digit run is shortened to 9999: the text reads as
// the same number, without the overflow.
juce::String withBoundedExponents (const juce::String& text)
{
    constexpr int maxExponentDigits = 4;
    const std::string in = text.toStdString();
    std::string out;
    for (size_t i = 0; i < in.size();)
    {
        const char c = in[i++];
        out += c;
        if (c != 'e' && c != 'E')
            continue;
        if (i < in.size() && (in[i] == '+' || in[i] == '-'))
            out += in[i++];
        while (i < in.size() && in[i] == '0')
            out += in[i++];
        size_t end = i;
        while (end < in.size() && std::isdigit ((unsigned char) in[end]))
            ++end;
        out += end - i > maxExponentDigits ? std::string ("9999") : in.substr (i, end - i);
        i = end;
    }
    return juce::String::fromUTF8 (out.c_str(), (int) out.size());
}

std::optional<double> number (const juce::XmlElement& xml, const char* name)
{
    if (! xml.hasAttribute (name))
        return std::nullopt;
    return withBoundedExponents (xml.getStringAttribute (name)).getDoubleValue();
}

std::optional<double> numberFor (const juce::XmlElement& xml, const Parameters::Parameter& parameter)
{
    const auto value = number (xml, parameter.id);
    if (parameter.kind == Parameters::Kind::continuous && value.has_value() && std::isnan (*value))
        return std::nullopt;
    return value;
}

juce::String attributeText (const Parameters::Parameter& parameter, float value)
{
    if (parameter.kind == Parameters::Kind::onOff)
        return value != 0.0f ? "1" : "0";
    return NumberText::xmlAttribute (static_cast<double> (value));
}
} // namespace

void write (const Values& values, juce::MemoryBlock& destination)
{
    juce::XmlElement xml (stateTag);
    for (size_t i = 0; i < Parameters::count; ++i)
        xml.setAttribute (Parameters::all[i].id, attributeText (Parameters::all[i], values[i]));
    juce::AudioProcessor::copyXmlToBinary (xml, destination);
}

std::optional<Reading> read (const void* data, int sizeInBytes)
{
    if (sizeInBytes < 0 || ! StateText::isReadable (StateText::textOfBlob (data, (size_t) sizeInBytes)))
        return std::nullopt;

    const auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (stateTag))
        return std::nullopt;

    Reading reading;
    for (size_t i = 0; i < Parameters::count; ++i)
        reading[i] = numberFor (*xml, Parameters::all[i]);
    return reading;
}
} // namespace SavedState
