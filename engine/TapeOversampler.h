#pragma once

// 4x interpolation and decimation for one channel: a 64-tap Blackman-windowed sinc
// low-pass, used whole for decimation and split into four 16-tap phases for interpolation.
struct TapeOversampler
{
    static constexpr int factor = 4;
    static constexpr int numTaps = 64;
    static constexpr int tapsPerPhase = numTaps / factor;

    float prototype[numTaps] {};
    float phaseTaps[factor][tapsPerPhase] {};
    float upHistory[tapsPerPhase] {};
    int upIndex = 0;
    float downHistory[numTaps] {};
    int downIndex = 0;

    // Designs the filter for the given oversampled rate and cutoff, then clears the histories.
    void design (double oversampledRate, double cutoffHz);

    // Clears both histories and positions; the taps stay.
    void clear();

    // Feeds one base-rate sample and writes the four interpolated sub-samples.
    void interpolate (float input, float (&subSamples)[factor]);

    // Feeds four sub-samples and returns the one decimated base-rate sample.
    float decimate (const float (&subSamples)[factor]);
};
