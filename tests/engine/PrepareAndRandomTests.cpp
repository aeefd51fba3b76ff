/*
 * Checks what the tape engines set up before audio runs: delay-line length and oversampler taps
 * for each sample rate, the random sequence, and what reset and a repeated prepare clear. The rate
 * cases compare both engines with a separately designed oversampler, whose own taps are tested
 * further down. The lifecycle tests run audio through an engine first and then read its fields
 * directly. The bit-for-bit comparisons rest on the generator starting from a fixed seed at
 * construction.
 */
#include "tests/engine/EngineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

using namespace EngineFixture;

namespace
{
    // One requested rate with the values prepare must derive from it. The rows follow 0.12 s of
    // delay and a cutoff of 0.45 times the rate, capped at 20 kHz: 44100 Hz gives 5292 samples and
    // 19845 Hz, while 48000 Hz would give 21600 Hz and so gets 20000.
    struct PrepareCase
    {
        const char* name;
        double requestedRate;
        float sampleRate;
        int delayLength;
        double cutoffHz;
    };

    // GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
    // PrepareCase.
    void PrintTo (const PrepareCase& c, std::ostream* os)
    {
        *os << c.requestedRate << " Hz";
    }

    class PrepareTest : public ::testing::TestWithParam<PrepareCase>
    {
    };
}

TEST_P (PrepareTest, SizesDelayLinesAndDesignsTheOversamplerForTheRate)
{
    const auto c = GetParam();
    ReferenceTapeEngine engine;
    engine.prepare (c.requestedRate, 512);

    EXPECT_EQ (engine.sampleRate, c.sampleRate);
    EXPECT_EQ (engine.delayLength, c.delayLength);

    TapeOversampler expected;
    // Designed from the corrected rate, not the requested one: a request for 1000 Hz means 4 *
    // 8000 = 32000 Hz here. The taps are compared exactly, so prepare has to arrive at the same
    // two arguments.
    expected.design (4.0 * c.sampleRate, c.cutoffHz);

    for (const auto& ch : engine.channels)
    {
        EXPECT_EQ (ch.delayLine.size(), (size_t) c.delayLength);
        for (int i = 0; i < TapeOversampler::numTaps; ++i)
            ASSERT_EQ (ch.oversampler.prototype[i], expected.prototype[i]) << "tap " << i;
    }

    // The fast engine prepares by the same rules, its taps laid out by age and phase.
    FastTapeEngine fast;
    fast.prepare (c.requestedRate, 512);
    EXPECT_EQ (fast.sampleRate, c.sampleRate);
    EXPECT_EQ (fast.delayLength, c.delayLength);

    for (const auto& ch : fast.channels)
        EXPECT_EQ (ch.delayLine.size(), (size_t) c.delayLength);

    for (int r = 0; r < TapeOversampler::tapsPerPhase; ++r)
        for (int p = 0; p < TapeOversampler::factor; ++p)
        {
            ASSERT_EQ (fast.interpolationTaps[r][p], expected.phaseTaps[p][r]) << "tap " << r << " phase " << p;
            // Phase runs backwards here: age 0 holds prototype taps 3, 2, 1, 0 for phases 0 to 3.
            ASSERT_EQ (fast.decimationTaps[r][p], expected.prototype[4 * r + 3 - p]) << "age " << r << " phase " << p;
        }
}

// The lambda's string becomes part of the test name, which may hold only letters, digits and
// underscores, hence At44k1. The NaN row matters because NaN compares false with every number, so
// a lower limit written as a plain less-than test would let it through.
INSTANTIATE_TEST_SUITE_P (Rates, PrepareTest,
                          ::testing::Values (PrepareCase { "Below8kRaisedTo8k", 1000.0, 8000.0f, 960, 3600.0 },
                                             PrepareCase { "NaNTakenAs8k", std::numeric_limits<double>::quiet_NaN(),
                                                           8000.0f, 960, 3600.0 },
                                             PrepareCase { "At8k", 8000.0, 8000.0f, 960, 3600.0 },
                                             PrepareCase { "At44k1", 44100.0, 44100.0f, 5292, 19845.0 },
                                             PrepareCase { "At48k", 48000.0, 48000.0f, 5760, 20000.0 },
                                             PrepareCase { "At96k", 96000.0, 96000.0f, 11520, 20000.0 },
                                             PrepareCase { "At192k", 192000.0, 192000.0f, 23040, 20000.0 }),
                          [] (const ::testing::TestParamInfo<PrepareCase>& c) { return std::string (c.param.name); });

TEST (OversamplerDesign, TapsAreNormalisedSymmetricAndSplitIntoUnityGainPhases)
{
    TapeOversampler os;
    os.design (176400.0, 19845.0);

    double sum = 0.0;
    for (int i = 0; i < 64; ++i)
    {
        sum += os.prototype[i];
        EXPECT_EQ (os.prototype[i], os.prototype[63 - i]) << "tap " << i;
    }
    EXPECT_NEAR (sum, 1.0, 1e-6);

    for (int p = 0; p < 4; ++p)
    {
        double phaseSum = 0.0;
        for (int k = 0; k < 16; ++k)
        {
            // Each phase takes every fourth tap and so about a quarter of the total of 1; the
            // factor 4 brings its sum back to about 1. The phases differ slightly, hence the
            // looser tolerance below.
            EXPECT_EQ (os.phaseTaps[p][k], 4.0f * os.prototype[4 * k + p]);
            phaseSum += os.phaseTaps[p][k];
        }
        EXPECT_NEAR (phaseSum, 1.0, 0.02) << "phase " << p;
    }
}

TEST (OversamplerDesign, RoundTripDelaysByFifteenBaseRateSamples)
{
    // Two 31.5-tap group delays at 4x; only every fourth sub-sample is kept.
    TapeOversampler os;
    os.design (192000.0, 20000.0);

    float peak = 0.0f;
    int peakIndex = -1;

    for (int n = 0; n < 40; ++n)
    {
        float sub[4];
        // A unit impulse at n = 0, then silence, so y traces the round trip's impulse response.
        // The two delays add up to 63 sub-samples, 15 groups of four and 3 over, so the peak falls
        // in group 15.
        os.interpolate (n == 0 ? 1.0f : 0.0f, sub);
        const float y = os.decimate (sub);

        if (std::abs (y) > peak)
        {
            peak = std::abs (y);
            peakIndex = n;
        }
    }

    EXPECT_EQ (peakIndex, 15);
}

TEST (Random, FollowsTheXorshiftSequenceFromTheConstructionSeed)
{
    ReferenceTapeEngine engine;
    const std::uint32_t states[] { 0x69D66041u, 0x1E1C476Eu, 0x48C84ED6u, 0x634765BFu };
    const float values[] { 0.8268548f, 0.2352380f, 0.5686129f, 0.7756163f };

    for (int i = 0; i < 4; ++i)
    {
        // The draw comes first because the state compared next is the one after it. In these four
        // steps the value is that state divided by 2^31: 0x69D66041 is 1775657025, which gives
        // about 0.82685.
        EXPECT_NEAR (engine.nextRandom(), values[i], 1e-7f);
        EXPECT_EQ (engine.rngState, states[i]);
    }
}

TEST (Lifecycle, ResetClearsHistoryButKeepsSizesFiltersAndTheRandomState)
{
    auto engine = makeReferenceEngine (48000.0);
    Stereo signal { noise (3000, 0.5f, 1), noise (3000, 0.5f, 2) };
    processInBlocks (engine, signal, 512);

    const auto rng = engine.rngState;
    const auto taps = engine.channels[0].oversampler.prototype[10];
    engine.reset();

    EXPECT_EQ (engine.rngState, rng);
    EXPECT_EQ (engine.delayLength, 5760);
    EXPECT_EQ (engine.channels[0].oversampler.prototype[10], taps);
    // The reset value is not zero here, so blanking every field to 0 would fail.
    EXPECT_EQ (engine.lastWobble, -1.0f);
    EXPECT_EQ (engine.driftCountdown, 0);
    EXPECT_EQ (engine.inputRms, 0.0f);

    for (const auto& ch : engine.channels)
    {
        EXPECT_TRUE (std::all_of (ch.delayLine.begin(), ch.delayLine.end(), [] (float s) { return s == 0.0f; }));
        EXPECT_EQ (ch.writeIndex, 0);
        EXPECT_EQ (ch.hysteresisState, 0.0f);
        EXPECT_EQ (ch.toneState, 0.0f);
        EXPECT_EQ (ch.oversampler.upIndex, 0);
        EXPECT_EQ (ch.oversampler.downHistory[5], 0.0f);
    }
}

TEST (Lifecycle, SecondPrepareAtTheSameRateClearsAllHistory)
{
    auto engine = makeReferenceEngine (44100.0);
    Stereo signal { noise (1000, 0.5f, 3), noise (1000, 0.5f, 4) };
    processInBlocks (engine, signal, 256);

    // At an unchanged rate the delay lines keep their length, and resizing a vector to the size it
    // already has leaves its contents alone, so prepare must clear them explicitly.
    engine.prepare (44100.0, 256);

    for (const auto& ch : engine.channels)
    {
        EXPECT_TRUE (std::all_of (ch.delayLine.begin(), ch.delayLine.end(), [] (float s) { return s == 0.0f; }));
        EXPECT_EQ (ch.bumpState, 0.0f);
        EXPECT_EQ (ch.dcOutput, 0.0f);
    }
}

TEST (Lifecycle, SameSetupGivesSameOutputButAResetEngineDoesNotRepeatItsNoise)
{
    const TapeControls controls { 0.6f, 0.8f, 1.0f, 0.3f, 1 };
    auto a = makeReferenceEngine (48000.0, controls);
    auto b = makeReferenceEngine (48000.0, controls);

    Stereo first { sine (48000.0, 440.0, 0.3f, 4800), sine (48000.0, 440.0, 0.3f, 4800) };
    Stereo second = first;
    processInBlocks (a, first, 480);
    processInBlocks (b, second, 480);
    EXPECT_TRUE (bitEqual (first.left, second.left));
    EXPECT_TRUE (bitEqual (first.right, second.right));

    // b is reset: same signal, but its generator continues, so hiss and modulation differ.
    b.reset();
    // c starts from the construction seed, while b's generator has already moved on through the
    // first 4800 samples.
    auto c = makeReferenceEngine (48000.0, controls);
    Stereo fresh { sine (48000.0, 440.0, 0.3f, 4800), sine (48000.0, 440.0, 0.3f, 4800) };
    Stereo again = fresh;
    processInBlocks (c, fresh, 480);
    processInBlocks (b, again, 480);
    EXPECT_FALSE (bitEqual (fresh.left, again.left));
}
