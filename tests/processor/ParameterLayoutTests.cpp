#include "tests/processor/ProcessorTestSupport.h"

#include "processor/VelmorParameters.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace ProcessorTestSupport;

// Saved sessions know the parameters by their IDs and the tape types by their indices: a
// session written by an earlier version must come back with every value, whatever the table
// looks like today.
TEST (ParameterLayout, ASessionSavedByAnEarlierVersionRestoresEveryValue)
{
    const juce::String saved = R"(<?xml version="1.0" encoding="UTF-8"?>)"
                               R"(<PARAMS><PARAM id="wobble" value="37.5"/><PARAM id="wear" value="0.0"/>)"
                               R"(<PARAM id="mix" value="80.0"/><PARAM id="tape" value="2.0"/>)"
                               R"(<PARAM id="drive" value="100.0"/></PARAMS>)";
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (saved), block);

    VelmorProcessor processor;
    processor.setStateInformation (block.getData(), (int) block.getSize());

    const std::pair<const char*, const char*> shown[] {
        { "wobble", "38 %" }, { "wear", "0 %" }, { "mix", "80 %" }, { "tape", "Metal" }, { "drive", "100 %" },
    };

    for (const auto& [id, text] : shown)
    {
        auto* parameter = processor.parameters.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id << " is no parameter any more";
        EXPECT_EQ (parameter->getCurrentValueAsText(), text) << id;
    }

    EXPECT_EQ (plain (processor, "wobble"), 37.5f);
}

// What a host sees, parameter by parameter, is the table: its order, names, units, ranges,
// defaults and choices.
TEST (ParameterLayout, HostSeesEveryRowOfTheTableInOrder)
{
    VelmorProcessor processor;
    const auto& list = processor.getParameters();

    // The sound's rows, then the switches, then the bypass: rows are only ever appended, so a
    // host's stored parameter indices keep their meaning.
    std::vector<ParameterInfo> expected (std::begin (parameterTable), std::end (parameterTable));
    expected.insert (expected.end(), std::begin (switchTable), std::end (switchTable));
    expected.push_back (switchParameter (VelmorParameterIds::bypass, bypassName, false));

    ASSERT_EQ ((size_t) list.size(), expected.size());
    EXPECT_EQ (processor.getBypassParameter(), list.getLast());

    for (int i = 0; i < list.size(); ++i)
    {
        const auto& info = expected[(size_t) i];
        SCOPED_TRACE (info.id);

        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (list[i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID(), info.id);
        EXPECT_EQ (ranged->getName (100), info.name);
        EXPECT_EQ (ranged->getLabel(), info.unit);
        EXPECT_TRUE (ranged->isAutomatable());

        const auto& range = ranged->getNormalisableRange();
        EXPECT_EQ (range.start, info.minimum);
        EXPECT_EQ (range.end, info.maximum);
        EXPECT_FLOAT_EQ (range.interval, info.step);
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getDefaultValue()), info.defaultValue);
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getValue()), info.defaultValue);

        if (info.isChoice())
        {
            auto* choice = dynamic_cast<juce::AudioParameterChoice*> (ranged);
            ASSERT_NE (choice, nullptr);
            EXPECT_EQ (choice->choices, choiceNames (info));
            EXPECT_EQ (ranged->getNumSteps(), info.numChoices);
        }
        else if (i >= numParameters)
        {
            // A switch is an on/off parameter, which hosts show as a toggle.
            EXPECT_TRUE (ranged->isBoolean());
            EXPECT_EQ (ranged->getNumSteps(), 2);
        }
        else
        {
            EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (ranged), nullptr);
        }
    }
}

// The ends of every range: a host's 0 and 1 are the table's minimum and maximum exactly, a
// value past an end or a fraction of a step short of it lands on it, and the text a host
// shows at each end reads back as that end.
TEST (ParameterLayout, EveryRangeHoldsAtItsEnds)
{
    VelmorProcessor processor;

    for (const auto& info : parameterTable)
    {
        SCOPED_TRACE (info.id);
        auto* parameter = processor.parameters.getParameter (info.id);
        ASSERT_NE (parameter, nullptr);

        struct EndCase
        {
            float asked, expected;
        };
        const EndCase ends[] {
            { info.minimum, info.minimum },
            { info.maximum, info.maximum },
            { info.minimum - 1000.0f * info.step, info.minimum },
            { info.maximum + 1000.0f * info.step, info.maximum },
            { info.minimum + 0.4f * info.step, info.minimum },
            { info.maximum - 0.4f * info.step, info.maximum },
            { info.minimum + 0.6f * info.step, info.minimum + info.step },
            { info.maximum - 0.6f * info.step, info.maximum - info.step },
        };

        for (const auto& end : ends)
        {
            setPlain (processor, info.id, end.asked);
            EXPECT_FLOAT_EQ (plain (processor, info.id), end.expected) << "asked " << end.asked;
        }

        EXPECT_EQ (parameter->convertFrom0to1 (0.0f), info.minimum);
        EXPECT_EQ (parameter->convertFrom0to1 (1.0f), info.maximum);
        EXPECT_EQ (parameter->convertTo0to1 (info.minimum), 0.0f);
        EXPECT_EQ (parameter->convertTo0to1 (info.maximum), 1.0f);

        for (const float normalised : { 0.0f, 1.0f, parameter->getDefaultValue() })
        {
            const auto text = parameter->getText (normalised, 100);
            EXPECT_EQ (parameter->getValueForText (text), normalised) << "'" << text << "'";
        }
    }
}

// A value from a host, typed text or a state becomes the same number here as in the core the
// renderer and the LV2 plug-in set directly, so every format plays the same settings alike.
TEST (ParameterLayout, TakesEveryValueAsTheCoreDoes)
{
    VelmorProcessor processor;

    for (const auto& info : parameterTable)
    {
        SCOPED_TRACE (info.id);
        // NaN, but no infinity: no way in hands one over as a plain value (NonFiniteValueTests).
        std::vector<float> asked { std::numeric_limits<float>::quiet_NaN() };

        // Twenty points a step, a little beyond both ends.
        for (float v = info.minimum - 3.0f * info.step; v <= info.maximum + 3.0f * info.step; v += info.step * 0.05f)
            asked.push_back (v);

        for (const float value : asked)
        {
            setPlain (processor, info.id, value);
            ASSERT_EQ (plain (processor, info.id), legalValue (info, value)) << "asked " << value;
        }
    }
}

TEST (ParameterLayout, TapeTypeTextsAreTheSharedNames)
{
    VelmorProcessor processor;
    auto* tape = processor.parameters.getParameter (VelmorParameterIds::tape);
    ASSERT_NE (tape, nullptr);

    for (int index = 0; index < numTapeTypes; ++index)
    {
        EXPECT_EQ (tape->getText (tape->convertTo0to1 ((float) index), 100), tapeTypeNames[(size_t) index]);
        EXPECT_EQ (tape->convertFrom0to1 (tape->getValueForText (tapeTypeNames[(size_t) index])), (float) index);
    }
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

    // The parameters show their values with it.
    VelmorProcessor processor;
    auto* wear = processor.parameters.getParameter (VelmorParameterIds::wear);
    EXPECT_EQ (wear->getText (wear->convertTo0to1 (24.5f), 1), "25 %");
}

TEST (ParameterLayout, TextToValueTakesTheLeadingNumber)
{
    VelmorProcessor processor;
    auto* mix = processor.parameters.getParameter (VelmorParameterIds::mix);

    EXPECT_FLOAT_EQ (mix->convertFrom0to1 (mix->getValueForText ("42 %")), 42.0f);
    EXPECT_FLOAT_EQ (mix->convertFrom0to1 (mix->getValueForText ("12.3")), 12.3f);
}
