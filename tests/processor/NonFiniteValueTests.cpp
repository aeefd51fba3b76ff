/*
 * Bad numbers are pushed into a VelmorProcessor and the parameters are then read back through
 * plain(). The first two tests move every parameter off its default beforehand, so a default found
 * afterwards can only come from the bad input being replaced. They end by running noise through
 * processBlock, which needs the earlier prepareToPlay with the same block size of 256. The last
 * test plays no audio: it follows what a listener is told and needs the message loop to run before
 * the two sides agree.
 */
#include "tests/processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>
#include <limits>

using namespace ProcessorTestSupport;

// NaN and infinities from every way in: a host, typed text, a state block, the raw values.
// None is stored, none reaches the engine, the audio stays finite.

namespace
{
    // Every parameter's ID and default, from the table.
    const auto defaults = []
    {
        std::vector<std::pair<const char*, float>> rows;
        for (const auto& info : parameterTable)
            rows.emplace_back (info.id, info.defaultValue);
        return rows;
    }();

    constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<float>::infinity();

    // Half of a default of 0 would be 0 again, so such a parameter is asked for 1; any other is
    // halved, 50 becoming 25.
    void moveAwayFromDefaults (VelmorProcessor& processor)
    {
        for (const auto& [id, value] : defaults)
            setPlain (processor, id, value == 0.0f ? 1.0f : value / 2.0f);
    }

    // Sums the count over eight blocks of 256 frames, so a bad value that lingers in the engine
    // and shows up late is counted too.
    int badSamplesOfOneBlock (VelmorProcessor& processor)
    {
        std::minstd_rand random (3);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        int bad = 0;

        for (int block = 0; block < 8; ++block)
        {
            // Processing overwrites the buffer, so without a refill each block would be fed the
            // output of the one before.
            fillNoise (buffer, random, 0.5f);
            processor.processBlock (buffer, midi);
            bad += countBadSamples (buffer);
        }

        return bad;
    }
}

TEST (NonFiniteValues, NaNFromAHostOrTypedTextBecomesTheDefault)
{
    VelmorProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    const std::pair<const char*, std::function<void (juce::RangedAudioParameter&)>> ways[] = {
        { "host value", [] (juce::RangedAudioParameter& p) { p.setValueNotifyingHost (notANumber); } },
        { "typed text", [] (juce::RangedAudioParameter& p) { p.setValueNotifyingHost (p.getValueForText ("nan")); } },
    };

    for (const auto& [way, apply] : ways)
    {
        // Needed for each way: the first leaves every parameter at its default, where the second
        // would pass without doing anything.
        moveAwayFromDefaults (processor);

        for (const auto& [id, defaultValue] : defaults)
        {
            SCOPED_TRACE (juce::String (way) + " " + id);
            auto& parameter = *processor.parameters.getParameter (id);
            apply (parameter);

            EXPECT_EQ (plain (processor, id), defaultValue);
            EXPECT_TRUE (std::isfinite (parameter.getValue()));
            // This is the smallest 32-bit int, a common result of converting NaN to an integer for
            // display.
            EXPECT_FALSE (parameter.getCurrentValueAsText().contains ("-2147483648"));
        }

        EXPECT_EQ (badSamplesOfOneBlock (processor), 0) << way;
    }

    // Infinities are limited to the range by the framework before anything else sees them.
    auto& wear = *processor.parameters.getParameter ("wear");
    wear.setValueNotifyingHost (infinity);
    EXPECT_EQ (plain (processor, "wear"), 100.0f);
    wear.setValueNotifyingHost (-infinity);
    EXPECT_EQ (plain (processor, "wear"), 0.0f);
}

TEST (NonFiniteValues, InAStateBlockBecomeTheDefaultAndAreNotSavedBack)
{
    // 1e39 is a finite double but lies above the largest float, about 3.4e38, so it turns infinite
    // only when narrowed.
    for (auto* text : { "nan", "NaN", "-nan", "inf", "-inf", "Infinity", "1e39", "-1e39" })
    {
        SCOPED_TRACE (text);
        VelmorProcessor processor;
        processor.prepareToPlay (48000.0, 256);
        moveAwayFromDefaults (processor);

        juce::XmlElement xml ("PARAMS");

        for (const auto& [id, value] : defaults)
        {
            auto* child = xml.createNewChildElement ("PARAM");
            child->setAttribute ("id", id);
            child->setAttribute ("value", text);
        }

        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        processor.setStateInformation (block.getData(), (int) block.getSize());

        for (const auto& [id, defaultValue] : defaults)
            EXPECT_EQ (plain (processor, id), defaultValue) << id;

        const auto saved =
            juce::AudioProcessor::getXmlFromBinary (stateOf (processor).getData(), (int) stateOf (processor).getSize());
        ASSERT_NE (saved, nullptr);

        for (auto* child : saved->getChildIterator())
            EXPECT_TRUE (child->getStringAttribute ("value").containsOnly ("0123456789.-")) << child->toString();

        EXPECT_EQ (badSamplesOfOneBlock (processor), 0);
    }
}

// What a VST3 host sees: a listener like the wrapper's hears the NaN, and on the next turn of
// the message loop the value the parameter really took, so the host's copy does not stay NaN.
TEST (NonFiniteValues, AHostThatSentNaNIsToldTheValueTaken)
{
    struct LastHeard : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            heard[index] = value;
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        std::map<int, float> heard;
    };

    VelmorProcessor processor;
    LastHeard host;
    processor.addListener (&host);

    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (notANumber);

    // Had nothing been heard, the lookup would insert 0 and this check would fail.
    EXPECT_TRUE (std::isnan (host.heard[0])) << "the framework passes the NaN on first";
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    for (auto* parameter : processor.getParameters())
    {
        SCOPED_TRACE (parameter->getName (20).toStdString());
        // NaN never equals itself, so this fails even if both sides had stayed NaN.
        EXPECT_EQ (host.heard[parameter->getParameterIndex()], parameter->getValue());
        EXPECT_TRUE (std::isfinite (host.heard[parameter->getParameterIndex()]));
    }

    // The listener is destroyed before the processor, which must not keep a pointer to it.
    processor.removeListener (&host);
}
