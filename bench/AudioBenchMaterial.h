#pragma once

// The audio benchmarks' material and clock, shared by velmor-bench and velmor-host's peer
// comparison.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdint>
#include <ctime>
#include <iterator>

namespace AudioBench
{
    inline constexpr double sampleRate = 48000.0;
    inline constexpr int blockSize = 512;

    // CPU time of this thread only, so a busy machine does not inflate the figures.
    inline double threadCpuNanoseconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec * 1e9 + (double) t.tv_nsec;
    }

    // Four seconds of chords with a decaying envelope and a little noise: busy enough to keep
    // the saturator and the compressor working, like a real mix.
    inline juce::AudioBuffer<float> musicLike()
    {
        const double notes[] { 110.0, 164.8, 220.0, 277.2, 329.6, 440.0 };
        const int frames = (int) sampleRate * 4;
        juce::AudioBuffer<float> source (2, frames);
        std::uint32_t seed = 12345;

        for (int i = 0; i < frames; ++i)
        {
            const double t = i / sampleRate;
            const double envelope = std::exp (-std::fmod (t, 0.5) * 6.0);
            double left = 0.0, right = 0.0;

            for (size_t n = 0; n < std::size (notes); ++n)
            {
                const double s = std::sin (2.0 * M_PI * notes[n] * t);
                left += s * (n % 2 == 0 ? 0.15 : 0.08);
                right += s * (n % 2 == 0 ? 0.08 : 0.15);
            }

            seed = seed * 1664525u + 1013904223u;
            const double noise = ((double) (seed >> 8) / 8388608.0 - 1.0) * 0.02;
            source.setSample (0, i, (float) (left * envelope + noise));
            source.setSample (1, i, (float) (right * envelope - noise));
        }

        return source;
    }
}
