// What the core does when the host's transport starts or jumps: a restart of the tape's
// modulation (and, after silence, of all of it), crossed over where audio was flowing.

#include "tests/core/CoreFixture.h"

#include "core/ScopedFlushDenormals.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

using namespace CoreFixture;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int block = 512;
    const Settings wobbly { 80.0f, 60.0f, 85.0f, 1.0f, 30.0f };

    VelmorCore preparedCore()
    {
        VelmorCore core;
        core.prepare (sampleRate, block);
        apply (core, wobbly);
        return core;
    }

    // Runs the signal through the core block by block, telling it the transport before each
    // block: rolling from `frame` on, or stopped there.
    void runWithTransport (VelmorCore& core, Stereo& signal, bool rolling, std::int64_t frame)
    {
        for (int start = 0; start < signal.frames(); start += block)
        {
            core.setTransport (rolling, rolling ? frame + start : frame);
            float* out[2] { signal.left.data() + start, signal.right.data() + start };
            core.process (out, out, 2, std::min (block, signal.frames() - start), false);
        }
    }

    Stereo silence (int frames)
    {
        Stereo s;
        s.left.assign ((size_t) frames, 0.0f);
        s.right.assign ((size_t) frames, 0.0f);
        return s;
    }
}

TEST (RepeatablePlayback, StartsAndJumpsAfterSilenceRestartAsANewInstanceElseNothingChanges)
{
    // Before the material: 0.2 s of silence with the transport in some state, then one report.
    // A restarted core then plays the material exactly as a new instance does; one that did
    // not restart has drawn 0.2 s of random numbers more and plays it differently.
    struct Case
    {
        std::string name;
        std::function<void (VelmorCore&)> before;
        bool rolling;
        std::int64_t frame;
        bool restarts;
    };

    const int lead = 9600;
    // 0.2 s of silence or of music, with the transport rolling or standing at 0.
    const auto leadIn = [] (bool withMusic, bool rolling)
    {
        return [=] (VelmorCore& c)
        {
            auto s = withMusic ? music (lead) : silence (lead);
            runWithTransport (c, s, rolling, 0);
        };
    };

    const Case cases[] = {
        { "the transport starts", leadIn (false, false), true, 0, true },
        { "it jumps while rolling", leadIn (false, true), true, 480000, true },
        { "it rolls on", leadIn (false, true), true, lead, false },
        { "it stands still", leadIn (false, false), false, 0, false },
        { "it moves while standing after silence", leadIn (false, false), false, 96000, true },
        { "it moves while standing with music flowing", leadIn (true, false), false, 96000, false },
        { "repeatable playback is off",
          [&] (VelmorCore& c)
          {
              c.setRepeatablePlayback (false);
              auto s = silence (lead);
              runWithTransport (c, s, false, 0);
          },
          true, 0, false },
        { "music ended 60 ms before the start",
          [&] (VelmorCore& c)
          {
              auto m = music (lead);
              runWithTransport (c, m, true, 0);
              auto s = silence (2880);
              runWithTransport (c, s, false, lead);
          },
          true, 0, true },
    };

    const auto material = music (12000, 7);
    auto fresh = preparedCore();
    auto expected = material;
    runInPlace (fresh, expected, block);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto core = preparedCore();
        c.before (core);
        auto actual = material;
        runWithTransport (core, actual, c.rolling, c.frame);
        EXPECT_EQ (bitEqual (actual.left, expected.left) && bitEqual (actual.right, expected.right), c.restarts);
    }
}

TEST (RepeatablePlayback, AHostCompensatingTheLatencyStartsWhereItFeedsTheStartPoint)
{
    // Ardour's start while it compensates 399 frames: standing at 256, it locates before the
    // start, runs 625 frames of silence and then the first 399 frames of the audio, and rolls
    // from 0 on. The LV2 hears those stretches as positions -1024 and -399 with the transport
    // standing; the VST3 as rolling with the position held at 0. Either way the plug-in must
    // start with those 399 frames as a new instance.
    struct Report
    {
        bool rolling;
        std::int64_t frame;
    };

    struct Case
    {
        const char* name;
        Report silence, startPoint, roll;
    };

    const Case cases[] = {
        { "positions before the start", { false, -1024 }, { false, -399 }, { true, 0 } },
        { "position held while rolling", { true, 0 }, { true, 0 }, { true, 0 } },
    };

    const auto material = music (6000, 11);
    auto fresh = preparedCore();
    fresh.setLatencyCompensation (true);
    auto expected = material;
    runInPlace (fresh, expected, 1024);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto core = preparedCore();
        core.setLatencyCompensation (true);
        auto standing = silence (4096);
        runWithTransport (core, standing, false, 256);

        auto prelude = silence (625);
        core.setTransport (c.silence.rolling, c.silence.frame);
        float* p[2] { prelude.left.data(), prelude.right.data() };
        core.process (p, p, 2, 625, false);

        auto actual = material;
        core.setTransport (c.startPoint.rolling, c.startPoint.frame);
        float* first[2] { actual.left.data(), actual.right.data() };
        core.process (first, first, 2, 399, false);

        for (int start = 399; start < actual.frames(); start += 1024)
        {
            core.setTransport (c.roll.rolling, c.roll.frame + start - 399);
            float* out[2] { actual.left.data() + start, actual.right.data() + start };
            core.process (out, out, 2, std::min (1024, actual.frames() - start), false);
        }

        EXPECT_TRUE (bitEqual (actual.left, expected.left));
        EXPECT_TRUE (bitEqual (actual.right, expected.right));
    }
}

TEST (RepeatablePlayback, AtAnotherSpeedTheRollGoesOn)
{
    // Varispeed: the positions advance by half or one and a half times the frames run. Nothing
    // restarts, so the output is that of a core that hears no transport at all.
    for (const double speed : { 0.5, 1.5 })
    {
        SCOPED_TRACE (speed);
        const auto material = music (8 * block, 5);
        auto reported = preparedCore(), unreported = preparedCore();
        auto withTransport = material, without = material;
        runInPlace (unreported, without, block);

        for (int start = 0; start < material.frames(); start += block)
        {
            reported.setTransport (true, 48000 + (std::int64_t) (start * speed));
            float* out[2] { withTransport.left.data() + start, withTransport.right.data() + start };
            reported.process (out, out, 2, block, false);
        }

        EXPECT_TRUE (bitEqual (withTransport.left, without.left));
    }
}

TEST (RepeatablePlayback, AJumpWithAudioFlowingRestartsTheModulationAndCrossesOverWithinTenMilliseconds)
{
    const int jumpAt = 6 * block, fade = 480;
    const auto material = music (jumpAt + 8 * block, 3);

    // The core that jumps, and one that rolls on without a jump.
    auto jumping = preparedCore(), rollingOn = preparedCore();
    auto jumped = material, continued = material;
    Stereo head, tail;
    head.left.assign (material.left.begin(), material.left.begin() + jumpAt);
    head.right.assign (material.right.begin(), material.right.begin() + jumpAt);
    tail.left.assign (material.left.begin() + jumpAt, material.left.end());
    tail.right.assign (material.right.begin() + jumpAt, material.right.end());

    auto headOut = head;
    runWithTransport (jumping, headOut, true, 0);
    runWithTransport (rollingOn, continued, true, 0);

    // What the restart should lead to: the tape as it was at the jump, its modulation and
    // generator as new. Only the first 10 ms may differ from it.
    TapeEngine restarted = jumping.engine;
    restarted.restartModulation();
    auto expectedTail = tail;
    {
        ScopedFlushDenormals flush;

        for (int start = 0; start < tail.frames(); start += block)
            restarted.process (expectedTail.left.data() + start, expectedTail.right.data() + start, block);
    }

    auto tailOut = tail;
    AllocationCounter allocations;
    runWithTransport (jumping, tailOut, true, 960000);
    EXPECT_EQ (allocations.count(), 0u);

    for (int i = fade; i < tail.frames(); ++i)
    {
        ASSERT_EQ (tailOut.left[(size_t) i], expectedTail.left[(size_t) i]) << i;
        ASSERT_EQ (tailOut.right[(size_t) i], expectedTail.right[(size_t) i]) << i;
    }

    // The restart did change the sound, and without a click: no step across the jump is
    // larger than the steps the material makes anyway.
    const auto largestStep = [] (const std::vector<float>& x, int from, int to)
    {
        float largest = 0.0f;
        for (int i = from + 1; i < to; ++i)
            largest = std::max (largest, std::abs (x[(size_t) i] - x[(size_t) i - 1]));
        return largest;
    };

    std::vector<float> joined (headOut.left);
    joined.insert (joined.end(), tailOut.left.begin(), tailOut.left.end());
    EXPECT_FALSE (std::equal (tailOut.left.begin() + fade, tailOut.left.end(), continued.left.begin() + jumpAt + fade));
    EXPECT_LE (largestStep (joined, jumpAt - 64, jumpAt + fade), 1.5f * largestStep (continued.left, 0, jumpAt));
}

TEST (RepeatablePlayback, AnInstanceThatStartsBypassedPassesItsInputFromTheFirstFrame)
{
    for (const bool compensating : { false, true })
    {
        SCOPED_TRACE (compensating ? "compensating" : "not compensating");
        auto core = preparedCore();
        core.setLatencyCompensation (compensating);
        const auto input = music (2048);
        auto output = input;
        runInPlace (core, output, block, true);
        // Compensating, the bypassed output is the input delayed by the reported latency.
        const auto delay = (size_t) core.getLatencySamples();

        for (size_t i = 0; i < output.left.size(); ++i)
        {
            ASSERT_EQ (output.left[i], i < delay ? 0.0f : input.left[i - delay]) << i;
            ASSERT_EQ (output.right[i], i < delay ? 0.0f : input.right[i - delay]) << i;
        }
    }
}

TEST (RepeatablePlayback, TheCrossOverBlendsTheTapeAsItWasIntoTheRestartedOneBitForBit)
{
    // Two jumps with audio flowing, the second one 5 ms after the first (within its fade where
    // the blocks are short), at full Wobble, so that the delay lines are read as far back as
    // the modulation reaches; at 8 kHz the longer blocks run round the lines more than once.
    // What the core plays must be two engines of their own (the tape as it was and the
    // restarted one, from copies) with the old one faded into the new one.
    struct Case
    {
        double rate;
        int block;
    };

    const Case cases[] { { 48000.0, 16 }, { 48000.0, 333 }, { 48000.0, 8192 }, { 8000.0, 1024 }, { 8000.0, 8192 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.rate << " Hz, blocks of " << c.block);
        VelmorCore core;
        core.prepare (c.rate, c.block);
        apply (core, { 100.0f, 60.0f, 85.0f, 1.0f, 30.0f });

        const auto blocksOf = [&] (double seconds)
        { return std::max (2, (int) std::ceil (c.rate * seconds / c.block)); };
        const int head = blocksOf (0.15) * c.block, tail = blocksOf (0.03) * c.block;
        const int secondJump = std::max (1, (int) std::lround (c.rate * 0.005 / c.block)) * c.block;
        const auto material = music (head + tail, 13);
        auto played = material;
        std::int64_t position = 0;
        ScopedFlushDenormals flush;

        const auto run = [&] (int start, std::int64_t frame)
        {
            core.setTransport (true, frame);
            float* out[2] { played.left.data() + start, played.right.data() + start };
            core.process (out, out, 2, c.block, false);
        };

        for (int start = 0; start < head; start += c.block, position += c.block)
            run (start, position);

        TapeEngine current = core.engine, old;
        BypassFade fade;
        fade.prepare (c.rate);
        bool fading = false;
        auto expected = played;

        for (int start = head; start < head + tail; start += c.block, position += c.block)
        {
            const bool jump = start == head || start == head + secondJump;
            position = start == head ? 960000 : (start == head + secondJump ? 480000 : position);
            run (start, position);

            if (jump)
            {
                old = current;
                current.restartModulation();
                fade.reset (true);
                fading = true;
            }

            std::vector<float> oldLeft (material.left.begin() + start, material.left.begin() + start + c.block);
            std::vector<float> oldRight (material.right.begin() + start, material.right.begin() + start + c.block);
            float* out[2] { expected.left.data() + start, expected.right.data() + start };
            current.process (out[0], out[1], c.block);

            if (fading)
            {
                old.controls() = current.controls();
                old.process (oldLeft.data(), oldRight.data(), c.block);
                const float* from[2] { oldLeft.data(), oldRight.data() };
                fade.blend (out, from, 2, c.block, false);
                fading = fade.isActive (false);
            }
        }

        EXPECT_TRUE (bitEqual (played.left, expected.left));
        EXPECT_TRUE (bitEqual (played.right, expected.right));
    }
}
