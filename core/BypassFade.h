#pragma once

// Host bypass without a click: blends the processed signal into the unprocessed input (or
// back) over about 10 ms with a smoothstep, one step per sample.
class BypassFade
{
public:
    static constexpr double fadeSeconds = 0.01;

    void prepare (double sampleRate);

    // Jumps to the given side without fading.
    void reset (bool bypassed);

    // True while the output is not simply the processed signal: fading, or bypassed.
    bool isActive (bool bypassed) const { return bypassed || position > 0; }

    // Replaces each channel's processed samples with the blend of processed and input,
    // moving one fade step per sample towards the requested side.
    void blend (float* const* processed, const float* const* input, int numChannels, int numSamples, bool bypassed);

private:
    int fadeLength = 480;
    int position = 0; // 0: processed only, fadeLength: input only
};
