// Engine cost per stereo frame at 48 kHz on music-like material, through the audio core as every
// format runs it: the reference engine, and the fast engine on each kernel target this
// processor runs, in blocks of 16, 64, 512 and 4096 frames, at the default settings and at the
// most expensive ones (Wobble, Wear and Drive at 100, latency compensation on). Names read
// FastEngine/<target>/<block>/<settings>. Then the memory one instance holds at 48 kHz, for a
// few largest blocks a host may declare (MemoryPerInstance/<block>, in bytes).
//
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true to compare
// targets and block sizes on a busy machine: every figure is thread CPU time.

#include "bench/AudioBenchSupport.h"

#include "core/VelmorCore.h"
#include "model/ParameterTable.h"

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace AudioBench;

namespace
{
    enum class Settings
    {
        defaults,
        worst
    };

    void applySettings (VelmorCore& core, Settings settings)
    {
        if (settings == Settings::defaults)
            return;

        core.setParameter (parameterIndex (VelmorParameterIds::wobble), 100.0f);
        core.setParameter (parameterIndex (VelmorParameterIds::wear), 100.0f);
        core.setParameter (parameterIndex (VelmorParameterIds::drive), 100.0f);
        core.setLatencyCompensation (true);
    }

    void timeCore (benchmark::State& state, TapeEngineKind kind, std::int64_t target, int block, Settings settings)
    {
        const auto source = musicLike();
        // The clock is read once per batch of blocks: reading a thread's CPU time costs about as
        // much as a short block.
        const int batch = std::max (block, 4096);
        std::vector<float> left ((size_t) batch), right ((size_t) batch);

        VelmorCore core;
        core.engine.useKind (kind);
        core.engine.fast.useTarget (target);
        core.prepare (sampleRate, block);
        applySettings (core, settings);

        int position = 0;
        double cpuNanoseconds = 0.0;

        for (auto _ : state)
        {
            std::copy_n (source.getReadPointer (0, position), batch, left.begin());
            std::copy_n (source.getReadPointer (1, position), batch, right.begin());
            const double started = threadCpuNanoseconds();

            for (int done = 0; done < batch; done += block)
            {
                const float* inputs[] { left.data() + done, right.data() + done };
                float* outputs[] { left.data() + done, right.data() + done };
                core.process (inputs, outputs, 2, block, false);
            }

            benchmark::DoNotOptimize (left.data());
            cpuNanoseconds += threadCpuNanoseconds() - started;
            position = (position + batch) % (source.getNumSamples() - batch);
        }

        reportFigures (state, cpuNanoseconds, batch);
    }

    // Heap bytes in use, from the C library's allocator.
    std::size_t heapInUse()
    {
        return mallinfo2().uordblks;
    }

    void measureInstance (benchmark::State& state, int block)
    {
        std::size_t bytes = 0;

        for (auto _ : state)
        {
            const auto before = heapInUse();
            auto core = std::make_unique<VelmorCore>();
            core->prepare (sampleRate, block);
            bytes = heapInUse() - before;
            benchmark::DoNotOptimize (core.get());
        }

        state.counters["bytes"] = (double) bytes;
        state.counters["kB"] = (double) bytes / 1000.0;
    }

    const char* nameOf (Settings settings)
    {
        return settings == Settings::defaults ? "default" : "worst";
    }
}

// Registered before the benchmark library's main runs.
static const bool engineBenchmarks = []
{
    const int blocks[] { 16, 64, 512, 4096 };

    benchmark::RegisterBenchmark ("ReferenceEngine/512/default", [] (benchmark::State& state)
                                  { timeCore (state, TapeEngineKind::reference, 0, 512, Settings::defaults); })
        ->Unit (benchmark::kMicrosecond);

    for (const auto target : FastTapeEngine::availableTargets())
        for (const int block : blocks)
            for (const auto settings : { Settings::defaults, Settings::worst })
                benchmark::RegisterBenchmark (("FastEngine/" + FastTapeEngine::targetName (target) + "/" +
                                               std::to_string (block) + "/" + nameOf (settings))
                                                  .c_str(),
                                              [=] (benchmark::State& state)
                                              { timeCore (state, TapeEngineKind::fast, target, block, settings); })
                    ->Unit (benchmark::kMicrosecond);

    for (const int block : { 512, 1024, 8192 })
        benchmark::RegisterBenchmark (("MemoryPerInstance/" + std::to_string (block)).c_str(),
                                      [=] (benchmark::State& state) { measureInstance (state, block); })
            ->Iterations (1);

    // The value only gives the static something to initialise, which is what makes the lambda run.
    return true;
}();
