#include "HostBench.h"

#include "AudioBenchMaterial.h"
#include "HostedPlugin.h"

#include <algorithm>
#include <cstdio>

namespace
{
    using namespace AudioBench;

    // CPU time of one pass over the material, in ns per stereo frame.
    double timeOnePass (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& material)
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        double cpuNanoseconds = 0.0;
        int frames = 0;

        for (int position = 0; position + blockSize <= material.getNumSamples(); position += blockSize)
        {
            block.copyFrom (0, 0, material, 0, position, blockSize);
            block.copyFrom (1, 0, material, 1, position, blockSize);
            midi.clear();

            const double started = threadCpuNanoseconds();
            plugin.processBlock (block, midi);
            cpuNanoseconds += threadCpuNanoseconds() - started;
            frames += blockSize;
        }

        return cpuNanoseconds / frames;
    }

    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        const auto middle = values.size() / 2;
        return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
    }

    void printRow (const juce::String& settings, const juce::String& name, double nsPerFrame)
    {
        const double realtime = 1e9 / (nsPerFrame * sampleRate);
        std::printf ("%-10s %-34s %10.1f %12.0f\n", settings.toRawUTF8(), name.toRawUTF8(), nsPerFrame, realtime);
    }
}

int runPeerBench (BenchSubject& ours, BenchSubject* peer, const std::vector<juce::StringArray>& settings,
                  const juce::StringArray& settingNames, int repetitions)
{
    const auto material = musicLike();

    if (! prepareStereo (*ours.plugin, sampleRate, blockSize) ||
        (peer != nullptr && ! prepareStereo (*peer->plugin, sampleRate, blockSize)))
    {
        std::fprintf (stderr, "velmor-host: a plug-in does not take stereo in and out\n");
        return 1;
    }

    std::printf ("%.0f Hz stereo, %d-sample blocks, %.1f s of music-like material, %d repetitions in turns; medians\n",
                 sampleRate, blockSize, material.getNumSamples() / sampleRate, repetitions);
    std::printf ("%-10s %-34s %10s %12s\n", "settings", "plug-in", "ns/frame", "realtime x");

    for (size_t s = 0; s < settings.size(); ++s)
    {
        juce::String error;

        if (! applyAssignments (*ours.plugin, settings[s], error))
        {
            std::fprintf (stderr, "velmor-host: %s\n", error.toRawUTF8());
            return 1;
        }

        // One untimed pass each, so that caches and parameter smoothing have settled.
        timeOnePass (*ours.plugin, material);

        if (peer != nullptr)
            timeOnePass (*peer->plugin, material);

        std::vector<double> ourTimes, peerTimes;

        for (int r = 0; r < repetitions; ++r)
        {
            ourTimes.push_back (timeOnePass (*ours.plugin, material));

            if (peer != nullptr)
                peerTimes.push_back (timeOnePass (*peer->plugin, material));
        }

        const double ourMedian = median (ourTimes);
        printRow (settingNames[(int) s], ours.name, ourMedian);

        if (peer != nullptr)
        {
            const double peerMedian = median (peerTimes);
            printRow (settingNames[(int) s], peer->name, peerMedian);
            std::printf ("%-10s %-34s %10.2f\n", settingNames[(int) s].toRawUTF8(), "ratio (peer / ours)",
                         peerMedian / ourMedian);
        }

        std::fflush (stdout);
    }

    return 0;
}
