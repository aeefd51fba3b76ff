// Latency compensation as the framework's formats see it: the latency reported to the host,
// the dry path delayed by it, and the setting kept in the state.

#include "tests/processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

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

TEST (LatencyCompensation, IsKeptInTheStateAndAnOlderStateLeavesItAlone)
{
    VelmorProcessor saved;
    saved.setLatencyCompensation (true);
    juce::MemoryBlock state;
    saved.getStateInformation (state);

    VelmorProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (restored.getLatencyCompensation());

    // A state saved before the setting existed has no attribute for it.
    juce::MemoryBlock older;
    VelmorProcessor::copyXmlToBinary (juce::XmlElement ("PARAMS"), older);
    restored.setStateInformation (older.getData(), (int) older.getSize());
    EXPECT_TRUE (restored.getLatencyCompensation());

    restored.setLatencyCompensation (false);
    restored.getStateInformation (state);
    saved.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_FALSE (saved.getLatencyCompensation());
}
