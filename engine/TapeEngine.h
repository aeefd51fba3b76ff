#pragma once

#include "engine/TapeChannelState.h"

#include <cstdint>

// The tape emulation's state and its real-time entry point. Controls are plain 0..1
// values written by the owner before each call to process(); all arithmetic is single
// precision and evaluated in the written order, so a given input always yields the same bits.
struct TapeEngine
{
    float sampleRate = 48000.0f;
    int delayLength = 5760;
    int tapeType = 0;

    float wobble = 0.25f;
    float wear = 0.3f;
    float mix = 1.0f;
    float drive = 0.0f;

    float wowPhase = 0.0f;
    float flutterPhase = 0.0f;
    float drift = 0.0f;
    float smoothNoise = 0.0f;
    float driftTarget = 0.0f;
    int driftCountdown = 0;
    float jitterNoise = 0.0f;

    float lastWobble = -1.0f;
    float lastWear = -1.0f;
    float lastMix = -1.0f;
    float lastDrive = -1.0f;

    std::uint32_t rngState = 0x5EED1234u;

    float inputRms = 0.0f;
    float outputRms = 0.0f;

    TapeChannelState channels[2];

    // Sizes the delay lines and designs the filters for a sample rate, then resets.
    // The only operation that allocates.
    void prepare (double newSampleRate, int maximumBlockSize);

    // Clears all signal history and modulation; keeps sizes, filters and the random state.
    void reset();

    // Runs the tape chain in place. right may be null for a mono stream.
    void process (float* left, float* right, int numSamples);

    // One xorshift32 step, returned as a float in [-1, 1].
    float nextRandom();
};
