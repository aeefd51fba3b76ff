#include "core/DryDelay.h"

#include <algorithm>

void DryDelay::prepare (int maximumChannels, int delaySamples)
{
    delay = std::max (0, delaySamples);

    for (int c = 0; c < maximumCoreChannels; ++c)
        lines[c].assign (c < maximumChannels ? (std::size_t) delay : 0, 0.0f);

    reset();
}

void DryDelay::reset()
{
    for (int c = 0; c < maximumCoreChannels; ++c)
    {
        std::fill (lines[c].begin(), lines[c].end(), 0.0f);
        positions[c] = 0;
    }
}

void DryDelay::process (int channel, float* samples, int numSamples)
{
    auto& line = lines[channel];

    if (line.empty())
        return;

    int position = positions[channel];

    for (int i = 0; i < numSamples; ++i)
    {
        const float delayed = line[(std::size_t) position];
        line[(std::size_t) position] = samples[i];
        samples[i] = delayed;
        position = position + 1 == delay ? 0 : position + 1;
    }

    positions[channel] = position;
}
