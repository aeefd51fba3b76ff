#include "ProcessorTestSupport.h"

#include "processor/TapeTypeNames.h"
#include "processor/VelmorParameters.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    struct PercentParameterCase
    {
        int index;
        const char* id;
        const char* name;
        float defaultValue;
    };

    const PercentParameterCase percentParameters[] = {
        { 0, "wobble", "Wobble", 25.0f },
        { 1, "wear", "Wear", 30.0f },
        { 2, "mix", "Mix", 100.0f },
        { 4, "drive", "Drive", 0.0f },
    };
}

TEST (ParameterLayout, HostSeesFiveParametersInDeclaredOrder)
{
    VelmorProcessor processor;
    const auto& list = processor.getParameters();

    ASSERT_EQ (list.size(), 5);
    const char* ids[] = { "wobble", "wear", "mix", "tape", "drive" };

    for (int i = 0; i < 5; ++i)
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (list[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), ids[i]);
        EXPECT_EQ (withId->getVersionHint(), 1);
        EXPECT_TRUE (withId->isAutomatable());
        EXPECT_FALSE (withId->isMetaParameter());
        EXPECT_FALSE (withId->isOrientationInverted());
        EXPECT_EQ (withId->getCategory(), juce::AudioProcessorParameter::genericParameter);
    }
}

TEST (ParameterLayout, PercentParametersHaveRangeStepDefaultAndLabel)
{
    VelmorProcessor processor;

    for (const auto& c : percentParameters)
    {
        SCOPED_TRACE (c.id);
        auto* p = dynamic_cast<juce::AudioParameterFloat*> (processor.getParameters()[c.index]);
        ASSERT_NE (p, nullptr);

        EXPECT_EQ (p->getName (100), c.name);
        EXPECT_EQ (p->getLabel(), "%");
        EXPECT_EQ (p->range.start, 0.0f);
        EXPECT_EQ (p->range.end, 100.0f);
        EXPECT_FLOAT_EQ (p->range.interval, 0.1f);
        EXPECT_EQ (p->range.skew, 1.0f);
        EXPECT_FALSE (p->range.symmetricSkew);
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (static_cast<juce::AudioProcessorParameter*> (p)->getDefaultValue()), c.defaultValue);
        EXPECT_FLOAT_EQ (p->get(), c.defaultValue);
    }
}

TEST (ParameterLayout, TapeTypeIsAChoiceOfTheSharedNames)
{
    VelmorProcessor processor;
    auto* tape = dynamic_cast<juce::AudioParameterChoice*> (processor.getParameters()[3]);
    ASSERT_NE (tape, nullptr);

    EXPECT_EQ (tapeTypeNames, juce::StringArray ({ "Ferric", "Chrome", "Metal" }));
    EXPECT_EQ (tape->choices, tapeTypeNames);
    EXPECT_EQ (tape->getName (100), "Tape Type");
    EXPECT_EQ (tape->getLabel(), "");
    EXPECT_EQ (tape->getIndex(), 0);
    juce::AudioProcessorParameter& asParameter = *tape;
    EXPECT_EQ (asParameter.getNumSteps(), 3);
    EXPECT_EQ (asParameter.getText (tape->convertTo0to1 (2.0f), 100), "Metal");
    EXPECT_EQ (tape->convertFrom0to1 (asParameter.getValueForText ("Chrome")), 1.0f);
}

TEST (ParameterLayout, PercentTextRoundsHalfAwayFromZero)
{
    const std::pair<float, const char*> cases[] = {
        { 25.0f, "25 %" }, { 24.5f, "25 %" }, { 0.4f, "0 %" }, { 99.95f, "100 %" },
        { 0.0f, "0 %" }, { 100.0f, "100 %" }, { 37.49f, "37 %" }, { 0.5f, "1 %" },
        { 3.0e9f, "3000000000 %" }, { std::numeric_limits<float>::quiet_NaN(), "-- %" },
        { std::numeric_limits<float>::infinity(), "-- %" }, { -std::numeric_limits<float>::infinity(), "-- %" },
    };

    for (const auto& [value, text] : cases)
        EXPECT_EQ (percentText (value, 2), text) << value;

    VelmorProcessor processor;
    auto* wear = processor.parameters.getParameter ("wear");
    EXPECT_EQ (wear->getText (wear->convertTo0to1 (24.5f), 1), "25 %");
    EXPECT_EQ (wear->getCurrentValueAsText(), "30 %");
}

TEST (ParameterLayout, TextToValueTakesTheLeadingNumber)
{
    VelmorProcessor processor;
    auto* mix = processor.parameters.getParameter ("mix");

    EXPECT_FLOAT_EQ (mix->convertFrom0to1 (mix->getValueForText ("42 %")), 42.0f);
    EXPECT_FLOAT_EQ (mix->convertFrom0to1 (mix->getValueForText ("12.3")), 12.3f);
}
