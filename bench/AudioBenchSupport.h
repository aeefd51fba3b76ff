#pragma once

// What the audio benchmarks share: the material, the clock and the figures they print, so the
// engine's and the processor's numbers can be read side by side.

#include "bench/AudioBenchMaterial.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace AudioBench
{
    // ns of CPU per stereo frame, and how many real-time streams one core could run.
    inline void reportFigures (benchmark::State& state, double cpuNanoseconds, int framesPerIteration = blockSize)
    {
        const double framesDone = (double) state.iterations() * framesPerIteration;
        state.SetItemsProcessed ((int64_t) framesDone);
        state.counters["ns_per_frame"] = cpuNanoseconds / framesDone;
        state.counters["realtime_x"] = (framesDone / sampleRate) / (cpuNanoseconds * 1e-9);
    }
}
