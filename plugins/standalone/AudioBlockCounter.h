#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <cstdint>

// Counts the audio device's callbacks, for the headless run's report. Registered beside the
// processor's player only when asked for: it adds silence to the output and takes no lock.
class AudioBlockCounter : public juce::AudioIODeviceCallback
{
public:
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputChannelData,
                                           int numOutputChannels, int numSamples,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        // The device manager mixes every callback's output; ours contributes nothing.
        for (int ch = 0; ch < numOutputChannels; ++ch)
            if (outputChannelData[ch] != nullptr)
                juce::FloatVectorOperations::clear (outputChannelData[ch], numSamples);

        blocks.fetch_add (1, std::memory_order_relaxed);
        frames.fetch_add ((std::uint64_t) numSamples, std::memory_order_relaxed);
    }

    void audioDeviceAboutToStart (juce::AudioIODevice* device) override
    {
        sampleRate.store (device->getCurrentSampleRate());
        blockSize.store (device->getCurrentBufferSizeSamples());
    }

    void audioDeviceStopped() override {}

    std::atomic<std::uint64_t> blocks { 0 };
    std::atomic<std::uint64_t> frames { 0 };
    std::atomic<double> sampleRate { 0.0 };
    std::atomic<int> blockSize { 0 };
};
