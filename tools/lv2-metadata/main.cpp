// Writes the LV2 bundle's plug-in description from its template and the parameter table:
//   morvane-lv2-metadata FIRST_PORT_INDEX TEMPLATE OUTPUT
// The template (source/formats/lv2/dsp.ttl.in, configured by CMake) holds everything that is not a
// parameter; %PARAMETER_PROPERTIES% becomes each parameter's patch property and
// %PARAMETER_PORTS% its control input port, numbered from FIRST_PORT_INDEX in the table's order.
// Hosts build their generic controls and automation lanes from the ports; the properties stay
// described because the plug-in still takes patch:Set and answers patch:Get for them, but they are
// not listed as writable or readable, which would make hosts show every parameter twice.
// Numbers are written in their shortest exact form, whatever the locale.
#include "Parameters.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

namespace
{
std::string number (float value)
{
    char text[32];
    const auto end = std::to_chars (text, text + sizeof (text), value).ptr;
    return std::string (text, end);
}

// Scale points: a switch's two states, a continuous parameter's named values (Key's twelve keys),
// so that hosts offer them by name.
std::string scalePoints (const Parameters::Parameter& parameter, const std::string& indent)
{
    if (parameter.scaleLabelCount == 0)
        return {};
    std::string text = indent + "lv2:scalePoint [\n";
    for (std::size_t point = 0; point < parameter.scaleLabelCount; ++point)
    {
        text += indent + "\trdfs:label \"" + parameter.scaleLabels[point] + "\" ;\n";
        text += indent + "\trdf:value " + number (Parameters::scaleValue (parameter, point)) + " ;\n";
        text += indent + (point + 1 < parameter.scaleLabelCount ? "] , [\n" : "] ;\n");
    }
    return text;
}

std::string range (const Parameters::Parameter& parameter, const std::string& indent)
{
    return indent + "lv2:default " + number (parameter.defaultValue) + " ;\n" + indent + "lv2:minimum "
         + number (parameter.minimum) + " ;\n" + indent + "lv2:maximum " + number (parameter.maximum) + " ;\n";
}

std::string properties()
{
    std::string text;
    for (const auto& parameter : Parameters::all)
    {
        text += std::string ("plug:") + parameter.id + "\n\ta lv2:Parameter ;\n\trdfs:label \"" + parameter.name
              + "\" ;\n\trdfs:range atom:Float ;\n" + range (parameter, "\t") + scalePoints (parameter, "\t");
        // The last statement ends the description.
        text.replace (text.size() - 2, 2, ".\n\n");
    }
    return text;
}

std::string ports (unsigned long firstIndex)
{
    std::string text;
    for (std::size_t i = 0; i < Parameters::count; ++i)
    {
        const auto& parameter = Parameters::all[i];
        text += "\t] , [\n\t\ta lv2:InputPort , lv2:ControlPort ;\n\t\tlv2:index " + std::to_string (firstIndex + i)
              + " ;\n\t\tlv2:symbol \"" + parameter.id + "\" ;\n\t\tlv2:name \"" + parameter.name + "\" ;\n"
              + range (parameter, "\t\t");
        if (parameter.kind == Parameters::Kind::onOff)
            text += "\t\tlv2:portProperty lv2:toggled ;\n";
        else if (parameter.scaleLabelCount > 0)
            text += scalePoints (parameter, "\t\t");
    }
    return text;
}

bool replaceOnce (std::string& text, const std::string& marker, const std::string& replacement)
{
    const auto at = text.find (marker);
    if (at == std::string::npos || text.find (marker, at + 1) != std::string::npos)
        return false;
    text.replace (at, marker.size(), replacement);
    return true;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 4)
    {
        std::cerr << "usage: morvane-lv2-metadata FIRST_PORT_INDEX TEMPLATE OUTPUT\n";
        return 2;
    }
    char* end = nullptr;
    const auto firstIndex = std::strtoul (argv[1], &end, 10);
    std::ifstream in (argv[2], std::ios::binary);
    std::string text ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    if (*end != '\0' || ! in)
    {
        std::cerr << "morvane-lv2-metadata: cannot read " << argv[2] << '\n';
        return 1;
    }
    if (! replaceOnce (text, "%PARAMETER_PROPERTIES%", properties())
        || ! replaceOnce (text, "%PARAMETER_PORTS%", ports (firstIndex)))
    {
        std::cerr << "morvane-lv2-metadata: " << argv[2] << " must name each parameter marker once\n";
        return 1;
    }
    std::ofstream out (argv[3], std::ios::binary);
    out << text;
    return out.flush() ? 0 : 1;
}
