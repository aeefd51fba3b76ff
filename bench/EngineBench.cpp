// Engine cost per stereo frame at 48 kHz in 512-sample blocks, on music-like material.

#include "engine/TapeEngine.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    double threadCpuNanoseconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec * 1e9 + (double) t.tv_nsec;
    }

    // A few seconds of chords with a decaying envelope and a little noise: busy enough to
    // keep the saturator and the compressor working, like a real mix.
    void fillMusicLike (std::vector<float>& left, std::vector<float>& right)
    {
        const double notes[] { 110.0, 164.8, 220.0, 277.2, 329.6, 440.0 };
        std::uint32_t seed = 12345;

        for (size_t i = 0; i < left.size(); ++i)
        {
            const double t = (double) i / sampleRate;
            const double beat = std::fmod (t, 0.5);
            const double envelope = std::exp (-beat * 6.0);
            double l = 0.0, r = 0.0;

            for (size_t n = 0; n < std::size (notes); ++n)
            {
                const double s = std::sin (2.0 * M_PI * notes[n] * t);
                l += s * (n % 2 == 0 ? 0.15 : 0.08);
                r += s * (n % 2 == 0 ? 0.08 : 0.15);
            }

            seed = seed * 1664525u + 1013904223u;
            const double noise = ((double) (seed >> 8) / 8388608.0 - 1.0) * 0.02;
            left[i] = (float) (l * envelope + noise);
            right[i] = (float) (r * envelope - noise);
        }
    }
}

static void BM_EngineStereo48k512 (benchmark::State& state)
{
    const int frames = (int) sampleRate * 4;
    std::vector<float> sourceLeft ((size_t) frames), sourceRight ((size_t) frames);
    fillMusicLike (sourceLeft, sourceRight);

    std::vector<float> left (blockSize), right (blockSize);
    TapeEngine engine;
    engine.prepare (sampleRate, blockSize);
    engine.wobble = 0.4f;
    engine.wear = 0.5f;
    engine.drive = 0.3f;

    juce::ScopedNoDenormals noDenormals;
    int position = 0;

    double cpuNanoseconds = 0.0;

    for (auto _ : state)
    {
        const double started = threadCpuNanoseconds();
        std::copy_n (sourceLeft.begin() + position, blockSize, left.begin());
        std::copy_n (sourceRight.begin() + position, blockSize, right.begin());
        engine.process (left.data(), right.data(), blockSize);
        benchmark::DoNotOptimize (left.data());
        cpuNanoseconds += threadCpuNanoseconds() - started;
        position = (position + blockSize) % (frames - blockSize);
    }

    const double framesDone = (double) state.iterations() * blockSize;
    state.SetItemsProcessed ((int64_t) framesDone);
    // CPU time of this thread only, so a busy machine does not inflate the figure.
    state.counters["ns_per_frame"] = cpuNanoseconds / framesDone;
    // Seconds of audio per second of CPU: how many real-time streams one core could run.
    state.counters["realtime_x"] = (framesDone / sampleRate) / (cpuNanoseconds * 1e-9);
}

BENCHMARK (BM_EngineStereo48k512)->Unit (benchmark::kMicrosecond);
