#pragma once

#include <cstdint>

// What both tape engines keep besides their channels: the rate, the controls (plain 0..1
// values written by the owner before each call to process()), the modulation sources, the
// controls last seen (for the ramps), the random generator and the level meters. The fast
// engine follows the clear one value for value, so they share this state.
struct TapeEngineState
{
    float sampleRate = 48000.0f;

    // The rate the engines run at for a requested one: at least 8 kHz (NaN too).
    static double rateFor (double requested) { return requested >= 8000.0 ? requested : 8000.0; }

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

    // The generator's fixed seed, and its state after the last draw used.
    static constexpr std::uint32_t rngSeed = 0x5EED1234u;
    std::uint32_t rngState = rngSeed;

    float inputRms = 0.0f;
    float outputRms = 0.0f;

    // Back to the start of the modulation, the ramps and the meters; keeps the rate, the
    // controls and the random state.
    void resetModulation()
    {
        wowPhase = 0.0f;
        flutterPhase = 0.0f;
        drift = 0.0f;
        smoothNoise = 0.0f;
        driftTarget = 0.0f;
        driftCountdown = 0;
        jitterNoise = 0.0f;

        lastWobble = lastWear = lastMix = lastDrive = -1.0f;

        inputRms = 0.0f;
        outputRms = 0.0f;
    }
};
