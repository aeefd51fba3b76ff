// Engine cost per stereo frame at 48 kHz in 512-sample blocks, on music-like material: the
// reference engine, and the fast engine on each kernel target this processor runs
// (FastEngine/avx2, FastEngine/scalar, ...).

#include "AudioBenchSupport.h"

#include "engine/FastTapeEngine.h"
#include "engine/ReferenceTapeEngine.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace AudioBench;

namespace
{
    template <typename Engine>
    void timeEngine (benchmark::State& state, Engine& engine)
    {
        // Generated before the loop, so synthesising the material stays out of the measured time.
        const auto source = musicLike();
        std::vector<float> left (blockSize), right (blockSize);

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
            // The engine overwrites its buffers, so each pass copies a fresh block and the
            // material stays intact. Both copies fall inside the timed span and are part of the
            // figure.
            std::copy_n (source.getReadPointer (0, position), blockSize, left.begin());
            std::copy_n (source.getReadPointer (1, position), blockSize, right.begin());
            engine.process (left.data(), right.data(), blockSize);
            benchmark::DoNotOptimize (left.data());
            cpuNanoseconds += threadCpuNanoseconds() - started;
            // The material holds 192000 frames, so the modulus is 191488, exactly 374 blocks. The
            // last start is 190976, the next wraps to 0, and no read runs past the end.
            position = (position + blockSize) % (source.getNumSamples() - blockSize);
        }

        reportFigures (state, cpuNanoseconds);
    }
}

static void BM_ReferenceEngineStereo48k512 (benchmark::State& state)
{
    ReferenceTapeEngine engine;
    timeEngine (state, engine);
}

static void BM_FastEngineStereo48k512 (benchmark::State& state, std::int64_t target)
{
    FastTapeEngine engine;
    // The kernel target is chosen before timeEngine prepares the engine.
    engine.useTarget (target);
    timeEngine (state, engine);
}

BENCHMARK (BM_ReferenceEngineStereo48k512)->Unit (benchmark::kMicrosecond);

// One benchmark per target, registered before the benchmark library's main runs.
static const bool fastEngineBenchmarks = []
{
    // The target list is known only at run time, so these are registered by a loop; the target
    // after the function is handed to it as its second argument.
    for (const auto target : FastTapeEngine::availableTargets())
        benchmark::RegisterBenchmark (("BM_FastEngineStereo48k512/" + FastTapeEngine::targetName (target)).c_str(),
                                      BM_FastEngineStereo48k512, target)
            ->Unit (benchmark::kMicrosecond);

    // The value only gives the static something to initialise, which is what makes the lambda run.
    return true;
}();
