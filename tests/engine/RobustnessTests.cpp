/*
 * Feeds the engines bad samples, extreme settings, many rates and calls out of order, and checks
 * that the output stays finite and bounded and that processing allocates nothing. Each test runs
 * once per parameter, which picks an engine kind and a target for the fast engine.
 */
#include "tests/engine/EveryEngine.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace EngineFixture;

namespace
{
    bool allFinite (const std::vector<float>& v)
    {
        return std::all_of (v.begin(), v.end(), [] (float s) { return std::isfinite (s); });
    }

    class Robustness : public EveryEngine
    {
    };
}

TEST_P (Robustness, NonFiniteInputDoesNotPoisonTheEngine)
{
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (bad);
        auto engine = makeEngine (48000.0, { 1.0f, 1.0f, 0.5f, 1.0f, 0 });
        Stereo signal { sine (48000.0, 440.0, 0.5f, 48000), sine (48000.0, 660.0, 0.5f, 48000) };
        // The channels go bad one sample apart, so each meets a bad value while the other's is
        // finite. Both positions lie in the second block of 512, which leaves over 90 blocks to
        // show whether the fault lingers in the engine's state.
        signal.left[1000] = bad;
        signal.right[1001] = bad;
        processInBlocks (engine, signal, 512);

        EXPECT_TRUE (allFinite (signal.left));
        EXPECT_TRUE (allFinite (signal.right));
        EXPECT_TRUE (std::isfinite (engine.inputRms));
        // An engine stuck at silence would also be finite, so the tail must still carry signal.
        EXPECT_GT (rms (signal.left, 40000, 48000), 0.05);
    }
}

TEST_P (Robustness, FiniteOutputAtEveryRateFrom8To192kHz)
{
    for (double rate : { 8000.0, 11025.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        auto engine = makeEngine (rate, { 1.0f, 1.0f, 1.0f, 1.0f, 2 });
        const int n = (int) rate;
        Stereo signal { noise (n, 1.0f, 51), sine (rate, 1000.0, 1.0f, n) };
        processInBlocks (engine, signal, 512);
        EXPECT_TRUE (allFinite (signal.left));
        EXPECT_TRUE (allFinite (signal.right));
        EXPECT_LT (*std::max_element (signal.left.begin(), signal.left.end()), 2.0f);
    }
}

TEST_P (Robustness, ProcessAllocatesNothing)
{
    auto engine = makeEngine (48000.0);
    Stereo signal { noise (4096, 0.5f, 61), noise (4096, 0.5f, 62) };

    {
        // Counting starts only after the engine and the signal exist, since building their vectors
        // allocates.
        AllocationCounter allocations;
        engine.process (signal.left.data(), signal.right.data(), 4096);
        engine.reset();
        engine.process (signal.left.data(), nullptr, 4096);
        engine.process (signal.left.data(), signal.right.data(), 0);
        EXPECT_EQ (allocations.count(), 0u);
    }

    // The last call had no samples: the level must read 0, neither the previous call's value nor
    // the result of dividing by zero.
    EXPECT_EQ (engine.inputRms, 0.0f);
}

TEST_P (Robustness, CallersThatBreakThePreconditionsGetNoCrash)
{
    // Processing before prepare leaves the samples alone and reports no level.
    TapeEngine unprepared;
    // Set up by hand, because makeEngine takes a rate and returns an engine ready to process.
    unprepared.useKind (GetParam().kind);
    unprepared.fast.useTarget (GetParam().target);
    std::vector<float> samples (64, 0.5f);
    unprepared.process (samples.data(), nullptr, 64);
    EXPECT_TRUE (std::all_of (samples.begin(), samples.end(), [] (float s) { return s == 0.5f; }));
    EXPECT_EQ (unprepared.outputRms, 0.0f);

    // A tape type outside the tables sounds like the nearest one.
    auto outOfRange = makeEngine (48000.0, { 0.5f, 0.5f, 1.0f, 0.5f, 7 });
    auto metal = makeEngine (48000.0, { 0.5f, 0.5f, 1.0f, 0.5f, 2 });
    auto a = noise (2048, 0.5f, 71);
    auto b = a;
    processInBlocks (outOfRange, a, 512);
    processInBlocks (metal, b, 512);
    // Bit equality can hold because both engines are new and draw the same random sequence.
    EXPECT_TRUE (bitEqual (a, b));
}

VELMOR_EVERY_ENGINE (Robustness);
