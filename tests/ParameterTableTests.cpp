// Every place the parameters reach a host or a file lists exactly the table's parameters, in its
// order, as it declares them: the VST3 parameters a host reads through the bundle, and the
// attributes of the saved state. (The LV2 ports, as lilv reads them, are checked in Lv2Tests.cpp.)
#include "NumberText.h"
#include "Parameters.h"
#include "PluginProcessor.h"
#include "Vst3RawHost.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace Steinberg;
using namespace morvane::test;

std::string ascii (const Vst::String128& text)
{
    std::string result;
    for (size_t i = 0; i < 128 && text[i] != 0; ++i)
        result += static_cast<char> (text[i]);
    return result;
}

// How a host shows the parameter's default: the switch by name, continuous values with two decimals.
std::string defaultText (const Parameters::Parameter& parameter)
{
    if (parameter.kind == Parameters::Kind::onOff)
        return parameter.defaultValue >= 0.5f ? "On" : "Off";
    return NumberText::fixed (static_cast<double> (parameter.defaultValue), Parameters::textDecimals);
}

double normalisedDefault (const Parameters::Parameter& parameter)
{
    return static_cast<double> ((parameter.defaultValue - parameter.minimum) / (parameter.maximum - parameter.minimum));
}
} // namespace

TEST (ParameterTable, AVst3HostSeesTheTablesParametersAndThenTheBypass)
{
    OpenedBundle bundle { MORVANE_VST3_BUNDLE };
    RawInstance instance { bundle };
    ASSERT_TRUE (instance.isComplete());
    auto& controller = *instance.controller.ptr;
    // The framework adds the host's bypass after the plug-in's own.
    ASSERT_EQ (controller.getParameterCount(), static_cast<int32> (Parameters::count + 1));

    for (size_t i = 0; i < Parameters::count; ++i)
    {
        const auto& declared = Parameters::all[i];
        SCOPED_TRACE (declared.id);
        Vst::ParameterInfo info {};
        ASSERT_EQ (controller.getParameterInfo (static_cast<int32> (i), info), kResultOk);
        EXPECT_EQ (ascii (info.title), declared.name);
        EXPECT_FLOAT_EQ (static_cast<float> (info.defaultNormalizedValue),
                         static_cast<float> (normalisedDefault (declared)));
        EXPECT_EQ (info.stepCount, declared.kind == Parameters::Kind::onOff ? 1 : 0);
        EXPECT_NE (info.flags & Vst::ParameterInfo::kCanAutomate, 0);
        EXPECT_FLOAT_EQ (static_cast<float> (controller.getParamNormalized (info.id)),
                         static_cast<float> (normalisedDefault (declared)));

        Vst::String128 text {};
        ASSERT_EQ (controller.getParamStringByValue (info.id, normalisedDefault (declared), text), kResultOk);
        EXPECT_EQ (ascii (text), defaultText (declared));
    }
    Vst::ParameterInfo bypass {};
    ASSERT_EQ (controller.getParameterInfo (static_cast<int32> (Parameters::count), bypass), kResultOk);
    EXPECT_NE (bypass.flags & Vst::ParameterInfo::kIsBypass, 0);
}

TEST (ParameterTable, TheSavedStateHoldsEachParameterInTheTablesOrder)
{
    MorvaneAudioProcessor processor;
    ASSERT_EQ (processor.getParameters().size(), static_cast<int> (Parameters::count));
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), static_cast<int> (blob.getSize()));
    ASSERT_NE (xml, nullptr);

    ASSERT_EQ (xml->getNumAttributes(), static_cast<int> (Parameters::count));
    for (size_t i = 0; i < Parameters::count; ++i)
    {
        const auto& declared = Parameters::all[i];
        SCOPED_TRACE (declared.id);
        EXPECT_EQ (xml->getAttributeName (static_cast<int> (i)), declared.id);
        EXPECT_EQ (xml->getAttributeValue (static_cast<int> (i)).getFloatValue(), declared.defaultValue);

        auto& parameter = processor.parameter (static_cast<Parameters::Index> (i));
        EXPECT_EQ (parameter.getParameterID(), declared.id);
        EXPECT_EQ (parameter.getName (100), declared.name);
        EXPECT_EQ (parameter.getNormalisableRange().interval, declared.step);
    }
}
