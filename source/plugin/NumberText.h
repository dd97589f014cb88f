#pragma once

#include <string>

// Numbers as text, the same in every process. The framework formats numbers through the C++
// library's streams, which follow whatever global locale a host has set (std::locale::global), so
// a host in a comma-decimal locale would get "0,50" in its parameter texts and saved states that
// read back as 0. These write what the framework writes in the C locale, in any locale.
namespace NumberText
{
// printf's "%.Nf" in the C locale: fixed point, `places` digits after the point.
std::string fixed (double value, int places);

// The text juce::XmlElement::setAttribute gives a double in the C locale: the shortest of its
// fixed or scientific forms with trailing zeros trimmed ("0.0", "1.0", "0.5", "0.800000011920929").
std::string xmlAttribute (double value);
} // namespace NumberText
