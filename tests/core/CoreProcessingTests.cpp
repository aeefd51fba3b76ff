#include "tests/core/CoreFixture.h"

#include "core/BypassFade.h"
#include "core/ScopedFlushDenormals.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using namespace CoreFixture;

namespace
{
    constexpr double rate = 48000.0;
    // The values follow the order of the Settings fields: wobble 60, wear 70, mix 90, tape 1,
    // drive 40.
    const Settings worn { 60.0f, 70.0f, 90.0f, 1.0f, 40.0f };

    VelmorCore makeCore (int maximumBlock, const Settings& settings = worn)
    {
        VelmorCore core;
        core.prepare (rate, maximumBlock);
        apply (core, settings);
        return core;
    }
}

TEST (CoreProcessing, RunsTheEngineInPiecesOfThePreparedBlockSize)
{
    const auto input = music (3000);

    auto core = makeCore (512);
    auto viaCore = input;
    // One call of 3000 frames exceeds the prepared 512, so the core has to split it itself. The
    // loop below makes the same pieces by hand: five of 512 and a last one of 440.
    runInPlace (core, viaCore, 3000);

    TapeEngine engine;
    engine.prepare (rate, 512);
    // Percentages become controls as the processor has always made them.
    engine.wobble = 60.0f * 0.01f;
    // The product is spelled out because a literal such as 0.7f may differ from it in the last
    // bit, which would be enough to fail the comparison.
    engine.wear = 70.0f * 0.01f;
    engine.mix = 90.0f * 0.01f;
    engine.drive = 40.0f * 0.01f;
    engine.tapeType = 1;
    auto direct = input;
    // How denormals are treated can change the lowest bits of a result, so the mode is set before
    // the first direct engine call.
    ScopedFlushDenormals flush;

    for (int start = 0; start < direct.frames(); start += 512)
        engine.process (direct.left.data() + start, direct.right.data() + start, std::min (512, 3000 - start));

    EXPECT_TRUE (bitEqual (viaCore.left, direct.left));
    EXPECT_TRUE (bitEqual (viaCore.right, direct.right));
    // Both meters are read after the same last piece of 440 frames, so they can be compared
    // exactly.
    EXPECT_EQ (core.getMeterIn(), engine.inputRms);
    EXPECT_EQ (core.getMeterOut(), engine.outputRms);
}

TEST (CoreProcessing, ReadsEveryInputBeforeWritingAnOutput)
{
    const auto input = music (2048);
    auto expectedCore = makeCore (256);
    auto expected = input;
    runInPlace (expectedCore, expected, 256);

    // Separate buffers, and outputs laid crosswise onto the inputs (out L on in R's buffer),
    // as an LV2 host may connect them.
    auto separateCore = makeCore (256), crossCore = makeCore (256);
    auto in = input, out = input, cross = input;

    for (int start = 0; start < input.frames(); start += 256)
    {
        const float* inputs[2] { in.left.data() + start, in.right.data() + start };
        float* outputs[2] { out.left.data() + start, out.right.data() + start };
        separateCore.process (inputs, outputs, 2, 256, false);

        const float* crossIn[2] { cross.left.data() + start, cross.right.data() + start };
        float* crossOut[2] { cross.right.data() + start, cross.left.data() + start };
        crossCore.process (crossIn, crossOut, 2, 256, false);
    }

    EXPECT_TRUE (bitEqual (out.left, expected.left));
    EXPECT_TRUE (bitEqual (out.right, expected.right));
    EXPECT_TRUE (bitEqual (in.left, input.left)) << "the input was written";
    EXPECT_TRUE (bitEqual (cross.right, expected.left)) << "left output, in the right input's buffer";
    EXPECT_TRUE (bitEqual (cross.left, expected.right));

    // Outputs a few frames on from the inputs in one buffer: each overlaps its own input and
    // the other channel's in part.
    auto shiftedCore = makeCore (256);
    Stereo shifted { std::vector<float> ((size_t) input.frames()), std::vector<float> ((size_t) input.frames()) };
    std::vector<float> shared (2 * 256 + 8);

    for (int start = 0; start < input.frames(); start += 256)
    {
        std::copy_n (input.left.begin() + start, 256, shared.begin());
        std::copy_n (input.right.begin() + start, 256, shared.begin() + 256);
        const float* inputs[2] { shared.data(), shared.data() + 256 };
        float* outputs[2] { shared.data() + 8, shared.data() + 256 + 8 };
        shiftedCore.process (inputs, outputs, 2, 256, false);
        std::copy_n (shared.begin() + 8, 256, shifted.left.begin() + start);
        std::copy_n (shared.begin() + 256 + 8, 256, shifted.right.begin() + start);
    }

    EXPECT_TRUE (bitEqual (shifted.left, expected.left)) << "outputs overlapping the inputs in part";
    EXPECT_TRUE (bitEqual (shifted.right, expected.right));
}

namespace
{
    // The floating-point control register's mode (on x86 without its sticky exception flags,
    // which any arithmetic in the caller's mode may raise) and the flags that flush denormals.
#if defined(__x86_64__) || defined(__i386__)
    constexpr std::uint64_t flushFlags = 0x8040;
    std::uint64_t floatingPointMode()
    {
        return __builtin_ia32_stmxcsr() & ~0x3fu;
    }
    void setFloatingPointMode (std::uint64_t mode)
    {
        __builtin_ia32_ldmxcsr ((unsigned) mode);
    }
#elif defined(__aarch64__)
    constexpr std::uint64_t flushFlags = std::uint64_t { 1 } << 24;
    std::uint64_t floatingPointMode()
    {
        return __builtin_aarch64_get_fpcr64();
    }
    void setFloatingPointMode (std::uint64_t mode)
    {
        __builtin_aarch64_set_fpcr64 (mode);
    }
#endif
}

TEST (CoreProcessing, FlushesDenormalsWhileRunningAndLeavesTheCallersModeAsItFound)
{
    // A burst, then silence long enough for the slowest filter to decay into denormals (about
    // 3.4 s): without flushing, the tape's tail would pass through them. Wear 0 adds no hiss
    // over the tail.
    auto input = music (200000);

    for (int i = 1024; i < input.frames(); ++i)
        input.left[(size_t) i] = input.right[(size_t) i] = 0.0f;

    const auto callersMode = floatingPointMode();
    std::vector<float> tails[2];

    for (const bool callerFlushes : { false, true })
    {
        auto core = makeCore (512, { 0.0f, 0.0f, 100.0f, 0.0f, 0.0f });
        auto signal = input;
        const auto mode = callerFlushes ? callersMode | flushFlags : callersMode & ~flushFlags;
        setFloatingPointMode (mode);
        runInPlace (core, signal, 512);
        const auto after = floatingPointMode();
        setFloatingPointMode (callersMode);

        EXPECT_EQ (after, mode) << (callerFlushes ? "flushing" : "not flushing") << " caller";
        tails[callerFlushes ? 1 : 0] = signal.left;
    }

    EXPECT_TRUE (bitEqual (tails[0], tails[1])) << "the same bits whatever the caller's mode";
    EXPECT_TRUE (
        std::none_of (tails[0].begin(), tails[0].end(), [] (float x) { return std::fpclassify (x) == FP_SUBNORMAL; }));
}

TEST (CoreProcessing, BypassFadesWithASmoothstepOverTenMillisecondsThenPassesTheInput)
{
    const auto input = music (4096);
    auto processedCore = makeCore (512), bypassedCore = makeCore (512);
    auto processed = input, bypassed = input;
    runInPlace (processedCore, processed, 512, false);

    // The bypass engages after the first frame (an instance that starts bypassed passes its
    // input from the first frame on, without a fade).
    float* first[2] { bypassed.left.data(), bypassed.right.data() };
    bypassedCore.process (first, first, 2, 1, false);
    bypassed.left.erase (bypassed.left.begin());
    bypassed.right.erase (bypassed.right.begin());
    runInPlace (bypassedCore, bypassed, 512, true);
    processed.left.erase (processed.left.begin());
    processed.right.erase (processed.right.begin());
    auto inputAfterFirst = input;
    inputAfterFirst.left.erase (inputAfterFirst.left.begin());
    inputAfterFirst.right.erase (inputAfterFirst.right.begin());

    // Output = processed * (1 - g) + input * g; g follows the smoothstep over 480 samples.
    auto gainAt = [&] (int i)
    {
        const auto p = (double) processed.left[(size_t) i], x = (double) inputAfterFirst.left[(size_t) i];
        return ((double) bypassed.left[(size_t) i] - p) / (x - p);
    };

    for (const int i : { 119, 239, 359 })
    {
        const double t = (i + 1) / 480.0;
        EXPECT_NEAR (gainAt (i), t * t * (3.0 - 2.0 * t), 1.0e-3) << "sample " << i;
    }

    for (int i = 479; i < inputAfterFirst.frames(); ++i)
    {
        ASSERT_EQ (bypassed.left[(size_t) i], inputAfterFirst.left[(size_t) i]) << i;
        ASSERT_EQ (bypassed.right[(size_t) i], inputAfterFirst.right[(size_t) i]) << i;
    }
}

TEST (CoreProcessing, BypassedMetersReadLikeTheSameSignalLeavingTheTape)
{
    // Bypassed, the output is the input as at Mix 0, so both meters must read as the engine
    // reads that signal: the power averaged over the channels, not summed.
    for (const int numChannels : { 1, 2 })
    {
        SCOPED_TRACE (numChannels == 1 ? "mono" : "stereo");
        const auto input = music (2048);
        // The third value is Mix, here 0; the other settings equal those of the bypassed core.
        auto bypassedCore = makeCore (512), mixZeroCore = makeCore (512, { 60.0f, 70.0f, 0.0f, 1.0f, 40.0f });
        auto bypassed = input, mixZero = input;

        for (int start = 0; start < input.frames(); start += 512)
        {
            float* b[2] { bypassed.left.data() + start, bypassed.right.data() + start };
            float* m[2] { mixZero.left.data() + start, mixZero.right.data() + start };
            // In the mono pass the second pointer is ignored and the right buffers keep the input,
            // so their comparison below holds anyway.
            bypassedCore.process (b, b, numChannels, 512, true);
            mixZeroCore.process (m, m, numChannels, 512, false);
        }

        // The last piece, long after the fade: the same signal leaves both.
        const auto lastPiece = [] (const std::vector<float>& x) { return std::vector<float> (x.end() - 512, x.end()); };
        // The last piece starts at frame 1536, while the fade is over after 480.
        ASSERT_TRUE (bitEqual (lastPiece (bypassed.left), lastPiece (mixZero.left)));
        ASSERT_TRUE (bitEqual (lastPiece (bypassed.right), lastPiece (mixZero.right)));
        // Without this, two meters stuck at zero would pass as equal.
        EXPECT_GT (mixZeroCore.getMeterOut(), 0.1f);
        EXPECT_FLOAT_EQ (bypassedCore.getMeterOut(), mixZeroCore.getMeterOut());
        EXPECT_FLOAT_EQ (bypassedCore.getMeterIn(), mixZeroCore.getMeterIn());
    }
}

TEST (CoreProcessing, CompensatingOutputMeterReadsThePiecesRms)
{
    // While compensating the core meters its own blend. Its sum runs in partial sums, so it
    // may differ from a plain sum in the last bits only; lengths around the partial sums'
    // stride catch a lost or doubled tail.
    for (const int numChannels : { 1, 2 })
        for (const int length : { 1, 7, 8, 13, 100, 512 })
        {
            SCOPED_TRACE (testing::Message() << numChannels << " channels, piece of " << length);
            auto core = makeCore (512);
            core.setLatencyCompensation (true);
            auto signal = music (2048);
            float* channels[2] { signal.left.data(), signal.right.data() };
            core.process (channels, channels, numChannels, 2048 - length, false);
            float* last[2] { channels[0] + 2048 - length, channels[1] + 2048 - length };
            core.process (last, last, numChannels, length, false);

            double sum = 0.0;

            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < length; ++i)
                    sum += (double) last[c][i] * (double) last[c][i];

            const auto expected = (float) std::sqrt (sum / (numChannels * length));
            ASSERT_GT (expected, 0.0f);
            EXPECT_NEAR (core.getMeterOut(), expected, 1e-6f * expected);
        }
}

TEST (CoreProcessing, BypassFadeLastsTenMillisecondsAtAnyRateAlongASmoothstep)
{
    struct RateCase
    {
        double rate;
        int length;
    };

    for (const auto [sampleRate, length] :
         { RateCase { 44100.0, 441 }, RateCase { 48000.0, 480 }, RateCase { 96000.0, 960 } })
    {
        SCOPED_TRACE (sampleRate);
        BypassFade fade;
        fade.prepare (sampleRate);
        // Starts the fade from the unbypassed side, so that the blend below has the whole way to
        // go.
        fade.reset (false);

        // Processed silence under an input of ones: the output is the fade's own gain.
        std::vector<float> gain ((size_t) length + 100, 0.0f);
        const std::vector<float> ones (gain.size(), 1.0f);
        float* processed[1] { gain.data() };
        const float* unprocessed[1] { ones.data() };
        fade.blend (processed, unprocessed, 1, (int) gain.size(), true);

        for (const double t : { 0.1, 0.25, 0.5, 0.75, 0.9 })
        {
            // The position is rounded to a whole sample and the expected gain computed from that
            // sample: at length 441, t = 0.1 gives index 43 and at = 44/441.
            const int i = (int) std::lround (t * length) - 1;
            const double at = (i + 1.0) / length;
            EXPECT_NEAR (gain[(size_t) i], at * at * (3.0 - 2.0 * at), 1.0e-6) << "sample " << i;
        }

        // The fade may neither end early nor late: the last sample but one is still below 1, the
        // last is exactly 1, and the gain stays there.
        EXPECT_LT (gain[(size_t) length - 2], 1.0f);
        EXPECT_EQ (gain[(size_t) length - 1], 1.0f);
        EXPECT_EQ (gain.back(), 1.0f);
    }
}

TEST (CoreProcessing, EveryPrepareStartsFromScratch)
{
    const auto input = music (6000);
    auto fresh = makeCore (512);
    auto expected = input;
    runInPlace (fresh, expected, 512);

    // History of every kind: noise drawn, controls ramped, the bypass engaged.
    auto reused = makeCore (512, { 100.0f, 100.0f, 50.0f, 2.0f, 100.0f });
    auto history = input;
    runInPlace (reused, history, 300, false);
    runInPlace (reused, history, 700, true);
    // Same order as in makeCore, so the earlier runs are the only difference between the two
    // cores.
    reused.prepare (rate, 512);
    apply (reused, worn);

    auto actual = input;
    runInPlace (reused, actual, 512);
    EXPECT_TRUE (bitEqual (actual.left, expected.left));
    EXPECT_TRUE (bitEqual (actual.right, expected.right));
}

TEST (CoreProcessing, UnpreparedPassesTheInputAndProcessingAllocatesNothing)
{
    const auto input = music (1024);

    for (const bool bypassed : { false, true })
    {
        // No prepare on purpose: the core must hand the input through, bypassed or not, and leave
        // its output meter at zero.
        VelmorCore unprepared;
        auto signal = input;
        runInPlace (unprepared, signal, 1024, bypassed);
        EXPECT_TRUE (bitEqual (signal.left, input.left));
        EXPECT_EQ (unprepared.getMeterOut(), 0.0f);
    }

    auto core = makeCore (256);
    auto signal = input;
    // Created after the core and the signal, so that their own allocations are not counted.
    AllocationCounter allocations;
    // The calls cover blocks larger than the prepared 256, smaller ones, the switch to bypass and
    // a change to mono.
    runInPlace (core, signal, 1024, false);
    runInPlace (core, signal, 100, true);
    float* mono[1] { signal.left.data() };
    core.process (mono, mono, 1, 1024, false);
    EXPECT_EQ (allocations.count(), 0u);
}

TEST (CoreProcessing, LatencyCompensationDelaysTheDryPathByTheReportedLatency)
{
    struct RateCase
    {
        double rate;
        int latency;
    };

    for (const auto [sampleRate, latency] :
         { RateCase { 44100.0, 368 }, RateCase { 48000.0, 399 }, RateCase { 96000.0, 783 } })
    {
        SCOPED_TRACE (sampleRate);
        VelmorCore core;
        core.prepare (sampleRate, 512);
        EXPECT_EQ (core.getLatencySamples(), 0) << "off by default";
        core.setLatencyCompensation (true);
        ASSERT_EQ (core.getLatencySamples(), latency);
        apply (core, { 25.0f, 30.0f, 0.0f, 0.0f, 0.0f });

        // An impulse at Mix 0, then the same through the bypass (after its fade): the input,
        // delayed exactly, in blocks shorter and longer than the delay.
        for (const int block : { 64, 512, 1000 })
            for (const bool bypassed : { false, true })
            {
                SCOPED_TRACE (block);
                core.prepare (sampleRate, block);
                Stereo impulse { std::vector<float> (4096, 0.0f), std::vector<float> (4096, 0.0f) };
                impulse.left[1000] = impulse.right[1000] = 1.0f;
                runInPlace (core, impulse, block, bypassed);

                for (int i = 0; i < 4096; ++i)
                    ASSERT_EQ (impulse.left[(size_t) i], i == 1000 + latency ? 1.0f : 0.0f) << "sample " << i;
            }
    }
}

TEST (CoreProcessing, LatencyCompensationKeepsTheTapeAndItsBlend)
{
    // At Mix 100 the dry path is silent: compensating changes nothing. In between, the wet
    // part is the tape's and the dry part arrives with the tape.
    const auto input = music (4096);
    auto plain = makeCore (512, { 40.0f, 50.0f, 100.0f, 1.0f, 20.0f });
    auto compensated = makeCore (512, { 40.0f, 50.0f, 100.0f, 1.0f, 20.0f });
    compensated.setLatencyCompensation (true);
    auto a = input, b = input;
    runInPlace (plain, a, 512);
    runInPlace (compensated, b, 512);
    // Bit equality shows that the tape itself is not shifted; only the dry path may be delayed.
    EXPECT_TRUE (bitEqual (a.left, b.left));

    // At Mix 100 this core yields the tape alone. The blended core differs only in Mix and
    // compensation, so both draw the same tape signal.
    auto wet = makeCore (512, { 40.0f, 50.0f, 100.0f, 1.0f, 20.0f });
    auto blended = makeCore (512, { 40.0f, 50.0f, 60.0f, 1.0f, 20.0f });
    blended.setLatencyCompensation (true);
    auto tape = input, mixed = input;
    runInPlace (wet, tape, 512);
    runInPlace (blended, mixed, 512);
    const int latency = blended.getLatencySamples();

    // Starting at the latency keeps the dry index from going negative: the first sample compared
    // uses input frame 0. The tolerance allows for rounding, since the blend is computed
    // separately here.
    for (int i = latency; i < input.frames(); ++i)
        ASSERT_NEAR (mixed.left[(size_t) i], 0.6f * tape.left[(size_t) i] + 0.4f * input.left[(size_t) (i - latency)],
                     1.0e-6f)
            << i;
}

TEST (CoreProcessing, LatencyCompensationSwitchedOffAndOnAgainStartsWithSilence)
{
    // At Mix 0 the output is the delayed input alone. What the delay held when compensation
    // was switched off must not come out when it is switched on again.
    auto core = makeCore (512, { 25.0f, 30.0f, 0.0f, 0.0f, 0.0f });
    core.setLatencyCompensation (true);
    auto loud = music (4096);
    runInPlace (core, loud, 512);

    core.setLatencyCompensation (false);
    Stereo silence { std::vector<float> (1024, 0.0f), std::vector<float> (1024, 0.0f) };
    runInPlace (core, silence, 512); // the tape's own blend glides out of the tape here

    core.setLatencyCompensation (true);
    Stereo after { std::vector<float> (1024, 0.0f), std::vector<float> (1024, 0.0f) };
    runInPlace (core, after, 512);
    EXPECT_TRUE (bitEqual (after.left, std::vector<float> (1024, 0.0f)));
    EXPECT_TRUE (bitEqual (after.right, std::vector<float> (1024, 0.0f)));
}

TEST (CoreProcessing, LatencyCompensationKeepsInfiniteInputOutOfTheDryPath)
{
    // The engine takes a sample that is no number as silence; the delayed dry signal must do
    // the same, or the blend carries it out for good.
    auto core = makeCore (512, { 25.0f, 30.0f, 50.0f, 0.0f, 0.0f });
    core.setLatencyCompensation (true);
    auto signal = music (4096);
    signal.left[100] = std::numeric_limits<float>::infinity();
    signal.right[200] = -std::numeric_limits<float>::infinity();
    signal.left[300] = std::numeric_limits<float>::quiet_NaN();
    runInPlace (core, signal, 512);

    for (int i = 0; i < signal.frames(); ++i)
        ASSERT_TRUE (std::isfinite (signal.left[(size_t) i]) && std::isfinite (signal.right[(size_t) i])) << i;
}

TEST (CoreProcessing, LatencyCompensationRampsAMixChangeAcrossTheNextBlock)
{
    // Mix moving from 100 to 20 between two blocks glides over the second block, sample by
    // sample, as the engine's own blend does, instead of jumping.
    const Settings full { 40.0f, 50.0f, 100.0f, 1.0f, 20.0f };
    const auto input = music (1024);
    auto wet = makeCore (512, full);
    auto moving = makeCore (512, full);
    wet.setLatencyCompensation (true);
    moving.setLatencyCompensation (true);

    auto tape = input, mixed = input;
    runInPlace (wet, tape, 512);

    float* first[2] { mixed.left.data(), mixed.right.data() };
    moving.process (first, first, 2, 512, false);
    moving.setParameter (parameterIndex (VelmorParameterIds::mix), 20.0f);
    float* second[2] { mixed.left.data() + 512, mixed.right.data() + 512 };
    moving.process (second, second, 2, 512, false);

    const int latency = moving.getLatencySamples();

    for (int i = 0; i < 512; ++i)
    {
        const float mix = 1.0f + (0.2f - 1.0f) * (float) (i + 1) / 512.0f;
        const auto at = (size_t) 512 + (size_t) i;
        ASSERT_NEAR (mixed.left[at], mix * tape.left[at] + (1.0f - mix) * input.left[at - (size_t) latency], 1.0e-5f)
            << i;
    }
}
