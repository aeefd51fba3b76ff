#pragma once

#include "core/VelmorCore.h"

#include <cstdint>
#include <vector>

// Stereo material and ways of running a core over it.
namespace CoreFixture
{
    struct Stereo
    {
        std::vector<float> left, right;

        int frames() const { return (int) left.size(); }
        float* const* pointers() { return channels; }
        void point();

        float* channels[2] {};
    };

    // Deterministic noise with a slow swell, loud enough to work the saturation.
    Stereo music (int numFrames, std::uint32_t seed = 1);

    // A core prepared at the rate and block size, its parameters by plain value.
    struct Settings
    {
        float wobble = 25.0f, wear = 30.0f, mix = 100.0f, tape = 0.0f, drive = 0.0f;
    };
    void apply (VelmorCore& core, const Settings& settings);

    // Runs the whole signal in place through the core in calls of callSize frames.
    void runInPlace (VelmorCore& core, Stereo& signal, int callSize, bool bypassed = false);

    bool bitEqual (const std::vector<float>& a, const std::vector<float>& b);
}
