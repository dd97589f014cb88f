// Numbers as text in any locale: byte for byte what the framework writes in the C locale.
#include "CommaDecimalLocale.h"
#include "NumberText.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>

using namespace morvane::test;

namespace
{
juce::String frameworkAttributeText (double value)
{
    juce::XmlElement element ("a");
    element.setAttribute ("v", value);
    return element.getStringAttribute ("v");
}

// Every parameter value, the edges of each formatting rule, and doubles of every magnitude.
std::vector<double> valuesToCompare()
{
    std::vector<double> values;
    // Each step of 0.001 is computed in float and then widened to double, as parameter values are,
    // so 0.8f becomes 0.800000011920929 rather than 0.8.
    for (int step = 0; step <= 1000; ++step)
        values.push_back (static_cast<double> (static_cast<float> (step) * 0.001f));
    // For each power of ten, the doubles just below and just above it and its negation are added,
    // where a formatting rule may change.
    for (double edge : { 1.0e-5, 1.0e-4, 1.0e-3, 1.0e-2, 1.0e-1, 1.0, 1.0e1, 1.0e2, 1.0e3, 1.0e4, 1.0e5, 1.0e6 })
        for (double value : { edge, std::nextafter (edge, 0.0), std::nextafter (edge, 2.0e6), -edge })
            values.push_back (value);
    // 4.9e-324 is the smallest positive subnormal double and 1.0e300 is near the top of the range,
    // so both ends of the exponent range are covered.
    for (double value : { 0.0, -0.0, 0.5, 0.8f * 1.0, 1.5, -2.25, 123456.789, 1.0e300, 4.9e-324 })
        values.push_back (value);

    // A fixed seed keeps the generated values the same from run to run.
    std::mt19937_64 random (20261212);
    for (int i = 0; i < 20000; ++i)
    {
        const auto bits = random();
        double value = 0;
        std::memcpy (&value, &bits, sizeof (value));
        // Random bit patterns can be NaN or infinity, and those are left out.
        if (std::isfinite (value))
            values.push_back (value);
        // The top 53 bits divided by 2^53 give a fraction below 1, which bits % 60 - 30 scales by
        // a power of two from -30 to 29.
        values.push_back (std::ldexp (static_cast<double> (bits >> 11) / 9007199254740992.0, (int) (bits % 60) - 30));
    }
    return values;
}
} // namespace

TEST (NumberText, WritesWhatTheFrameworkWritesInTheCLocale)
{
    const ScopedProcessLocale locale ("C");
    for (double value : valuesToCompare())
    {
        ASSERT_EQ (juce::String (NumberText::xmlAttribute (value)), frameworkAttributeText (value)) << value;
        // The framework cuts fixed texts longer than its 48-byte buffer; ours are read-outs and values of 0 to 1.
        if (std::abs (value) < 1.0e15)
        {
            ASSERT_EQ (juce::String (NumberText::fixed (value, 2)), juce::String (value, 2)) << value;
        }
    }
    // A whole number keeps a trailing ".0".
    EXPECT_EQ (NumberText::xmlAttribute (0.0), "0.0");
    EXPECT_EQ (NumberText::xmlAttribute (static_cast<double> (0.8f)), "0.800000011920929");
}

TEST (NumberText, IgnoresTheLocaleOfTheCLibraryAndOfTheStreams)
{
    const ScopedProcessLocale locale (commaDecimalLocale);
    if (! locale.isAdopted())
        GTEST_SKIP() << whyNoCommaDecimalLocale();
    EXPECT_EQ (NumberText::xmlAttribute (0.5), "0.5");
    EXPECT_EQ (NumberText::fixed (1234.5, 1), "1234.5");

    const ScopedStreamLocale streams (commaDecimalLocale);
    if (! streams.isAdopted())
        GTEST_SKIP() << noNamedStreamLocales;
    EXPECT_EQ (NumberText::xmlAttribute (0.5), "0.5");
    EXPECT_EQ (NumberText::fixed (1234.5, 1), "1234.5");
}
