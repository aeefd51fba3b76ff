// Latency compensation as the framework's formats see it: the latency reported to the host,
// the dry path delayed by it, and the setting kept in the state.

#include "tests/processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

TEST (LatencyCompensation, ReportsTheTapeLatencyAndDelaysTheDryPathExactly)
{
    for (const auto& [rate, latency] :
         { std::pair { 44100.0, 368 }, std::pair { 48000.0, 399 }, std::pair { 96000.0, 783 } })
    {
        SCOPED_TRACE (rate);
        VelmorProcessor processor;
        processor.prepareToPlay (rate, 512);
        EXPECT_EQ (processor.getLatencySamples(), 0) << "off by default";

        processor.setLatencyCompensation (true);
        processor.prepareToPlay (rate, 512);
        ASSERT_EQ (processor.getLatencySamples(), latency);

        // Mix 0: an impulse comes out exactly the reported latency later.
        ProcessorTestSupport::setPlain (processor, "mix", 0.0f);
        juce::AudioBuffer<float> impulse (2, 2048);
        impulse.clear();
        impulse.setSample (0, 100, 1.0f);
        impulse.setSample (1, 100, 1.0f);
        juce::MidiBuffer midi;

        for (int start = 0; start < 2048; start += 512)
        {
            juce::AudioBuffer<float> block (impulse.getArrayOfWritePointers(), 2, start, 512);
            processor.processBlock (block, midi);
        }

        for (int i = 0; i < 2048; ++i)
            ASSERT_EQ (impulse.getSample (0, i), i == 100 + latency ? 1.0f : 0.0f) << "sample " << i;
    }
}

// A host (the VST3's) switches the parameter from its own thread: on the next turn of the
// message loop the latency is reported and the host is told it changed.
TEST (LatencyCompensation, AHostSwitchingTheParameterIsToldTheLatency)
{
    struct Host : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            latencyChanges += details.latencyChanged ? 1 : 0;
        }
        int latencyChanges = 0;
    };

    VelmorProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    Host host;
    processor.addListener (&host);
    auto* parameter = processor.parameters.getParameter ("latencyCompensation");

    for (const auto& [value, latency] : { std::pair { 1.0f, 399 }, std::pair { 0.0f, 0 } })
    {
        std::thread ([parameter, value = value] { parameter->setValueNotifyingHost (value); }).join();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        EXPECT_EQ (processor.getLatencySamples(), latency);
        EXPECT_EQ (processor.getLatencyCompensation(), value > 0.5f);
    }

    EXPECT_EQ (host.latencyChanges, 2);
    processor.removeListener (&host);
}

// The switch and the bypass live in the state, not in presets; states saved before either
// existed load with their defaults, and one that kept the switch as an attribute of the root
// (before it was a parameter) still switches it.
TEST (LatencyCompensation, TheStateKeepsItAndOlderStatesLoad)
{
    VelmorProcessor saved;
    saved.setLatencyCompensation (true);
    saved.setBypassed (true);
    juce::MemoryBlock current;
    saved.getStateInformation (current);

    const auto block = [] (const char* xml)
    {
        juce::MemoryBlock b;
        VelmorProcessor::copyXmlToBinary (*juce::parseXML (xml), b);
        return b;
    };

    struct Case
    {
        const char* name;
        juce::MemoryBlock state;
        bool compensating, bypassed;
        float mix;
    };
    const Case cases[] = {
        { "saved now", current, true, true, 100.0f },
        { "first release", block (R"(<PARAMS><PARAM id="mix" value="40"/></PARAMS>)"), false, false, 40.0f },
        { "switch as an attribute", block (R"(<PARAMS latencyCompensation="1"><PARAM id="mix" value="50"/></PARAMS>)"),
          true, false, 50.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VelmorProcessor restored;
        restored.prepareToPlay (48000.0, 512);
        restored.setStateInformation (c.state.getData(), (int) c.state.getSize());
        EXPECT_EQ (restored.getLatencyCompensation(), c.compensating);
        EXPECT_EQ (restored.getLatencySamples(), c.compensating ? 399 : 0);
        EXPECT_EQ (restored.isBypassed(), c.bypassed);
        EXPECT_EQ (ProcessorTestSupport::plain (restored, "mix"), c.mix);

        // A preset sets the sound and leaves both alone.
        restored.presets.loadFactory (numFactoryPresets - 1);
        EXPECT_EQ (restored.getLatencyCompensation(), c.compensating);
        EXPECT_EQ (restored.isBypassed(), c.bypassed);
    }
}
