// Processor cost per stereo frame at 48 kHz in 512-sample blocks: processBlock as the host
// calls it, so the engine plus the parameter reads, the denormal guard and the meter hand-off.
// Same settings as the engine's own figure (Wobble 40, Wear 50, Drive 30) for comparison.

#include "bench/AudioBenchSupport.h"

#include "model/ParameterTable.h"
#include "processor/VelmorProcessor.h"

using namespace AudioBench;

namespace
{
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
    setPlain (processor, VelmorParameterIds::wobble, 40.0f);
    setPlain (processor, VelmorParameterIds::wear, 50.0f);
    setPlain (processor, VelmorParameterIds::drive, 30.0f);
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

    reportFigures (state, cpuNanoseconds);
}

BENCHMARK (BM_ProcessorStereo48k512)->Unit (benchmark::kMicrosecond);
