/*
 * Measures the CPU cost of one or two hosted plug-ins on the same material and prints it as a
 * table. For each pair of settings and block size, runPeerBench prepares the instances, applies
 * the settings to ours, warms both up and then collects timed passes, which are reduced to
 * medians. The first failure to prepare or to apply a setting ends the whole run with exit code 1.
 */
#include "tests/host/HostBench.h"

#include "bench/AudioBenchMaterial.h"
#include "tests/host/HostedPlugin.h"

#include <algorithm>
#include <cstdio>

namespace
{
    using namespace AudioBench;

    // CPU time of one pass over the material, in ns per stereo frame. The blocks are processed
    // in place in a copy of the material, and the clock is read once per pass: reading a
    // thread's CPU time costs about as much as a short block.
    double timeOnePass (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& material, int blockLength)
    {
        juce::AudioBuffer<float> work (material);
        juce::MidiBuffer midi;
        // Rounded down to whole blocks: 1000 samples in blocks of 512 give 512 frames, and the
        // tail is not played. The result is divided by this count, so a block must not be longer
        // than the material.
        const int frames = material.getNumSamples() / blockLength * blockLength;

        // Read after the copy above, so that copying is not charged to the plug-in.
        const double started = threadCpuNanoseconds();

        for (int position = 0; position < frames; position += blockLength)
        {
            juce::AudioBuffer<float> block (work.getArrayOfWritePointers(), 2, position, blockLength);
            midi.clear();
            plugin.processBlock (block, midi);
        }

        return (threadCpuNanoseconds() - started) / frames;
    }

    // Taken by value because sorting reorders the list. It must not be empty, so callers need at
    // least one repetition. An even count averages the middle two: 4, 1, 3, 2 sorts to 1, 2, 3, 4
    // and gives 2.5.
    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        const auto middle = values.size() / 2;
        return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
    }

    void printRow (const juce::String& settings, int blockLength, const juce::String& name, double nsPerFrame)
    {
        // Seconds of audio handled per second of CPU: at 48 kHz, 100 ns per frame is 4.8 ms per
        // second of audio, or about 208 times realtime.
        const double realtime = 1e9 / (nsPerFrame * sampleRate);
        std::printf ("%-10s %6d %-34s %10.1f %12.0f\n", settings.toRawUTF8(), blockLength, name.toRawUTF8(), nsPerFrame,
                     realtime);
    }
}

int runPeerBench (BenchSubject& ours, BenchSubject* peer, const std::vector<BenchSettings>& settings,
                  const std::vector<int>& blockSizes, int repetitions)
{
    const auto material = musicLike();

    std::printf ("%.0f Hz stereo, %.1f s of music-like material, %d repetitions in turns; medians\n", sampleRate,
                 material.getNumSamples() / sampleRate, repetitions);
    std::printf ("%-10s %6s %-34s %10s %12s\n", "settings", "block", "plug-in", "ns/frame", "realtime x");

    for (const auto& setting : settings)
    {
        for (const int blockLength : blockSizes)
        {
            if (! prepareStereo (*ours.plugin, sampleRate, blockLength) ||
                (peer != nullptr && ! prepareStereo (*peer->plugin, sampleRate, blockLength)))
            {
                std::fprintf (stderr, "velmor-host: a plug-in does not take stereo in and out\n");
                return 1;
            }

            // After preparing: a format may start a prepared instance from its defaults.
            juce::String error;

            if (! applyAssignments (*ours.plugin, setting.assignments, error))
            {
                std::fprintf (stderr, "velmor-host: %s\n", error.toRawUTF8());
                return 1;
            }

            // Written for both values of the flag, so that one setting's compensation does not
            // carry over into the next.
            if (auto* latency = findParameter (*ours.plugin, "latency"))
                latency->setValueNotifyingHost (setting.latencyCompensation ? 1.0f : 0.0f);

            // One untimed pass each, so that caches and parameter smoothing have settled.
            timeOnePass (*ours.plugin, material, blockLength);

            if (peer != nullptr)
                timeOnePass (*peer->plugin, material, blockLength);

            std::vector<double> ourTimes, peerTimes;

            // Alternating the two spreads slow changes in the machine's speed over both, where
            // timing one after the other would favour one side.
            for (int r = 0; r < repetitions; ++r)
            {
                ourTimes.push_back (timeOnePass (*ours.plugin, material, blockLength));

                if (peer != nullptr)
                    peerTimes.push_back (timeOnePass (*peer->plugin, material, blockLength));
            }

            const double ourMedian = median (ourTimes);
            const auto& name = setting.name;
            printRow (name, blockLength, ours.name, ourMedian);

            if (peer != nullptr)
            {
                const double peerMedian = median (peerTimes);
                printRow (name, blockLength, peer->name, peerMedian);
                // Above 1 means ours is cheaper: 300 ns for the peer against 100 for ours prints
                // 3.00.
                std::printf ("%-10s %6d %-34s %10.2f\n", name.toRawUTF8(), blockLength, "ratio (peer / ours)",
                             peerMedian / ourMedian);
            }

            // Output to a pipe or file is normally held back in a buffer; flushing shows each
            // result as soon as it is ready.
            std::fflush (stdout);
        }
    }

    return 0;
}
