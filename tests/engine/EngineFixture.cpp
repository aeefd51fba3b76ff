#include "engine/EngineFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace EngineFixture
{
    TapeEngine makeEngine (double sampleRate, const Controls& controls)
    {
        TapeEngine engine;
        engine.prepare (sampleRate, 512);
        applyControls (engine, controls);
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
            seed = seed * 1664525u + 1013904223u;
            s = amplitude * ((float) (seed >> 8) / 8388608.0f - 1.0f);
        }

        return out;
    }

    double rms (const std::vector<float>& samples, std::size_t from, std::size_t to)
    {
        double sum = 0.0;

        for (size_t i = from; i < to; ++i)
            sum += (double) samples[i] * samples[i];

        return std::sqrt (sum / (double) (to - from));
    }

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

    bool bitEqual (const std::vector<float>& a, const std::vector<float>& b)
    {
        return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
    }
}
