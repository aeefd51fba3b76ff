#include "tests/engine/EveryEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace EngineFixture;

namespace
{
    class ChainResponse : public EveryEngine
    {
    };
}

TEST_P (ChainResponse, QuietSineGainFollowsWearAndDrive)
{
    // 1 kHz, peak 0.01, 48 kHz, Chrome, Mix 100 %, Wobble 0: the gains the level
    // compensation is designed for.
    struct Case
    {
        float wear, drive, gain;
    };
    const Case cases[] {
        { 0.3f, 0.0f, 0.89f }, { 0.3f, 0.5f, 0.95f }, { 0.3f, 1.0f, 0.99f },
        { 0.0f, 0.0f, 1.04f }, { 0.0f, 0.5f, 1.04f }, { 0.0f, 1.0f, 1.04f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "wear " << c.wear << " drive " << c.drive);
        auto engine = makeEngine (48000.0, { 0.0f, c.wear, 1.0f, c.drive, 1 });
        auto signal = sine (48000.0, 1000.0, 0.01f, 48000);
        const double inRms = rms (signal, 24000, 48000);
        processInBlocks (engine, signal, 512);
        EXPECT_NEAR (rms (signal, 24000, 48000) / inRms, c.gain, 0.015);
    }
}

TEST_P (ChainResponse, MixZeroPassesTheInputBitForBitWhileTheEngineRuns)
{
    auto engine = makeEngine (44100.0, { 1.0f, 1.0f, 0.0f, 1.0f, 2 });
    const Stereo input { noise (5000, 0.9f, 31), sine (44100.0, 3000.0, 0.9f, 5000) };
    auto output = input;
    const auto rng = stateOf (engine).rngState;
    processInBlocks (engine, output, 333);

    EXPECT_TRUE (bitEqual (input.left, output.left));
    EXPECT_TRUE (bitEqual (input.right, output.right));
    EXPECT_GT (engine.inputRms, 0.0f);
    EXPECT_NE (stateOf (engine).rngState, rng);
    EXPECT_NE (engine.withChosen ([] (auto& chosen) { return chosen.channels[0].hysteresisState; }), 0.0f);
}

TEST_P (ChainResponse, SilenceAtWearZeroSettlesToExactZeros)
{
    auto engine = makeEngine (48000.0, { 0.5f, 0.0f, 1.0f, 0.5f, 0 });
    Stereo signal { sine (48000.0, 200.0, 0.8f, 4800), sine (48000.0, 300.0, 0.8f, 4800) };
    signal.left.resize (std::size_t { 48000 } * 4, 0.0f);
    signal.right.resize (std::size_t { 48000 } * 4, 0.0f);
    processInBlocks (engine, signal, 512);

    const auto isZero = [] (float s) { return s == 0.0f; };
    EXPECT_TRUE (std::all_of (signal.left.end() - 4800, signal.left.end(), isZero));
    EXPECT_TRUE (std::all_of (signal.right.end() - 4800, signal.right.end(), isZero));
    EXPECT_EQ (engine.outputRms, 0.0f);
}

TEST_P (ChainResponse, SilenceWithWearCarriesOnlyHissThatGrowsWithWear)
{
    double previous = 0.0;

    for (float wear : { 0.25f, 0.5f, 1.0f })
    {
        SCOPED_TRACE (wear);
        auto engine = makeEngine (48000.0, { 0.25f, wear, 1.0f, 0.0f, 1 });
        std::vector<float> silence (std::size_t { 48000 } * 2, 0.0f);
        processInBlocks (engine, silence, 512);

        EXPECT_EQ (engine.inputRms, 0.0f);
        EXPECT_GT (engine.outputRms, 0.0f);
        const double hiss = rms (silence, 48000, 96000);
        EXPECT_GT (hiss, previous * 3.0);
        EXPECT_LT (hiss, 0.001);
        previous = hiss;
    }
}

TEST_P (ChainResponse, ConstantInputSettlesToZero)
{
    auto engine = makeEngine (48000.0, { 0.25f, 0.0f, 1.0f, 0.0f, 1 });
    std::vector<float> dc (std::size_t { 48000 } * 3, 0.5f);
    processInBlocks (engine, dc, 512);
    EXPECT_LT (std::abs (dc.back()), 1e-4f);
}

TEST_P (ChainResponse, HysteresisMakesRisingAndFallingPassagesDiffer)
{
    // A slow triangle crosses 0 going up and going down; with Wear the two crossings are
    // shaped differently, without Wear they mirror each other.
    auto run = [this] (float wear)
    {
        auto engine = makeEngine (48000.0, { 0.0f, wear, 1.0f, 1.0f, 0 });
        std::vector<float> triangle (48000);
        for (size_t i = 0; i < triangle.size(); ++i)
        {
            const float phase = (float) (i % 4800) / 4800.0f;
            triangle[i] = 0.5f * (phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase);
        }
        processInBlocks (engine, triangle, 480);

        // One period late in the run, aligned with the delay and filters (384 + 15 samples).
        const size_t start = 38400 + 399;
        const float rising = triangle[start + 1200];  // input crossing 0 upward
        const float falling = triangle[start + 3600]; // input crossing 0 downward
        return rising + falling;                      // 0 when the curve is symmetric
    };

    EXPECT_NEAR (run (0.0f), 0.0f, 2e-3f);
    EXPECT_GT (std::abs (run (1.0f)), 0.01f);
}

TEST (ReferenceEngine, GoldenRenderIsBitExact)
{
#if ! defined(__x86_64__)
    // The fingerprint holds for x86-64's C library; another processor's may round a sine or
    // tanh differently in the last bit. There tools/cross-arm64.sh compares the render with
    // this machine's (velmor-engine-golden).
    GTEST_SKIP() << "the fingerprint is x86-64's";
#endif

    // Fingerprint of a fixed render with every stage active. A change here means the
    // numbers changed: that must be deliberate.
    auto engine = makeReferenceEngine (44100.0, { 0.6f, 0.45f, 0.9f, 0.35f, 0 });
    Stereo signal { sine (44100.0, 220.0, 0.5f, 22050), noise (22050, 0.3f, 41) };
    processInBlocks (engine, signal, 512);

    std::uint64_t hash = 1469598103934665603ull;
    for (const auto* channel : { &signal.left, &signal.right })
        for (float s : *channel)
        {
            std::uint32_t bits;
            std::memcpy (&bits, &s, sizeof bits);
            hash = (hash ^ bits) * 1099511628211ull;
        }

    EXPECT_EQ (hash, 0x18bcb9416125d658ull) << std::hex << "0x" << hash;
}

VELMOR_EVERY_ENGINE (ChainResponse);
