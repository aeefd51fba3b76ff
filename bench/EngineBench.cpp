// Engine cost per stereo frame at 48 kHz in 512-sample blocks, on music-like material.

#include "AudioBenchSupport.h"

#include "engine/TapeEngine.h"

#include <algorithm>
#include <vector>

using namespace audiobench;

static void BM_EngineStereo48k512 (benchmark::State& state)
{
    const auto source = musicLike();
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
        std::copy_n (source.getReadPointer (0, position), blockSize, left.begin());
        std::copy_n (source.getReadPointer (1, position), blockSize, right.begin());
        engine.process (left.data(), right.data(), blockSize);
        benchmark::DoNotOptimize (left.data());
        cpuNanoseconds += threadCpuNanoseconds() - started;
        position = (position + blockSize) % (source.getNumSamples() - blockSize);
    }

    reportFigures (state, cpuNanoseconds);
}

BENCHMARK (BM_EngineStereo48k512)->Unit (benchmark::kMicrosecond);
