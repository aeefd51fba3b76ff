/*
 * Runs processors over many blocks and counts two things: samples that countBadSamples rejects and
 * allocations made during processBlock. Three of the tests go through run, which moves the
 * parameters, fills or clears the buffer, processes it in place and adds to a RunResult. Fixed
 * seeds make the parameter changes and the noise repeatable. The silence test has its own loop
 * because it needs Wear held at zero, while run keeps moving the parameters.
 */
#include "tests/processor/ProcessorTestSupport.h"

#include "model/ParameterTable.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

using namespace ProcessorTestSupport;

namespace
{
    // Moves every parameter to a random legal value, as host automation would.
    void automate (VelmorProcessor& processor, std::minstd_rand& random)
    {
        // setValueNotifyingHost takes a normalised value, so 0 to 1 spans each parameter's own
        // range whatever its units.
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);

        for (const auto& info : parameterTable)
            processor.parameters.getParameter (info.id)->setValueNotifyingHost (unit (random));
    }

    struct RunResult
    {
        int badSamples = 0;
        std::size_t allocations = 0;
    };

    // Runs about `seconds` of audio in blocks of `blockSize`, changing the parameters every
    // 32 samples (or every block, for blocks longer than that).
    RunResult run (VelmorProcessor& processor, double sampleRate, int blockSize, bool noise, double seconds,
                   unsigned seed)
    {
        std::minstd_rand random (seed);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        RunResult result;

        const auto totalSamples = (int) (sampleRate * seconds);
        // Starts at 32 so that the first block is automated too. The count is checked between
        // blocks, so with blocks of 7 a change comes after five of them, at 35 samples.
        int sinceAutomation = 32;

        // The last block may run past the total: 0.2 s at 48000 Hz is 9600 samples, which takes
        // two blocks of 8192.
        for (int done = 0; done < totalSamples; done += blockSize)
        {
            if (sinceAutomation >= 32)
            {
                automate (processor, random);
                sinceAutomation = 0;
            }

            if (noise)
                fillNoise (buffer, random, 1.0f);
            else
                buffer.clear();

            {
                // The counter lives only around processBlock, so automation, noise and the sample
                // check stay out of the sum.
                AllocationCounter counter;
                processor.processBlock (buffer, midi);
                result.allocations += counter.count();
            }

            result.badSamples += countBadSamples (buffer);
            sinceAutomation += blockSize;
        }

        return result;
    }
}

TEST (ProcessorStress, EveryRateAndBlockSizeStaysFiniteAndAllocatesNothing)
{
    const double rates[] = { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
    const int blockSizes[] = { 1, 7, 64, 512, 4096 };

    for (auto rate : rates)
        for (auto blockSize : blockSizes)
            for (bool noise : { true, false })
            {
                SCOPED_TRACE (juce::String (rate) + " Hz, block " + juce::String (blockSize) +
                              (noise ? ", noise" : ", silence"));

                VelmorProcessor processor;
                processor.prepareToPlay (rate, blockSize);

                const auto result =
                    run (processor, rate, blockSize, noise, 0.15, (unsigned) blockSize * 31u + (unsigned) rate);
                EXPECT_EQ (result.badSamples, 0);
                EXPECT_EQ (result.allocations, 0u);
            }
}

TEST (ProcessorStress, LongSilenceAfterLoudNoiseDecaysWithoutSubnormals)
{
    VelmorProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    setPlain (processor, "wear", 0.0f);

    std::minstd_rand random (11);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    for (int block = 0; block < 50; ++block)
    {
        fillNoise (buffer, random, 1.0f);
        processor.processBlock (buffer, midi);
    }

    for (int block = 0; block < 2000; ++block)
    {
        // The last call left its output here; without clearing, that output would be fed back in
        // as the next input.
        buffer.clear();
        processor.processBlock (buffer, midi);
        ASSERT_EQ (countBadSamples (buffer), 0) << "block " << block;
    }
}

TEST (ProcessorStress, SampleRateChangeWithoutReleaseResources)
{
    VelmorProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    // The result is dropped, since this run is there to leave the processor with state from 44100
    // Hz. The later prepareToPlay calls may allocate, as run counts around processBlock alone.
    run (processor, 44100.0, 512, true, 0.1, 1);

    processor.prepareToPlay (192000.0, 256);
    EXPECT_EQ (processor.engine.sampleRate, 192000.0f);
    const auto up = run (processor, 192000.0, 256, true, 0.1, 2);
    EXPECT_EQ (up.badSamples, 0);
    EXPECT_EQ (up.allocations, 0u);

    processor.prepareToPlay (8000.0, 64);
    const auto down = run (processor, 8000.0, 64, true, 0.1, 3);
    EXPECT_EQ (down.badSamples, 0);
    EXPECT_EQ (down.allocations, 0u);
}

TEST (ProcessorStress, BlocksLargerThanAnnouncedAreProcessed)
{
    VelmorProcessor processor;
    processor.prepareToPlay (48000.0, 32);

    for (int blockSize : { 33, 1000, 8192 })
    {
        SCOPED_TRACE (blockSize);
        const auto result = run (processor, 48000.0, blockSize, true, 0.2, (unsigned) blockSize);
        EXPECT_EQ (result.badSamples, 0);
        EXPECT_EQ (result.allocations, 0u);
        // A processor that skipped oversized blocks would pass the two checks above, so this one
        // asks for a level at the output.
        EXPECT_GT (processor.meterOut.load(), 0.0f);
    }
}
