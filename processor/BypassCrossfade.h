#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Host bypass without a click: keeps a copy of the unprocessed block and blends the processed
// signal into it (or back) over about 10 ms. Allocates only in prepare.
class BypassCrossfade
{
public:
    static constexpr double fadeSeconds = 0.01;

    // Sizes the copy of the input for up to maximumBlockSize samples per call.
    void prepare (double sampleRate, int maximumBlockSize, int numChannels);

    // Jumps to the given side without fading.
    void reset (bool bypassed);

    // True while the output is not simply the processed signal: fading, or bypassed.
    bool isActive (bool bypassed) const { return bypassed || position > 0; }

    // The most samples one keepInput/blend pair can take.
    int capacity() const { return dry.getNumSamples(); }

    // Copies the unprocessed samples [start, start + numSamples) of each channel.
    void keepInput (const juce::AudioBuffer<float>& buffer, int start, int numSamples);

    // Replaces the processed samples [start, start + numSamples) with the blend of processed
    // and kept input, moving one fade step per sample towards the requested side.
    void blend (juce::AudioBuffer<float>& buffer, int start, int numSamples, bool bypassed);

private:
    juce::AudioBuffer<float> dry;
    int fadeLength = 480;
    int position = 0; // 0: processed only, fadeLength: input only
};
