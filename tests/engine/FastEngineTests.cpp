// The fast engine against the reference one, on every kernel target this processor can run.

#include "tests/engine/EveryEngine.h"
#include "engine/FastTapeEngine.h"
#include "engine/TapeEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

using namespace EngineFixture;

namespace
{
    enum class Material
    {
        music,      // chords with a decaying envelope and a little noise
        loudNoise,  // full-scale white noise: every sample moves a lot
        quietSine,  // 1 kHz at -40 dB: the hysteresis matters most
        badSamples, // music with NaN and infinities in it
        drums       // a loud drum loop, the same in both channels: sharp transients near full scale
    };

    // Noise, sine and drums return straight from the switch. Music and badSamples leave it and
    // share the chord generator below, so they differ only in the samples overwritten at the end.
    // Nothing here depends on outside state, so a failing case can be repeated exactly.
    Stereo material (Material kind, double rate, int length)
    {
        switch (kind)
        {
            case Material::loudNoise:
                return { noise (length, 1.0f, 11), noise (length, 1.0f, 12) };

            case Material::quietSine:
                // The right channel starts one radian later, so the two channels carry different
                // samples and a mix-up between them would show.
                return { sine (rate, 1000.0, 0.01f, length), sine (rate, 1000.0, 0.01f, length, 1.0) };

            case Material::drums:
            {
                auto loop = drumLoop (rate, length);
                return { loop, loop };
            }

            case Material::music:
            case Material::badSamples:
                break;
        }

        // The noise is the starting content and the notes are added on top. Different seeds keep
        // the channels' noise independent.
        Stereo signal { noise (length, 0.02f, 21), noise (length, 0.02f, 22) };
        const double notes[] { 110.0, 164.8, 220.0, 277.2, 329.6, 440.0 };

        for (int i = 0; i < length; ++i)
        {
            const double t = i / rate;
            // The envelope restarts at 1 every half second and falls to exp (-3), about 0.05,
            // which gives repeated attacks followed by quiet tails.
            const double envelope = std::exp (-std::fmod (t, 0.5) * 6.0);

            for (size_t n = 0; n < std::size (notes); ++n)
            {
                const double s = std::sin (2.0 * M_PI * notes[n] * t) * envelope;
                // Even notes are louder on the left, odd ones on the right. Even if all six notes
                // peaked together, a channel would reach 3 * 0.15 + 3 * 0.08 + 0.02 = 0.71, below
                // full scale.
                signal.left[(size_t) i] += (float) (s * (n % 2 == 0 ? 0.15 : 0.08));
                signal.right[(size_t) i] += (float) (s * (n % 2 == 0 ? 0.08 : 0.15));
            }
        }

        if (kind == Material::badSamples)
        {
            // Each group touches indices i to i + 2, so the length must leave room for the last
            // one. With 48000 samples the groups start at 1000, 8919 and so on up to 40595, six in
            // all, and the long gaps let the engines' recovery be compared as well.
            for (int i = 1000; i < length; i += 7919)
            {
                signal.left[(size_t) i] = std::numeric_limits<float>::quiet_NaN();
                signal.right[(size_t) i + 1] = std::numeric_limits<float>::infinity();
                signal.left[(size_t) i + 2] = -std::numeric_limits<float>::infinity();
            }
        }

        return signal;
    }

    struct Difference
    {
        double maxAbs = 0.0;
        double relativeRms = 0.0;
    };

    // Pools both channels into one largest deviation and one error energy relative to the expected
    // signal's energy. The loop runs over the expected length, so the actual channels must be at
    // least as long, and an empty channel adds nothing, which the mono test uses.
    Difference difference (const Stereo& expected, const Stereo& actual)
    {
        Difference d;
        double error = 0.0, power = 0.0;

        for (const auto& pair :
             { std::make_pair (&expected.left, &actual.left), std::make_pair (&expected.right, &actual.right) })
        {
            for (size_t i = 0; i < pair.first->size(); ++i)
            {
                const double e = (*pair.first)[i], a = (*pair.second)[i];
                // std::max keeps the old value when the new one is NaN, so a NaN in either signal
                // does not show up here. It does reach the error sum below and makes relativeRms
                // NaN, which fails the EXPECT_LE in expectAgreement.
                d.maxAbs = std::max (d.maxAbs, std::abs (a - e));
                error += (a - e) * (a - e);
                power += e * e;
            }
        }

        // A completely silent expected signal would give a division by zero, so the material has
        // to produce some output.
        d.relativeRms = std::sqrt (error / power);
        return d;
    }

    // Every decision and every recurrence is the reference engine's, bit for bit; what differs is
    // rounding in the tanh and the decimator, on any material and at any setting.
    void expectAgreement (const Stereo& reference, const Stereo& fast)
    {
        // The two limits catch different things: 1e-4 (-80 dB of full scale) bounds a single stray
        // sample, while 1e-5 (-100 dB relative to the signal) bounds a small error spread over the
        // whole run.
        const auto d = difference (reference, fast);
        EXPECT_LE (d.maxAbs, 1e-4);
        EXPECT_LE (d.relativeRms, 1e-5);
    }

    struct MatchCase
    {
        // Becomes part of the gtest case name, so it must be unique in the table and use only
        // letters, digits and underscores.
        const char* name;
        Material material;
        TapeControls controls;
        double rate;
        // May differ from the 512 passed to prepare: the table goes from single samples up to
        // blocks of 1024, with sizes such as 17 and 333 that do not line up with powers of two.
        int blockSize;
        double seconds;
    };

    // The controls are positional: Wobble, Wear, Mix, Drive, then the tape type with 0 for Ferric,
    // 1 for Chrome and 2 for Metal. { 0.6f, 0.0f, 0.5f, 0.3f, 2 } is therefore Wobble 60 %, Wear
    // 0, Mix 50 %, Drive 30 % on Metal. The shorter durations at high rates keep the sample count
    // down: 192 kHz for 0.25 s is 48000 samples.
    const MatchCase matchCases[] {
        { "Wear0Defaults48k512", Material::music, { 0.25f, 0.0f, 1.0f, 0.0f, 0 }, 48000.0, 512, 1.0 },
        { "Wear0LoudNoiseFullWobbleDriveChrome44k100",
          Material::loudNoise,
          { 1.0f, 0.0f, 1.0f, 1.0f, 1 },
          44100.0,
          100,
          1.0 },
        { "Wear0HalfMixMetal96k64", Material::music, { 0.6f, 0.0f, 0.5f, 0.3f, 2 }, 96000.0, 64, 0.5 },
        { "Wear0NoWobble8kSampleBySample", Material::loudNoise, { 0.0f, 0.0f, 1.0f, 0.5f, 0 }, 8000.0, 1, 1.0 },
        { "Wear0LoudNoise192k333", Material::loudNoise, { 1.0f, 0.0f, 0.8f, 1.0f, 2 }, 192000.0, 333, 0.25 },
        { "DefaultsMusic48k512", Material::music, { 0.25f, 0.3f, 1.0f, 0.0f, 0 }, 48000.0, 512, 1.0 },
        { "WorstCaseMusic48k512", Material::music, { 1.0f, 1.0f, 1.0f, 1.0f, 2 }, 48000.0, 512, 1.0 },
        { "WorstCaseLoudNoiseFerric44k17", Material::loudNoise, { 1.0f, 1.0f, 1.0f, 1.0f, 0 }, 44100.0, 17, 0.5 },
        { "MidSettingsChrome96k1024", Material::music, { 0.6f, 0.45f, 0.9f, 0.3f, 1 }, 96000.0, 1024, 0.5 },
        { "FullWearQuietSine22k64", Material::quietSine, { 0.25f, 1.0f, 1.0f, 0.0f, 0 }, 22050.0, 64, 1.0 },
        { "BadSamplesInMusic48k256", Material::badSamples, { 0.5f, 0.5f, 1.0f, 0.5f, 1 }, 48000.0, 256, 1.0 },
        { "Wear0BadSamples48k256", Material::badSamples, { 0.5f, 0.0f, 0.7f, 0.5f, 1 }, 48000.0, 256, 1.0 },
        { "DrumsFerricWear30", Material::drums, { 0.25f, 0.3f, 1.0f, 0.0f, 0 }, 48000.0, 512, 2.0 },
        { "DrumsFerricWear60", Material::drums, { 0.25f, 0.6f, 1.0f, 0.0f, 0 }, 48000.0, 512, 2.0 },
        { "DrumsFerricWear100", Material::drums, { 0.25f, 1.0f, 1.0f, 0.0f, 0 }, 48000.0, 512, 2.0 },
        { "DrumsChromeWear30", Material::drums, { 0.25f, 0.3f, 1.0f, 0.0f, 1 }, 48000.0, 512, 2.0 },
        { "DrumsChromeWear60", Material::drums, { 0.25f, 0.6f, 1.0f, 0.0f, 1 }, 48000.0, 512, 2.0 },
        { "DrumsChromeWear100", Material::drums, { 0.25f, 1.0f, 1.0f, 0.0f, 1 }, 48000.0, 512, 2.0 },
        { "DrumsMetalWear30", Material::drums, { 0.25f, 0.3f, 1.0f, 0.0f, 2 }, 48000.0, 512, 2.0 },
        { "DrumsMetalWear60", Material::drums, { 0.25f, 0.6f, 1.0f, 0.0f, 2 }, 48000.0, 512, 2.0 },
        { "DrumsMetalWear100", Material::drums, { 0.25f, 1.0f, 1.0f, 0.0f, 2 }, 48000.0, 512, 2.0 },
        { "DrumsNoWobbleWear60", Material::drums, { 0.0f, 0.6f, 1.0f, 0.0f, 0 }, 48000.0, 512, 2.0 },
        { "DrumsFullDriveWear60Metal44k100", Material::drums, { 1.0f, 0.6f, 0.8f, 1.0f, 2 }, 44100.0, 100, 2.0 },
    };

    // gtest finds this by argument-dependent lookup, so it has to stay in the same namespace as
    // MatchCase.
    void PrintTo (const MatchCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    // The fast engine on every kernel target this processor runs, printed by name.
    std::vector<EngineChoice> targets()
    {
        auto engines = everyEngine();
        // Relies on everyEngine putting the reference engine first.
        engines.erase (engines.begin());
        return engines;
    }

    // Each test instance pairs one kernel target with one row of matchCases.
    class FastMatchesReference : public ::testing::TestWithParam<std::tuple<EngineChoice, MatchCase>>
    {
    };
}

TEST_P (FastMatchesReference, OverTheWholeSignal)
{
    const auto [engine, c] = GetParam();
    const int length = (int) (c.rate * c.seconds);
    const auto input = material (c.material, c.rate, length);

    auto referenceEngine = makeReferenceEngine (c.rate, c.controls);
    auto fastEngine = makeFastEngine (engine.target, c.rate, c.controls);
    // Processing happens in place, so each engine needs its own copy of the input.
    auto reference = input;
    auto fast = input;
    processInBlocks (referenceEngine, reference, c.blockSize);
    processInBlocks (fastEngine, fast, c.blockSize);

    expectAgreement (reference, fast);

    // Same random draws, in the same order, and the same levels.
    EXPECT_EQ (fastEngine.rngState, referenceEngine.rngState);
    // The tolerance scales with the level: an input RMS of 0.2 may differ by 2e-7.
    EXPECT_NEAR (fastEngine.inputRms, referenceEngine.inputRms, 1e-6f * referenceEngine.inputRms);
    // The output level inherits the rounding differences of the audio, hence the wider margin. The
    // added 1e-7 keeps the tolerance above zero when the output is close to silent.
    EXPECT_NEAR (fastEngine.outputRms, referenceEngine.outputRms, 1e-3f * referenceEngine.outputRms + 1e-7f);
}

INSTANTIATE_TEST_SUITE_P (Cases, FastMatchesReference,
                          ::testing::Combine (::testing::ValuesIn (targets()), ::testing::ValuesIn (matchCases)),
                          [] (const auto& param) {
                              // Gives names such as avx2_DrumsMetalWear60, so a gtest filter can
                              // pick out one target or one setting.
                              return FastTapeEngine::targetName (std::get<0> (param.param).target) + "_" +
                                     std::get<1> (param.param).name;
                          });

namespace
{
    // Takes only the kernel target as its parameter; each test below fixes its own controls and
    // material.
    class FastEngine : public ::testing::TestWithParam<EngineChoice>
    {
    };
}

// TapeControls that move every block, as under automation: the coefficients then follow the
// ramps sample by sample. Between ramps, Wear and Drive that hold keep the coefficients of the
// block before, unless the tape type or the held values change.
TEST_P (FastEngine, FollowsControlRampsLikeTheReferenceEngine)
{
    enum class Moving
    {
        everything,
        allButWear,
        tapeTypeOnly,
        wearInSteps // holds for two blocks, then steps back or forth
    };

    for (const auto moving : { Moving::everything, Moving::allButWear, Moving::tapeTypeOnly, Moving::wearInSteps })
    {
        SCOPED_TRACE ((int) moving);
        auto referenceEngine = makeReferenceEngine (48000.0, {});
        auto fastEngine = makeFastEngine (GetParam().target, 48000.0, {});
        const auto input = material (Material::music, 48000.0, 48000);
        auto reference = input;
        auto fast = input;
        std::uint32_t seed = 99;

        ScopedNoDenormals noDenormals;

        for (int start = 0, block = 0; start < 48000; start += 300, ++block)
        {
            auto next = [&seed]
            {
                seed = seed * 1664525u + 1013904223u;
                return (float) (seed >> 8) / 16777216.0f;
            };

            TapeControls controls { next(), next(), next(), next(), block % 3 };

            if (moving == Moving::allButWear)
                controls.wear = 0.0f;
            else if (moving == Moving::tapeTypeOnly)
                controls = { 0.5f, 0.7f, 1.0f, 0.4f, block % 3 };
            else if (moving == Moving::wearInSteps)
                controls = { 0.5f, (block / 2) % 2 == 0 ? 0.2f : 0.9f, 1.0f, 0.4f, 1 };

            referenceEngine.controls() = controls;
            fastEngine.controls() = controls;
            const int n = std::min (300, 48000 - start);
            referenceEngine.process (reference.left.data() + start, reference.right.data() + start, n);
            fastEngine.process (fast.left.data() + start, fast.right.data() + start, n);
        }

        expectAgreement (reference, fast);
    }
}

TEST_P (FastEngine, MonoMatchesTheReferenceEngine)
{
    const TapeControls controls { 0.7f, 0.5f, 1.0f, 0.2f, 2 };
    auto referenceEngine = makeReferenceEngine (44100.0, controls);
    auto fastEngine = makeFastEngine (GetParam().target, 44100.0, controls);
    const auto input = material (Material::music, 44100.0, 44100);
    auto reference = input.left;
    auto fast = input.left;
    // The vector overload passes a null right channel, which is what selects mono. 44100 samples
    // in blocks of 480 also end with a shorter block of 420.
    processInBlocks (referenceEngine, reference, 480);
    processInBlocks (fastEngine, fast, 480);

    // The empty right channels add nothing to the difference, so only the mono signal is judged.
    expectAgreement ({ reference, {} }, { fast, {} });
    EXPECT_EQ (fastEngine.rngState, referenceEngine.rngState);
}

// Delays near the line's length (reachable only with Wobble far outside 0 to 1) reach back past
// the current chunk: the fast engine then reads the line sample by sample, over its last place
// and round to its first. At 8 kHz the line is 960 samples long and the wow sweeps the delay
// from one clamp (1 sample) to the other (958) and back.
TEST_P (FastEngine, DelaysNearTheLineLengthMatchTheReferenceEngine)
{
    const TapeControls controls { 100.0f, 0.0f, 1.0f, 0.0f, 1 };
    auto referenceEngine = makeReferenceEngine (8000.0, controls);
    auto fastEngine = makeFastEngine (GetParam().target, 8000.0, controls);
    const auto input = material (Material::loudNoise, 8000.0, 8000);
    auto reference = input;
    auto fast = input;
    processInBlocks (referenceEngine, reference, 512);
    processInBlocks (fastEngine, fast, 512);

    expectAgreement (reference, fast);
}

// The kernel's sine is the C library's, bit for bit, over the oscillators' whole range: the
// delay line's read positions depend on its last bit.
TEST_P (FastEngine, SineIsTheCLibrarysBitForBit)
{
    std::vector<float> angles;

    // nextafter guarantees progress and the added 3e-6 keeps the count manageable: a little over
    // two million angles from 0 to 8.5, more than one full turn of 2 pi.
    for (float x = 0.0f; x < 8.5f; x = std::nextafter (x, 9.0f) + 3e-6f)
        angles.push_back (x);

    std::vector<float> sines (angles.size());
    FastTapeEngine::sineOnTarget (GetParam().target, angles.data(), sines.data(), (int) angles.size());
    int different = 0;

    // Mismatches are counted instead of checked one by one, so a broken sine gives one failure
    // with a total and not millions of messages. The float overload of std::sin is the one
    // compared.
    for (size_t i = 0; i < angles.size(); ++i)
        different += sines[i] != std::sin (angles[i]);

    EXPECT_EQ (different, 0) << "of " << angles.size();
}

INSTANTIATE_TEST_SUITE_P (Targets, FastEngine, ::testing::ValuesIn (targets()),
                          [] (const auto& param) { return FastTapeEngine::targetName (param.param.target); });

TEST (FastEngineTargets, TakeTheBestTargetUnlessToldOtherwise)
{
    const char* const outside = std::getenv ("VELMOR_ENGINE_PATH");
    // The value is copied because changing the environment may invalidate the pointer from getenv.
    // The pointer itself is later only tested for null, which tells an unset variable from an
    // empty one.
    const std::string forcedOutside = outside != nullptr ? outside : "";
    // A value set by whoever runs the tests would otherwise replace the default that the next
    // checks expect.
    unsetenv ("VELMOR_ENGINE_PATH");

    const auto available = FastTapeEngine::availableTargets();
    // An assertion that ends the test, because front and back need a non-empty list.
    ASSERT_FALSE (available.empty());
    // The list is ordered from the best target to the scalar fallback, and the checks below rely
    // on that order.
    const auto best = available.front();
    const auto fallback = available.back();
    EXPECT_EQ (FastTapeEngine::bestTarget(), best);
    EXPECT_EQ (FastTapeEngine::targetName (fallback), "scalar");
    EXPECT_EQ (FastTapeEngine().currentTarget(), best);

    FastTapeEngine engine;
    engine.useTarget (fallback);
    EXPECT_EQ (engine.currentTarget(), fallback);
    // 0 is not a target of its own but withdraws the explicit choice, so the engine returns to the
    // best one.
    engine.useTarget (0);
    EXPECT_EQ (engine.currentTarget(), best);

    for (const auto target : available)
    {
        // The variable is read again on each query, so an engine constructed after the change
        // starts on the named target without a call to useTarget.
        setenv ("VELMOR_ENGINE_PATH", FastTapeEngine::targetName (target).c_str(), 1);
        EXPECT_EQ (FastTapeEngine::defaultTarget(), target);
        EXPECT_EQ (FastTapeEngine().currentTarget(), target);
    }

    // An unknown name is ignored and selection falls back to the best target.
    setenv ("VELMOR_ENGINE_PATH", "no-such-target", 1);
    EXPECT_EQ (FastTapeEngine::defaultTarget(), best);

    // The environment belongs to the whole process, and later tests that ask for the default
    // target depend on it, so it is put back, including the case where it was not set.
    if (outside != nullptr)
        setenv ("VELMOR_ENGINE_PATH", forcedOutside.c_str(), 1);
    else
        unsetenv ("VELMOR_ENGINE_PATH");
}

// The build compiles the kernel for every instruction set this processor has (the vector
// targets are no accident of the compiler's defaults), and dispatch picks the best of them.
TEST (FastEngineTargets, EveryVectorSetOfThisProcessorIsCompiledIn)
{
    const auto available = FastTapeEngine::availableTargets();
    const auto has = [&available] (const char* name)
    {
        // Targets are compared by name because their numeric values are Highway's own.
        return std::any_of (available.begin(), available.end(),
                            [name] (std::int64_t target) { return FastTapeEngine::targetName (target) == name; });
    };

#if defined(__x86_64__)
    // What each of Highway's targets asks of the processor (the rarer extensions that go with
    // these on every processor made are left out).
    // (__builtin_cpu_supports takes a literal.)
    const bool sse4 =
        __builtin_cpu_supports ("sse4.2") && __builtin_cpu_supports ("aes") && __builtin_cpu_supports ("pclmul");
    const bool avx2 = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma") &&
                      __builtin_cpu_supports ("bmi") && __builtin_cpu_supports ("bmi2");
    const bool avx3 = __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512vl") &&
                      __builtin_cpu_supports ("avx512dq") && __builtin_cpu_supports ("avx512bw");
    // Each line is an implication: it passes if the processor lacks the set, and otherwise
    // requires the matching target in the list. A processor with AVX2 but no AVX-512 must
    // therefore show sse4 and avx2, while the avx3 line passes whatever the list holds.
    EXPECT_TRUE (! sse4 || has ("sse4"));
    EXPECT_TRUE (! avx2 || has ("avx2"));
    EXPECT_TRUE (! avx3 || has ("avx3"));
#elif defined(__aarch64__)
    // NEON is part of the arm64 baseline, so no processor query is needed.
    EXPECT_TRUE (has ("neon"));
#endif

    EXPECT_TRUE (has ("scalar"));
    EXPECT_GE (available.size(), 2u) << "a vector target besides the scalar fallback";
}

TEST (TapeEngineRecord, RunsTheChosenEngineOnly)
{
    const TapeControls controls { 0.3f, 0.4f, 0.8f, 0.2f, 1 };
    // The rate here only shapes the material. The engines below run at 44100, which does no harm
    // because both paths receive the same samples.
    const auto input = material (Material::music, 48000.0, 4096);

    for (const auto kind : { TapeEngineKind::fast, TapeEngineKind::reference })
    {
        TapeEngine selectable;
        EXPECT_EQ (selectable.currentKind(), TapeEngineKind::fast);
        // The kind is chosen before prepare, and the empty delay lines checked below show that
        // only the chosen engine was given its memory.
        selectable.useKind (kind);
        selectable.prepare (44100.0, 512);
        selectable.controls() = controls;
        EXPECT_EQ (selectable.sampleRate, 44100.0f);

        auto viaSelectable = input;
        processInBlocks (selectable, viaSelectable, 512);

        auto direct = input;
        float directRms = 0.0f;

        if (kind == TapeEngineKind::fast)
        {
            // The record's own fast engine starts on the default target, so the direct one must
            // use the same. Another target may round differently and break the bit-exact
            // comparison.
            auto engine = makeFastEngine (FastTapeEngine::defaultTarget(), 44100.0, controls);
            processInBlocks (engine, direct, 512);
            directRms = engine.outputRms;
            EXPECT_TRUE (selectable.reference.channels[0].delayLine.empty());
        }
        else
        {
            auto engine = makeReferenceEngine (44100.0, controls);
            processInBlocks (engine, direct, 512);
            directRms = engine.outputRms;
            EXPECT_TRUE (selectable.fast.channels[0].delayLine.empty());
        }

        EXPECT_TRUE (bitEqual (viaSelectable.left, direct.left));
        EXPECT_TRUE (bitEqual (viaSelectable.right, direct.right));
        // Exact equality is intended: the record has to report the chosen engine's level
        // unchanged.
        EXPECT_EQ (selectable.outputRms, directRms);
    }
}

// Every start of processing (a host's activation, a render) begins from the construction
// state, so two exports of the same material null against each other.
TEST (TapeEngineRecord, RestartGivesTheOutputOfAFreshEngine)
{
    const TapeControls controls { 0.6f, 0.8f, 0.9f, 0.3f, 2 };
    const auto input = material (Material::music, 48000.0, 9600);

    for (const auto kind : { TapeEngineKind::fast, TapeEngineKind::reference })
    {
        TapeEngine fresh, restarted;

        // Both records get the same set-up, so the only difference between them is the history
        // processed next.
        for (auto* engine : { &fresh, &restarted })
        {
            engine->useKind (kind);
            engine->prepare (48000.0, 512);
            engine->controls() = controls;
        }

        auto history = input;
        // Moves the delay lines, filters and random generator away from their starting state. The
        // output is discarded.
        processInBlocks (restarted, history, 333);
        // Neither prepare nor the controls are repeated afterwards, so the comparison also
        // requires restart to keep the rate, the engine kind and the control values.
        restarted.restart();

        auto expected = input, actual = input;
        // Both sides use the same block size, so any difference can only come from state that
        // survived the restart.
        processInBlocks (fresh, expected, 512);
        processInBlocks (restarted, actual, 512);
        const char* name = kind == TapeEngineKind::fast ? "fast" : "reference";
        EXPECT_TRUE (bitEqual (expected.left, actual.left)) << name;
        EXPECT_TRUE (bitEqual (expected.right, actual.right)) << name;
    }
}
