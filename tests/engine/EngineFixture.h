#pragma once

#include "engine/TapeEngine.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Small helpers for driving the engine the way the processor does.
namespace enginetest
{
    struct Controls
    {
        float wobble = 0.25f;
        float wear = 0.3f;
        float mix = 1.0f;
        float drive = 0.0f;
        int tapeType = 0;
    };

    struct Stereo
    {
        std::vector<float> left, right;
    };

    void applyControls (TapeEngine& engine, const Controls& controls);

    // A freshly constructed engine, prepared for the rate, with the controls written.
    TapeEngine makeEngine (double sampleRate, const Controls& controls = {});

    std::vector<float> sine (double sampleRate, double frequency, float peak, int numSamples, double phase = 0.0);

    // Deterministic white noise in [-amplitude, amplitude].
    std::vector<float> noise (int numSamples, float amplitude, std::uint32_t seed);

    // Processes the signal in place in blocks of blockSize (the last block may be shorter),
    // under the same denormal mode the processor uses.
    void processInBlocks (TapeEngine& engine, Stereo& signal, int blockSize);
    void processInBlocks (TapeEngine& engine, std::vector<float>& mono, int blockSize);

    double rms (const std::vector<float>& samples, std::size_t from, std::size_t to);

    // How many xorshift steps lead from one generator state to another (up to a limit).
    int drawsBetween (std::uint32_t from, std::uint32_t to, int limit = 1 << 20);

    bool bitEqual (const std::vector<float>& a, const std::vector<float>& b);
}
