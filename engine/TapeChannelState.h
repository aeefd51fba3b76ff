#pragma once

#include "engine/TapeOversampler.h"

#include <vector>

// Everything one channel of the tape path remembers between samples.
struct TapeChannelState
{
    std::vector<float> delayLine; // circular, delayLength samples; sized in prepare only
    int writeIndex = 0;
    float toneState = 0.0f; // wear low-pass
    float bumpState = 0.0f; // 110 Hz low-pass of the head bump
    float envelope = 0.0f;  // compression envelope
    float hissState = 0.0f; // 2 kHz low-pass of the hiss
    float dcInput = 0.0f;   // DC blocker
    float dcOutput = 0.0f;
    float lastDriven = 0.0f;      // previous driven sub-sample, for the hysteresis direction
    float hysteresisState = 0.0f; // -1 to 1
    TapeOversampler oversampler;

    // Zeroes the history but keeps the delay line's size and the filter taps.
    void reset();
};
