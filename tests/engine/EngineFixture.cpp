/*
 * Builds prepared engines, repeatable test signals and the measurements used to compare runs. An
 * engine has its kind or kernel target chosen first, is then prepared for the rate, and gets its
 * controls last. The signals come from fixed formulas and seeded generators, so equal arguments
 * give equal samples within a build and differences between runs can be put down to the engine.
 */
#include "tests/engine/EngineFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace EngineFixture
{
    ReferenceTapeEngine makeReferenceEngine (double sampleRate, const TapeControls& controls)
    {
        ReferenceTapeEngine engine;
        engine.prepare (sampleRate, 512);
        engine.controls() = controls;
        return engine;
    }

    FastTapeEngine makeFastEngine (std::int64_t target, double sampleRate, const TapeControls& controls)
    {
        FastTapeEngine engine;
        engine.useTarget (target);
        engine.prepare (sampleRate, 512);
        engine.controls() = controls;
        return engine;
    }

    std::vector<EngineChoice> everyEngine()
    {
        // The reference engine has no kernel target; its 0 is a filler that nameOf ignores.
        std::vector<EngineChoice> engines { { TapeEngineKind::reference, 0 } };

        for (const auto target : FastTapeEngine::availableTargets())
            engines.push_back ({ TapeEngineKind::fast, target });

        return engines;
    }

    std::string nameOf (const EngineChoice& choice)
    {
        return choice.kind == TapeEngineKind::reference ? "reference"
                                                        : "fast_" + FastTapeEngine::targetName (choice.target);
    }

    TapeEngine makeEngine (const EngineChoice& choice, double sampleRate, const TapeControls& controls)
    {
        TapeEngine engine;
        engine.useKind (choice.kind);
        // Set for the reference kind as well, where the filler 0 is passed on.
        engine.fast.useTarget (choice.target);
        engine.prepare (sampleRate, 512);
        engine.controls() = controls;
        return engine;
    }

    std::vector<float> sine (double sampleRate, double frequency, float peak, int numSamples, double phase)
    {
        std::vector<float> out ((size_t) numSamples);

        for (int i = 0; i < numSamples; ++i)
            out[(size_t) i] = peak * (float) std::sin (2.0 * M_PI * frequency * i / sampleRate + phase);

        return out;
    }

    std::vector<float> noise (int numSamples, float amplitude, std::uint32_t seed)
    {
        std::vector<float> out ((size_t) numSamples);

        for (auto& s : out)
        {
            // Unsigned arithmetic wraps modulo 2^32, which is the generator's modulus. The seed
            // advances before its first use, so the seed itself never becomes the first sample.
            seed = seed * 1664525u + 1013904223u;
            // The upper 24 bits fit a float exactly. Dividing by 2^23 and subtracting 1 maps them
            // to -1 up to just under 1: 12582912 becomes 1.5 - 1 = 0.5.
            s = amplitude * ((float) (seed >> 8) / 8388608.0f - 1.0f);
        }

        return out;
    }

    std::vector<float> drumLoop (double rate, int length)
    {
        std::vector<double> mix ((size_t) length, 0.0);
        const int beat = (int) (rate * 0.5);
        std::uint32_t seed = 5;
        double previousNoise = 0.0;

        for (int i = 0; i < length; ++i)
        {
            const int inBeat = i % beat;
            const double t = inBeat / rate;
            const double half = (i % (beat / 2)) / rate;
            const bool snareBeat = (i / beat) % 2 == 1;
            // Advances on every sample, whether or not a snare sounds, so the hats always have
            // fresh noise.
            seed = seed * 1664525u + 1013904223u;
            const double white = (double) (seed >> 8) / 8388608.0 - 1.0;

            // The integral of a frequency that falls from 160 Hz towards 50 Hz, 50 + 110 * exp(-30
            // t). Multiplying that momentary frequency by t instead would bend the pitch wrongly.
            const double kickPhase = 2.0 * M_PI * (50.0 * t + (110.0 / 30.0) * (1.0 - std::exp (-30.0 * t)));
            double sample = std::sin (kickPhase) * std::exp (-7.0 * t);

            if (snareBeat)
                sample += (0.7 * white + 0.4 * std::sin (2.0 * M_PI * 190.0 * t)) * std::exp (-18.0 * t);

            sample += 0.5 * (white - previousNoise) * std::exp (-60.0 * half);
            previousNoise = white;
            mix[(size_t) i] = sample;
        }

        double peak = 0.0;

        for (const double s : mix)
            peak = std::max (peak, std::abs (s));

        // The peak is known only once the whole loop is mixed, so scaling takes a second pass. The
        // target is 10^(-0.02), about 0.955.
        const double gain = std::pow (10.0, -0.4 / 20.0) / peak;
        std::vector<float> out ((size_t) length);

        for (size_t i = 0; i < out.size(); ++i)
            out[i] = (float) (mix[i] * gain);

        return out;
    }

    // The range is from inclusive to to exclusive and must not be empty, since the sum is divided
    // by its length.
    double rms (const std::vector<float>& samples, std::size_t from, std::size_t to)
    {
        double sum = 0.0;

        for (size_t i = from; i < to; ++i)
            sum += (double) samples[i] * samples[i];

        return std::sqrt (sum / (double) (to - from));
    }

    // Steps a copy of the first state until it equals the second, so equal states give 0, and -1
    // means not reached within the limit. The shifts 13, 17 and 5 must match the engine's
    // generator or the counts mean nothing. A zero state stays zero.
    int drawsBetween (std::uint32_t from, std::uint32_t to, int limit)
    {
        for (int n = 0; n <= limit; ++n)
        {
            if (from == to)
                return n;

            from ^= from << 13;
            from ^= from >> 17;
            from ^= from << 5;
        }

        return -1;
    }

    // Compares bytes, so 0.0 and -0.0 differ while identical NaNs match. The sizes are checked
    // first, which keeps memcmp inside both buffers.
    bool bitEqual (const std::vector<float>& a, const std::vector<float>& b)
    {
        return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
    }
}
