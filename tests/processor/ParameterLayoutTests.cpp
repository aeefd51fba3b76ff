#include "ProcessorTestSupport.h"

#include "processor/VelmorParameters.h"

#include <gtest/gtest.h>

#include <limits>

// Saved states and host automation know the parameters by these IDs and the tape types by
// these names and indices: changing one breaks every session saved before.
TEST (ParameterLayout, IdsAndTapeNamesStayAsSavedSessionsKnowThem)
{
    std::vector<std::string> ids;
    for (const auto& info : parameterTable)
        ids.push_back (info.id);

    EXPECT_EQ (ids, (std::vector<std::string> { "wobble", "wear", "mix", "tape", "drive" }));
    EXPECT_EQ (juce::StringArray (tapeTypeNames.data(), numTapeTypes),
               juce::StringArray ({ "Ferric", "Chrome", "Metal" }));
}

TEST (ParameterLayout, HostSeesEveryRowOfTheTableInOrder)
{
    VelmorProcessor processor;
    const auto& list = processor.getParameters();

    ASSERT_EQ ((size_t) list.size(), std::size (parameterTable));

    for (int i = 0; i < list.size(); ++i)
    {
        const auto& info = parameterTable[i];
        SCOPED_TRACE (info.id);

        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (list[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), info.id);
        EXPECT_EQ (withId->getName (100), info.name);
        EXPECT_EQ (withId->getLabel(), info.unit);
        EXPECT_EQ (withId->getVersionHint(), 1);
        EXPECT_TRUE (withId->isAutomatable());
        EXPECT_FALSE (withId->isMetaParameter());
        EXPECT_FALSE (withId->isOrientationInverted());
        EXPECT_EQ (withId->getCategory(), juce::AudioProcessorParameter::genericParameter);

        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (withId);
        ASSERT_NE (ranged, nullptr);
        const auto& range = ranged->getNormalisableRange();
        EXPECT_EQ (range.start, info.minimum);
        EXPECT_EQ (range.end, info.maximum);
        EXPECT_FLOAT_EQ (range.interval, info.step);
        EXPECT_EQ (range.skew, 1.0f);
        EXPECT_FALSE (range.symmetricSkew);
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (withId->getDefaultValue()), info.defaultValue);
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (withId->getValue()), info.defaultValue);

        if (info.isChoice())
        {
            auto* choice = dynamic_cast<juce::AudioParameterChoice*> (withId);
            ASSERT_NE (choice, nullptr);
            EXPECT_EQ (choice->choices, choiceNames (info));
            EXPECT_EQ (withId->getNumSteps(), info.numChoices);
        }
        else
        {
            EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (withId), nullptr);
        }
    }
}

TEST (ParameterLayout, TapeTypeTextsAreTheSharedNames)
{
    VelmorProcessor processor;
    auto* tape = processor.parameters.getParameter (VelmorParameterIds::tape);
    ASSERT_NE (tape, nullptr);

    EXPECT_EQ (tape->getText (tape->convertTo0to1 (2.0f), 100), "Metal");
    EXPECT_EQ (tape->convertFrom0to1 (tape->getValueForText ("Chrome")), 1.0f);
}

TEST (ParameterLayout, PercentTextRoundsHalfAwayFromZero)
{
    const std::pair<float, const char*> cases[] = {
        { 25.0f, "25 %" },
        { 24.5f, "25 %" },
        { 0.4f, "0 %" },
        { 99.95f, "100 %" },
        { 0.0f, "0 %" },
        { 100.0f, "100 %" },
        { 37.49f, "37 %" },
        { 0.5f, "1 %" },
        { 3.0e9f, "3000000000 %" },
        { std::numeric_limits<float>::quiet_NaN(), "-- %" },
        { std::numeric_limits<float>::infinity(), "-- %" },
        { -std::numeric_limits<float>::infinity(), "-- %" },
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
