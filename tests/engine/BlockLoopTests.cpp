/*
 * Checks that a tape engine's output depends on the samples and controls it gets and not on how a
 * run is cut into blocks. Two plain tests compare the per-rate constants and the wear-dependent
 * coefficients with tables. The parameterised ones build an engine, push noise, a sine or an
 * impulse through it in place, and compare samples bit for bit or read the state left behind.
 * Delay lines, ramps and the random generator carry over between blocks, so comparisons of whole
 * runs start from freshly made engines.
 */
#include "tests/engine/EveryEngine.h"
#include "engine/TapeCoefficients.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

using namespace EngineFixture;

namespace
{
    // The empty subclass gives these parameterised tests a suite name of their own, apart from
    // other suites built on EveryEngine.
    class BlockLoop : public EveryEngine
    {
    };
}

TEST (BlockConstants, MatchTheReferenceValuesAt48And44k1)
{
    struct Case
    {
        float fs;
        float wow, flutter, k140, k110, k80, k6, kHys, k2000;
        int driftInterval;
        float baseDelay;
    };
    // The k values are one-pole coefficients, 1 - exp(-2 pi f / fs): k2000 at 48 kHz is 1 -
    // exp(-0.2618) = 0.2303. Increments scale inversely with the rate, so 0.00010472 * 48000 and
    // 0.00011398 * 44100 both give 5.0265. The drift interval is 50 ms, or 2400 and 2205 samples.
    const Case cases[] {
        { 48000.0f, 0.00010472f, 0.0013090f, 0.018159f, 0.0142958f, 0.0104173f, 0.00078510f, 0.047902f, 0.23033f, 2400,
          384.00003f },
        { 44100.0f, 0.00011398f, 0.0014248f, 0.019749f, 0.0155502f, 0.0113333f, 0.00085450f, 0.052026f, 0.24795f, 2205,
          352.8f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fs);
        const auto b = TapeBlockConstants::make (c.fs, 1);
        EXPECT_NEAR (b.wowIncrement, c.wow, 1e-8f);
        EXPECT_NEAR (b.flutterIncrement, c.flutter, 1e-7f);
        EXPECT_NEAR (b.k140, c.k140, 1e-6f);
        EXPECT_NEAR (b.k110, c.k110, 1e-7f);
        EXPECT_NEAR (b.k80, c.k80, 1e-7f);
        EXPECT_NEAR (b.k6, c.k6, 2e-8f); // 1 - exp of a tiny value loses digits in float
        EXPECT_NEAR (b.kHys, c.kHys, 1e-6f);
        EXPECT_NEAR (b.k2000, c.k2000, 1e-5f);
        EXPECT_EQ (b.driftInterval, c.driftInterval);
        EXPECT_FLOAT_EQ (b.baseDelay, c.baseDelay);
    }
}

TEST (SampleCoefficients, FollowWearDriveAndTapeType)
{
    struct Case
    {
        float wear, drive;
        int tape;
        float curve, bias, makeUp, hysteresisAmount, bumpAmount, cutoffHz, hissGain;
    };
    // The rows separate the influences. The first and last differ in Drive alone, which cuts the
    // make-up gain to about a quarter and leaves the rest as it was. Hiss grows with the square of
    // Wear: 0.0008 * 0.3 * 0.3 = 0.000072. The tape type scales the curve: at Wear 1, 3.5 becomes
    // 2.975 on tape 2 and 4.025 on tape 0.
    const Case cases[] {
        { 0.3f, 0.0f, 1, 1.75f, 0.026f, 0.595f, 0.006f, 0.261f, 8433.0f, 0.000072f },
        { 0.0f, 0.0f, 1, 1.0f, 0.0f, 1.04f, 0.0f, 0.18f, 15000.0f, 0.0f },
        { 0.0f, 0.0f, 0, 1.15f, 0.0f, 0.904f, 0.0f, 0.18f, 12750.0f, 0.0f },
        { 1.0f, 0.0f, 2, 2.975f, 0.147f, 0.357f, 0.016f, 0.45f, 2750.0f, 0.0008f },
        { 1.0f, 0.0f, 0, 4.025f, 0.199f, 0.269f, 0.024f, 0.45f, 1870.0f, 0.0008f },
        { 0.3f, 1.0f, 1, 1.75f, 0.026f, 0.1495f, 0.006f, 0.261f, 8433.0f, 0.000072f },
    };
    const float fs = 96000.0f; // high enough that no cutoff is capped

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "wear " << c.wear << " drive " << c.drive << " tape " << c.tape);
        const auto block = TapeBlockConstants::make (fs, c.tape);
        const auto k = TapeSampleCoefficients::make (c.wear, c.drive, c.tape, fs, block);
        EXPECT_NEAR (k.curve, c.curve, 1e-5f);
        EXPECT_NEAR (k.bias, c.bias, 1e-3f);
        EXPECT_NEAR (k.makeUp, c.makeUp, 2e-3f);
        EXPECT_NEAR (k.hysteresisAmount, c.hysteresisAmount, 1e-6f);
        EXPECT_NEAR (k.bumpAmount, c.bumpAmount, 1e-6f);
        EXPECT_NEAR (k.hissGain, c.hissGain, 1e-8f);

        // Solves k = 1 - exp(-2 pi fc / fs) for fc, so the table can hold hertz. The tolerance is
        // relative, 0.1 %, which allows about 8 Hz at 8433 Hz and 2 Hz at 1870 Hz.
        const float cutoff = -std::log (1.0f - k.kTone) * fs / 6.2831855f;
        EXPECT_NEAR (cutoff, c.cutoffHz, c.cutoffHz * 1e-3f);
    }

    // The cutoff never exceeds 0.45 fs: Chrome at Wear 0 would be 15000 Hz.
    const auto block = TapeBlockConstants::make (32000.0f, 1);
    // At 32 kHz the limit is 0.45 * 32000 = 14400 Hz, below the 15000 Hz this setting reaches at
    // higher rates, so the cap decides the result.
    const auto k = TapeSampleCoefficients::make (0.0f, 0.0f, 1, 32000.0f, block);
    EXPECT_NEAR (-std::log (1.0f - k.kTone) * 32000.0f / 6.2831855f, 14400.0f, 5.0f);
}

TEST_P (BlockLoop, ControlRampsFirstBlockAfterResetStartsAtItsTargetsAndTheNextOneRamps)
{
    // At Mix 0 the output is the input bit for bit, so any ramp away from 0 shows.
    auto engine = makeEngine (48000.0, { 0.5f, 0.5f, 1.0f, 0.0f, 0 });
    auto warmUp = noise (512, 0.5f, 9);
    // Leaves the ramps resting at Mix 1, so a start value that survived the reset would show up as
    // wet signal in the next block.
    processInBlocks (engine, warmUp, 512);

    engine.reset();
    // Mix changes after reset(), so the ramp's start has to be taken when the block runs. A start
    // value latched inside reset() would still be 1.
    engine.mix = 0.0f;
    const auto input = noise (256, 0.5f, 10);
    auto output = input;
    processInBlocks (engine, output, 256);
    EXPECT_TRUE (bitEqual (input, output));
    EXPECT_EQ (stateOf (engine).lastMix, 0.0f);

    // The next block glides from Mix 0 to Mix 1: its first sample is almost dry, its last wet.
    engine.mix = 1.0f;
    // Processing is in place, so the buffer needs the dry input again before the second block.
    output = input;
    processInBlocks (engine, output, 256);
    EXPECT_NEAR (output[0], input[0], 0.01f);
    EXPECT_GT (std::abs (output[255] - input[255]), 0.01f);
}

TEST_P (BlockLoop, ControlRampsOneSampleBlockJumpsStraightToItsTarget)
{
    auto engine = makeEngine (48000.0, { 0.5f, 0.5f, 1.0f, 0.0f, 0 });
    auto warmUp = noise (64, 0.5f, 11);
    processInBlocks (engine, warmUp, 64);

    // The warm-up ended at Mix 1. A ramp of one sample has no room to glide and must land on its
    // end value, so 0.3 comes back exactly.
    engine.mix = 0.0f;
    std::vector<float> one { 0.3f };
    processInBlocks (engine, one, 1);
    EXPECT_EQ (one[0], 0.3f);
}

// The same input gives the same bits on every run and whatever the block size, at fixed
// controls; stereo and mono alike.
TEST_P (BlockLoop, AnySplitIntoBlocksGivesTheSameOutputWithConstantControls)
{
    const TapeControls controls { 0.7f, 0.6f, 0.8f, 0.4f, 2 };
    const int total = 9000;
    // At 44.1 kHz a drift target falls due every 2205 samples, so 9000 samples hold five of them,
    // at 0, 2205, 4410, 6615 and 8820. The splits therefore have to agree across those moments
    // too.
    const Stereo input { noise (total, 0.6f, 21), noise (total, 0.6f, 22) };

    auto whole = input;
    auto one = makeEngine (44100.0, controls);
    processInBlocks (one, whole, total);

    // Mono needs its own reference run: it draws three random numbers per sample where stereo
    // draws four, so its left channel need not match the stereo one.
    auto wholeMono = input.left;
    auto oneMono = makeEngine (44100.0, controls);
    processInBlocks (oneMono, wholeMono, total);

    // The first size repeats the whole run and so tests repeatability alone. Several others leave
    // a short last block: 9000 is 1285 blocks of 7 plus 5 samples, or two of 4096 plus 808.
    for (int blockSize : { total, 1, 3, 7, 64, 100, 512, 4096 })
    {
        SCOPED_TRACE (blockSize);
        auto split = input;
        auto engine = makeEngine (44100.0, controls);
        processInBlocks (engine, split, blockSize);
        EXPECT_TRUE (bitEqual (whole.left, split.left));
        EXPECT_TRUE (bitEqual (whole.right, split.right));

        auto splitMono = input.left;
        auto mono = makeEngine (44100.0, controls);
        processInBlocks (mono, splitMono, blockSize);
        EXPECT_TRUE (bitEqual (wholeMono, splitMono));
    }
}

// A block run in pieces after beginPieces ramps on from piece to piece: every control glides
// and the tape type changes between blocks, and the pieces give the bits of the whole blocks.
TEST_P (BlockLoop, ABlockRunInPiecesGivesTheBitsOfTheWholeBlockWhileTheControlsMove)
{
    const int block = 1000, blocks = 6;
    const Stereo input { noise (block * blocks, 0.6f, 31), noise (block * blocks, 0.6f, 32) };
    auto whole = input, pieces = input;
    auto one = makeEngine (48000.0), other = makeEngine (48000.0);
    // This test calls process() directly, without processInBlocks, so it has to set the denormal
    // mode itself. Both engines run under the same one.
    ScopedNoDenormals noDenormals;

    for (int b = 0; b < blocks; ++b)
    {
        const float phase = (float) b / (float) blocks;
        // At b = 3, for example, phase is 0.5, which gives Wobble 0.5, Wear 0.5, Mix 0.75, Drive 1
        // and tape 0.
        const TapeControls controls { phase, 1.0f - phase, 0.5f + 0.5f * phase, (float) (b % 2), b % 3 };
        // Both engines get the new controls before either runs the block, so both ramp towards the
        // same targets.
        one.controls() = other.controls() = controls;
        const int first = b * block;
        one.process (whole.left.data() + first, whole.right.data() + first, block);

        // The first block after the preparation starts at its targets; the first piece is a
        // single frame, and the pieces end exactly at the block's end.
        other.beginPieces (block);

        // The piece lengths are 1, 5, 17, 53, 161 and 485, together 722, and the last is cut from
        // 1457 to the remaining 278.
        for (int done = 0, n = 1; done < block; n = n * 3 + 2)
        {
            const int length = std::min (n, block - done);
            other.process (pieces.left.data() + first + done, pieces.right.data() + first + done, length);
            done += length;
        }
    }

    EXPECT_TRUE (bitEqual (whole.left, pieces.left));
    EXPECT_TRUE (bitEqual (whole.right, pieces.right));
}

TEST_P (BlockLoop, DrawsTwoPlusOnePerChannelEachSampleAndADriftTargetEvery50ms)
{
    struct Case
    {
        bool stereo;
        int samples;
        int expectedDraws;
    };
    // Each expected count is drift targets plus draws per sample. The first target is drawn at
    // sample 0 and the next at sample 2400, so 2400 samples need one and 2401 need two; 4801 mono
    // samples reach a third at 4800.
    const Case cases[] {
        { true, 1, 1 + 4 },           { false, 1, 1 + 3 },           { true, 2400, 1 + 4 * 2400 },
        { true, 2401, 2 + 4 * 2401 }, { false, 4801, 3 + 3 * 4801 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << (c.stereo ? "stereo " : "mono ") << c.samples);
        auto engine = makeEngine (48000.0);
        Stereo signal { noise (c.samples, 0.1f, 5), noise (c.samples, 0.1f, 6) };
        // Copied after the engine is made, so draws made during preparation don't count. stateOf
        // returns a reference to live state, which the run changes.
        const auto before = stateOf (engine).rngState;

        if (c.stereo)
            processInBlocks (engine, signal, 512);
        else
            processInBlocks (engine, signal.left, 512);

        EXPECT_EQ (drawsBetween (before, stateOf (engine).rngState), c.expectedDraws);
    }
}

TEST_P (BlockLoop, EmptyOrLeftlessBlocksOnlyZeroTheLevels)
{
    auto engine = makeEngine (48000.0);
    auto signal = noise (512, 0.5f, 7);
    processInBlocks (engine, signal, 512);
    // Without a level above zero here, the zero checks below would prove nothing.
    ASSERT_GT (engine.inputRms, 0.0f);

    const auto rng = stateOf (engine).rngState;
    const auto phase = stateOf (engine).wowPhase;
    float sample = 0.5f;

    engine.process (&sample, nullptr, 0);
    EXPECT_EQ (engine.inputRms, 0.0f);
    EXPECT_EQ (engine.outputRms, 0.0f);

    // A missing left channel stops the block even though it has a length and a right channel: the
    // sample, the random generator and the wow phase must all stay put.
    engine.process (nullptr, &sample, 1);
    EXPECT_EQ (sample, 0.5f);
    EXPECT_EQ (stateOf (engine).rngState, rng);
    EXPECT_EQ (stateOf (engine).wowPhase, phase);
}

TEST_P (BlockLoop, WowFlutterDelayWithoutWobbleAnImpulseArrivesAfterTheBaseDelayPlusTheOversampler)
{
    struct Case
    {
        double rate;
        int expectedPeak;
    };
    // 8 ms of tape (384 and 352.8 samples) plus the oversampling filters' 15 samples.
    for (const auto c : { Case { 48000.0, 384 + 15 }, Case { 44100.0, 353 + 15 } })
    {
        SCOPED_TRACE (c.rate);
        auto engine = makeEngine (c.rate, { 0.0f, 0.0f, 1.0f, 0.0f, 1 });
        std::vector<float> signal (1000, 0.0f);
        signal[0] = 1.0f;
        processInBlocks (engine, signal, 256);

        // Compares magnitudes, so a peak of either sign is found. The 352.8-sample delay falls
        // between samples and peaks at the nearest one, 353, hence 368 in all.
        const auto peak = std::max_element (signal.begin(), signal.end(),
                                            [] (float a, float b) { return std::abs (a) < std::abs (b); });
        EXPECT_EQ (peak - signal.begin(), c.expectedPeak);
    }
}

TEST_P (BlockLoop, StereoChannelsDifferWithWobbleOrWearAndMatchWithNeither)
{
    struct Case
    {
        float wobble, wear;
        bool identical;
    };

    // Wobble and Wear are each raised alone, so either one must be enough to separate the
    // channels.
    for (const auto c : { Case { 0.0f, 0.0f, true }, Case { 0.3f, 0.0f, false }, Case { 0.0f, 0.3f, false } })
    {
        SCOPED_TRACE (::testing::Message() << "wobble " << c.wobble << " wear " << c.wear);
        auto engine = makeEngine (48000.0, { c.wobble, c.wear, 1.0f, 0.0f, 0 });
        const auto input = sine (48000.0, 500.0, 0.4f, 4096);
        // Both channels get the same sine, so any difference in the output comes from the engine.
        Stereo signal { input, input };
        processInBlocks (engine, signal, 512);
        EXPECT_EQ (bitEqual (signal.left, signal.right), c.identical);
    }
}

TEST_P (BlockLoop, MonoLeavesTheRightChannelUntouched)
{
    auto engine = makeEngine (48000.0);
    auto signal = noise (4096, 0.5f, 8);
    processInBlocks (engine, signal, 512);

    engine.withChosen (
        [] (auto& chosen)
        {
            const auto& right = chosen.channels[1];
            EXPECT_EQ (right.writeIndex, 0);
            EXPECT_EQ (right.toneState, 0.0f);
            EXPECT_EQ (right.hissState, 0.0f);
            EXPECT_EQ (right.hysteresisState, 0.0f);
            EXPECT_TRUE (
                std::all_of (right.delayLine.begin(), right.delayLine.end(), [] (float s) { return s == 0.0f; }));
            // Shows that the run did advance the left channel, so the zeros on the right mean
            // something.
            EXPECT_GT (chosen.channels[0].writeIndex, 0);

            // The two engine types have different channel members. In a generic lambda the branch
            // not taken isn't instantiated, so each member need exist only in its own type. The
            // decay strips the reference from decltype (chosen).
            if constexpr (std::is_same_v<std::decay_t<decltype (chosen)>, ReferenceTapeEngine>)
                EXPECT_EQ (right.oversampler.upIndex, 0);
            else
                EXPECT_TRUE (std::all_of (std::begin (right.compressed), std::end (right.compressed),
                                          [] (float s) { return s == 0.0f; }));
        });
}

VELMOR_EVERY_ENGINE (BlockLoop);
