#include "processor/VelmorProcessor.h"

#include <benchmark/benchmark.h>

#include <random>

// Cost of one processBlock call per stereo frame at 48 kHz with 512-sample blocks: the
// parameter reads, the tape engine and the meter hand-off, on moderate noise.
static void processorStereoBlock48k512 (benchmark::State& state)
{
    constexpr int blockSize = 512;

    VelmorProcessor processor;
    processor.prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> input (2, blockSize);
    std::minstd_rand random (42);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            input.setSample (ch, i, noise (random));

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        // The copy costs well under 1 % of the block and keeps every block on fresh noise.
        buffer.makeCopyOf (input, true);

        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["ns_per_frame"] = benchmark::Counter (
        (double) state.iterations() * blockSize,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK (processorStereoBlock48k512)->Unit (benchmark::kMicrosecond);
