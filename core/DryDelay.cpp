/*
 * Delays each channel in place by a fixed number of samples through its own circular line: prepare
 * sizes the lines, and process swaps the samples through them.
 */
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

    // A zero delay or an unprepared channel leaves the samples untouched.
    if (line.empty())
        return;

    // Each sample trades places with the line's oldest: runs up to the line's end at a time.
    int position = positions[channel];

    for (int done = 0; done < numSamples;)
    {
        // With delay 5 and position 3, four samples take runs of 2 and 2, ending at position 2.
        const int run = std::min (numSamples - done, delay - position);
        std::swap_ranges (samples + done, samples + done + run, line.begin() + position);
        done += run;
        position = position + run == delay ? 0 : position + run;
    }

    positions[channel] = position;
}
