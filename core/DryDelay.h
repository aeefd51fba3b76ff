#pragma once

#include "core/CoreChannels.h"

#include <vector>

// Delays the unprocessed signal by the tape path's latency, so that a blend of the two and
// the bypassed output keep the track's timing. Allocates only in prepare.
class DryDelay
{
public:
    void prepare (int maximumChannels, int delaySamples);
    void reset();

    // Replaces samples with the samples of delaySamples ago, for one channel.
    void process (int channel, float* samples, int numSamples);

private:
    std::vector<float> lines[maximumCoreChannels];
    int positions[maximumCoreChannels] {};
    int delay = 0;
};
