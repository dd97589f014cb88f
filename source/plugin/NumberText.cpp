#include "NumberText.h"

#include <charconv>
#include <cmath>

namespace NumberText
{
namespace
{
std::string format (double value, std::chars_format form, int precision)
{
    char text[400]; // the longest fixed form of a double with 20 places fits with room to spare
    const auto written = std::to_chars (std::begin (text), std::end (text), value, form, precision);
    return { text, written.ptr };
}

// The framework's trimming of a number's text: zeros at the end of the fraction (keeping one digit
// after the point) and an exponent of zero or its leading zeros and plus sign. Kept character for
// character so that its texts stay byte-identical.
std::string trimmed (const std::string& text)
{
    const size_t end = text.size();
    size_t trimStart = end, trimEnd = end, exponentTrimStart = end, exponentTrimEnd = end;
    char current = '\0';

    for (size_t c = end - 1; c > 0; --c)
    {
        current = text[c];
        if (current == '0' && c + 1 == trimStart)
        {
            --trimStart;
        }
        else if (current == '.')
        {
            if (trimStart == c + 1 && trimStart != end && text[trimStart] == '0')
                ++trimStart;
            break;
        }
        else if (current == 'e' || current == 'E')
        {
            size_t next = c + 1;
            if (next != end)
            {
                if (text[next] == '-')
                    ++next;
                exponentTrimStart = next;
                if (next != end && text[next] == '+')
                    ++next;
                exponentTrimEnd = next;
            }
            while (next != end)
                if (text[next++] == '0')
                    exponentTrimEnd = next;
                else
                    break;
            if (exponentTrimEnd == end)
                exponentTrimStart = c;
            trimStart = c;
            trimEnd = trimStart;
        }
    }

    if (! ((trimStart != trimEnd && current == '.') || exponentTrimStart != exponentTrimEnd))
        return text;

    auto part = [&text] (size_t from, size_t to) { return text.substr (from, to - from); };
    if (trimStart == trimEnd)
        return part (0, exponentTrimStart) + part (exponentTrimEnd, end);
    if (exponentTrimStart == exponentTrimEnd)
        return part (0, trimStart) + part (trimEnd, end);
    if (trimEnd == exponentTrimStart)
        return part (0, trimStart) + part (exponentTrimEnd, end);
    return part (0, trimStart) + part (trimEnd, exponentTrimStart) + part (exponentTrimEnd, end);
}

// Digits after the point by magnitude: enough for every double to read back exactly.
int decimalPlacesFor (double magnitude)
{
    if (magnitude < 1.0)
    {
        if (magnitude >= 1.0e-1)
            return 16;
        if (magnitude >= 1.0e-2)
            return 17;
        if (magnitude >= 1.0e-3)
            return 18;
        return magnitude >= 1.0e-4 ? 19 : 20;
    }
    if (magnitude < 1.0e1)
        return 15;
    if (magnitude < 1.0e2)
        return 14;
    if (magnitude < 1.0e3)
        return 13;
    if (magnitude < 1.0e4)
        return 12;
    return magnitude < 1.0e5 ? 11 : 10;
}
} // namespace

std::string fixed (double value, int places)
{
    return format (value, std::chars_format::fixed, places);
}

std::string xmlAttribute (double value)
{
    constexpr int scientificPlaces = 15;
    const double magnitude = std::abs (value);
    if (! std::isfinite (value) || magnitude >= 1.0e6 || magnitude <= 1.0e-5)
        return trimmed (format (value, std::chars_format::scientific, scientificPlaces));
    if (static_cast<double> (static_cast<int> (value)) == value)
        return fixed (value, 1);
    return trimmed (fixed (value, decimalPlacesFor (magnitude)));
}
} // namespace NumberText
