// Processor cost per stereo frame at 48 kHz in 512-sample blocks: processBlock as the host
// calls it, so the engine plus the parameter reads, the denormal guard and the meter hand-off.
// Same settings as the engine's own figure (Wobble 40, Wear 50, Drive 30) for comparison.

#include "processor/VelmorProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <ctime>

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

    // Four seconds of a decaying chord with a little noise, so the saturator and the
    // compressor have work to do.
    juce::AudioBuffer<float> musicLike()
    {
        const int frames = (int) sampleRate * 4;
        juce::AudioBuffer<float> source (2, frames);
        std::uint32_t seed = 12345;

        for (int i = 0; i < frames; ++i)
        {
            const double t = i / sampleRate;
            const double envelope = std::exp (-std::fmod (t, 0.5) * 6.0);
            const double chord = 0.15 * std::sin (2.0 * M_PI * 110.0 * t) + 0.1 * std::sin (2.0 * M_PI * 164.8 * t)
                                 + 0.1 * std::sin (2.0 * M_PI * 277.2 * t);
            seed = seed * 1664525u + 1013904223u;
            const double noise = ((double) (seed >> 8) / 8388608.0 - 1.0) * 0.02;
            source.setSample (0, i, (float) (chord * envelope + noise));
            source.setSample (1, i, (float) (chord * envelope - noise));
        }

        return source;
    }

    void setPlain (VelmorProcessor& processor, const char* id, float plain)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }
}

static void BM_ProcessorStereo48k512 (benchmark::State& state)
{
    const auto source = musicLike();

    VelmorProcessor processor;
    setPlain (processor, "wobble", 40.0f);
    setPlain (processor, "wear", 50.0f);
    setPlain (processor, "drive", 30.0f);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int position = 0;
    double cpuNanoseconds = 0.0;

    for (auto _ : state)
    {
        const double started = threadCpuNanoseconds();
        buffer.copyFrom (0, 0, source, 0, position, blockSize);
        buffer.copyFrom (1, 0, source, 1, position, blockSize);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        cpuNanoseconds += threadCpuNanoseconds() - started;
        position = (position + blockSize) % (source.getNumSamples() - blockSize);
    }

    const double framesDone = (double) state.iterations() * blockSize;
    state.SetItemsProcessed ((int64_t) framesDone);
    // CPU time of this thread only, so a busy machine does not inflate the figure.
    state.counters["ns_per_frame"] = cpuNanoseconds / framesDone;
    state.counters["realtime_x"] = (framesDone / sampleRate) / (cpuNanoseconds * 1e-9);
}

BENCHMARK (BM_ProcessorStereo48k512)->Unit (benchmark::kMicrosecond);
