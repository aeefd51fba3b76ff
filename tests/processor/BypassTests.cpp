// Host bypass (processBlockBypassed, which the VST3 wrapper and the LV2 enable port call):
// a short crossfade between the tape and the unprocessed input, with the tape running on.

#include "tests/processor/ProcessorTestSupport.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    // Both the tones and prepareToPlay use this rate, so times in seconds become sample counts
    // through it: 0.02 * rate is 960 samples.
    constexpr double rate = 48000.0;

    // Stereo 220 Hz and 331 Hz tones at half scale, sample by sample.
    float input (int channel, int index)
    {
        // Different frequencies make a swap of the channels visible: a bypassed left output would
        // no longer equal the 220 Hz input.
        const double f = channel == 0 ? 220.0 : 331.0;
        return 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * f * index / rate);
    }

    struct Run
    {
        std::vector<float> left; // the left channel of the output
    };

    // Processes `blocks` blocks of blockSize; bypassed (block index) says which are bypassed,
    // by the host (processBlockBypassed) or through the bypass parameter.
    template <typename Bypassed>
    Run run (int blockSize, int blocks, Bypassed bypassed, bool throughParameter = false)
    {
        VelmorProcessor processor;
        processor.prepareToPlay (rate, blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        Run result;

        for (int b = 0; b < blocks; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, input (c, b * blockSize + i));

            if (throughParameter)
            {
                processor.getBypassParameter()->setValueNotifyingHost (bypassed (b) ? 1.0f : 0.0f);
                processor.processBlock (buffer, midi);
            }
            else if (bypassed (b))
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);

            result.left.insert (result.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }

        return result;
    }

    // A click shows up as a jump between neighbouring samples. This returns the largest such jump
    // ending at an index from `from` up to, but not including, `to`.
    float largestStep (const std::vector<float>& x, size_t from, size_t to)
    {
        float largest = 0.0f;

        // Starting at 1 or later keeps x[i - 1] inside the vector, and the upper end is cut to its
        // size. An empty range gives 0.
        for (size_t i = std::max<size_t> (from, 1); i < std::min (to, x.size()); ++i)
            largest = std::max (largest, std::abs (x[i] - x[i - 1]));

        return largest;
    }
}

class HostBypass : public ::testing::TestWithParam<int>
{
};

TEST_P (HostBypass, SwitchingBothWaysStepsNoMoreThanTheSignal)
{
    const int blockSize = GetParam();
    // Integer division moves the switches down to a block edge, since bypass is chosen per block.
    // At 4096 samples, 19200 / 4096 gives block 4, so the switch falls at sample 16384.
    const int switchOn = (int) (0.4 * rate) / blockSize, switchOff = (int) (0.8 * rate) / blockSize;
    const int blocks = (int) (1.2 * rate) / blockSize;
    const auto out = run (blockSize, blocks, [&] (int b) { return b >= switchOn && b < switchOff; });

    std::vector<float> dry;
    dry.reserve ((size_t) blocks * (size_t) blockSize);
    for (int i = 0; i < blocks * blockSize; ++i)
        dry.push_back (input (0, i));

    // The signal's own largest step: the tape's output well before the switch, and the input.
    const size_t on = (size_t) switchOn * (size_t) blockSize, off = (size_t) switchOff * (size_t) blockSize;
    // 2400 samples, or 50 ms. The reference stretch ends this far before the switch, so the
    // crossfade cannot raise the limit it is measured against; it also starts at sample 4800, past
    // the start of the run.
    const size_t margin = (size_t) (0.05 * rate);
    const float own =
        std::max (largestStep (out.left, (size_t) (0.1 * rate), on - margin), largestStep (dry, 0, dry.size()));

    const float aroundOn = largestStep (out.left, on - margin, on + margin);
    const float aroundOff = largestStep (out.left, off - margin, off + margin);
    // A crossfade adds a slope of its own wherever the two signals differ, so steps may exceed the
    // reference by a tenth.
    EXPECT_LE (aroundOn, own * 1.1f) << "own step " << own;
    EXPECT_LE (aroundOff, own * 1.1f) << "own step " << own;

    // Once faded, the bypassed output is the input itself.
    for (size_t i = on + (size_t) (0.02 * rate); i < off; ++i)
        ASSERT_EQ (out.left[i], dry[i]) << "sample " << i;
}

TEST_P (HostBypass, TheTapeRunsOnSoLeavingTheBypassRejoinsTheUninterruptedOutput)
{
    const int blockSize = GetParam();
    const int switchOn = (int) (0.2 * rate) / blockSize, switchOff = (int) (0.4 * rate) / blockSize;
    const int blocks = (int) (0.6 * rate) / blockSize;
    const auto bypassedRun = run (blockSize, blocks, [&] (int b) { return b >= switchOn && b < switchOff; });
    const auto plainRun = run (blockSize, blocks, [] (int) { return false; });

    // The crossfade back gets 960 samples to finish: at block size 4096 the switch is at 16384 and
    // the comparison starts at 17344. Exact equality from there needs a tape state that moved on
    // through the bypassed blocks and a fade that ends fully on the tape.
    const size_t rejoined = (size_t) (switchOff * blockSize) + (size_t) (0.02 * rate);

    for (size_t i = rejoined; i < plainRun.left.size(); ++i)
        ASSERT_EQ (bypassedRun.left[i], plainRun.left[i]) << "sample " << i;

    // Before the switch nothing differs either.
    for (size_t i = 0; i < (size_t) switchOn * (size_t) blockSize; ++i)
        ASSERT_EQ (bypassedRun.left[i], plainRun.left[i]) << "sample " << i;
}

// The bypass parameter (the application's bypass, and the plug-ins' bypass control) runs the
// same crossfade as a host's bypass, sample for sample.
TEST_P (HostBypass, TheBypassParameterFadesAsTheHostsBypassDoes)
{
    const int blockSize = GetParam();
    const int switchOn = (int) (0.2 * rate) / blockSize, switchOff = (int) (0.4 * rate) / blockSize;
    const int blocks = (int) (0.6 * rate) / blockSize;
    const auto bypassed = [&] (int b) { return b >= switchOn && b < switchOff; };
    const auto host = run (blockSize, blocks, bypassed);
    const auto parameter = run (blockSize, blocks, bypassed, true);

    ASSERT_EQ (host.left.size(), parameter.left.size());
    for (size_t i = 0; i < host.left.size(); ++i)
        ASSERT_EQ (parameter.left[i], host.left[i]) << "sample " << i;
}

// At block size 1 the 960 samples allowed for a fade span 960 blocks; at 4096 they fit inside one.
// The lambda gives names such as Block64, as test names may not hold punctuation.
INSTANTIATE_TEST_SUITE_P (BlockSizes, HostBypass, ::testing::Values (1, 64, 512, 4096),
                          [] (const auto& test) { return "Block" + std::to_string (test.param); });

TEST (HostBypassBlocks, BypassedBlocksAllocateNothingAndStayFiniteAtAnySize)
{
    VelmorProcessor processor;
    // Prepared only once, for 256 samples, so the blocks of 1000 and 3000 arrive without a new
    // prepareToPlay.
    processor.prepareToPlay (rate, 256);
    std::minstd_rand random (3);
    juce::MidiBuffer midi;

    // Sizes up to, and beyond, the announced maximum.
    for (int blockSize : { 1, 100, 256, 1000, 3000 })
    {
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int b = 0; b < 20; ++b)
        {
            ProcessorTestSupport::fillNoise (buffer, random, 1.0f);
            AllocationCounter allocations;

            // Blocks 0 to 2 are bypassed, 3 to 6 are not, 7 to 9 are again, and so on, so each
            // size crosses the switch in both directions.
            if (b % 7 < 3)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);

            ASSERT_EQ (allocations.count(), 0u) << "block size " << blockSize;
            ASSERT_EQ (ProcessorTestSupport::countBadSamples (buffer), 0) << "block size " << blockSize;
        }
    }
}

TEST (HostBypassBlocks, BeforePreparationTheInputPassesUntouched)
{
    // Some hosts run a plug-in, bypassed or not, before they prepare it.
    VelmorProcessor processor;
    std::minstd_rand random (5);
    juce::AudioBuffer<float> buffer (2, 512), input (2, 512);
    juce::MidiBuffer midi;

    for (const bool bypassed : { true, false })
    {
        ProcessorTestSupport::fillNoise (buffer, random, 0.5f);
        // Processing overwrites the buffer, so the copy has to be taken first.
        input.makeCopyOf (buffer);

        if (bypassed)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ (0, std::memcmp (buffer.getReadPointer (ch), input.getReadPointer (ch), 512 * sizeof (float)));
    }
}
