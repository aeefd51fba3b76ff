/*
 * Builds one low-pass filter and runs it in both directions, each with its own circular history.
 * The taps start at zero, so design() has to come before the first sample; after that
 * interpolate() and decimate() each move only their own history and position.
 */
#include "engine/TapeOversampler.h"

#include <cmath>

void TapeOversampler::design (double oversampledRate, double cutoffHz)
{
    const double pi = 3.14159265358979323846;
    const double fc = cutoffHz / oversampledRate;
    double sum = 0.0;

    for (int i = 0; i < numTaps; ++i)
    {
        const double d = i - 31.5;
        const double s = std::abs (d) < 1e-9 ? 2.0 * fc : std::sin (2.0 * pi * fc * d) / (pi * d);
        const double w = 0.42 - 0.5 * std::cos (2.0 * pi * i / 63.0) + 0.08 * std::cos (4.0 * pi * i / 63.0);
        prototype[i] = (float) (w * s);
        sum += (double) prototype[i];
    }

    for (int i = 0; i < numTaps; ++i)
        prototype[i] = (float) ((double) prototype[i] / sum);

    // The taps now sum to 1, so a phase of every fourth tap sums to about 1/4; the factor 4 brings
    // each phase back to about unity gain.
    for (int p = 0; p < factor; ++p)
        for (int k = 0; k < tapsPerPhase; ++k)
            phaseTaps[p][k] = 4.0f * prototype[4 * k + p];

    clear();
}

void TapeOversampler::clear()
{
    for (auto& h : upHistory)
        h = 0.0f;

    for (auto& h : downHistory)
        h = 0.0f;

    upIndex = 0;
    downIndex = 0;
}

void TapeOversampler::interpolate (float input, float (&subSamples)[factor])
{
    upHistory[upIndex] = input;

    for (int p = 0; p < factor; ++p)
    {
        float s = 0.0f;

        // The mask wraps negative indices because the length is a power of two: position 0 minus 1
        // gives 15.
        for (int k = 0; k < tapsPerPhase; ++k)
            s += phaseTaps[p][k] * upHistory[(upIndex - k) & (tapsPerPhase - 1)];

        subSamples[p] = s;
    }

    upIndex = (upIndex + 1) & (tapsPerPhase - 1);
}

float TapeOversampler::decimate (const float (&subSamples)[factor])
{
    for (int p = 0; p < factor; ++p)
    {
        downHistory[downIndex] = subSamples[p];
        downIndex = (downIndex + 1) & (numTaps - 1);
    }

    float y = 0.0f;

    // downIndex already points past the newest sub-sample, hence the extra 1.
    for (int k = 0; k < numTaps; ++k)
        y += prototype[k] * downHistory[(downIndex - 1 - k) & (numTaps - 1)];

    return y;
}
