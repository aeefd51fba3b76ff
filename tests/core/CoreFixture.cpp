/*
 * Makes repeatable stereo material, sets a core's controls, runs the material through it in place
 * and compares results bit for bit.
 */
#include "tests/core/CoreFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace CoreFixture
{
    // Needed again after a copy or resize: a copied Stereo's channels still point into the
    // source's vectors.
    void Stereo::point()
    {
        channels[0] = left.data();
        channels[1] = right.data();
    }

    Stereo music (int numFrames, std::uint32_t seed)
    {
        Stereo s { std::vector<float> ((size_t) numFrames), std::vector<float> ((size_t) numFrames) };
        std::uint32_t x = seed * 2654435761u + 1u;

        for (int i = 0; i < numFrames; ++i)
        {
            // Unsigned wraparound makes the sequence repeatable; read as signed and scaled, it
            // spans -1 to 1.
            x = x * 1664525u + 1013904223u;
            const float noise = (float) (std::int32_t) x * 0x1p-31f;
            // Swings between 0.05 and 0.95, so peaks stay within about 0.95 * (0.6 + 0.3) = 0.855.
            const float swell = 0.5f + 0.45f * std::sin ((float) i * 0.0007f);
            s.left[(size_t) i] = swell * (0.6f * std::sin ((float) i * 0.057f) + 0.3f * noise);
            s.right[(size_t) i] = swell * (0.6f * std::sin ((float) i * 0.031f) - 0.3f * noise);
        }

        s.point();
        return s;
    }

    void apply (VelmorCore& core, const Settings& settings)
    {
        core.setParameter (parameterIndex (VelmorParameterIds::wobble), settings.wobble);
        core.setParameter (parameterIndex (VelmorParameterIds::wear), settings.wear);
        core.setParameter (parameterIndex (VelmorParameterIds::mix), settings.mix);
        core.setParameter (parameterIndex (VelmorParameterIds::tape), settings.tape);
        core.setParameter (parameterIndex (VelmorParameterIds::drive), settings.drive);
    }

    void runInPlace (VelmorCore& core, Stereo& signal, int callSize, bool bypassed)
    {
        // callSize must be positive; 1024 frames in calls of 100 end with one of 24.
        for (int start = 0; start < signal.frames(); start += callSize)
        {
            // Taken from the vectors, not from channels, so copies work without point().
            float* channels[2] { signal.left.data() + start, signal.right.data() + start };
            core.process (channels, channels, 2, std::min (callSize, signal.frames() - start), bypassed);
        }
    }

    bool bitEqual (const std::vector<float>& a, const std::vector<float>& b)
    {
        // Unlike ==, this tells 0.0 from -0.0 and matches identical NaNs.
        return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
    }
}
