#pragma once

#include "engine/TapeConstants.h"
#include "engine/TapeOversampler.h"
#include "engine/TapeTables.h"

#include <algorithm>
#include <cmath>

// Constants that depend only on the sample rate and the tape type: computed once per block.
struct TapeBlockConstants
{
    float wowIncrement;     // phase step of the 0.8 Hz wow
    float flutterIncrement; // phase step of the 10 Hz flutter
    float k140;             // jitter smoothing
    float baseDelay;        // 8 ms in samples
    float k110;             // head bump low-pass
    float k80;              // envelope attack
    float k6;               // envelope release
    float kHys;             // hysteresis follower at the oversampled rate
    float hysteresisScale;
    float k2000;       // hiss colouring low-pass
    int driftInterval; // samples between drift targets (0.05 s)

    static TapeBlockConstants make (float fs, int tapeType)
    {
        using namespace TapeConstants;

        TapeBlockConstants c;
        c.wowIncrement = phaseStep (wowHz, fs);
        c.flutterIncrement = phaseStep (flutterHz, fs);
        c.k140 = onePole (jitterHz, fs);
        c.baseDelay = baseDelaySeconds * fs;
        c.k110 = onePole (headBumpHz, fs);
        c.k80 = onePole (envelopeAttackHz, fs);
        c.k6 = onePole (envelopeReleaseHz, fs);
        c.kHys = onePole (hysteresisHz, fs * (float) TapeOversampler::factor);
        c.hysteresisScale = TapeTables::hysteresis[tapeType] * 0.02f;
        c.k2000 = onePole (hissColourHz, fs);
        c.driftInterval = (int) (fs * driftIntervalSeconds);
        return c;
    }
};

// Coefficients that follow the ramped Wear and Drive: computed once per sample and shared
// by both channels. They draw no random numbers.
struct TapeSampleCoefficients
{
    // head stage
    float curve;
    float bias;
    float driveGain;
    float preGain;
    float makeUp;
    float hysteresisAmount;
    float compression;
    float bumpAmount;

    // output stage
    float kTone;
    float hissGain;

    static TapeSampleCoefficients make (float wearNow, float driveNow, int tapeType, float fs,
                                        const TapeBlockConstants& block)
    {
        TapeSampleCoefficients c;
        c.curve = (wearNow * 2.5f + 1.0f) * TapeTables::saturation[tapeType];
        c.bias = std::tanh (wearNow * 0.05f * c.curve);
        c.driveGain = std::pow (10.0f, driveNow * 12.0f / 20.0f);
        c.preGain = c.driveGain * c.curve;
        c.makeUp = (1.04f / std::max ((1.0f - c.bias * c.bias) * c.curve, 0.25f)) * (1.0f / c.driveGain);
        c.hysteresisAmount = block.hysteresisScale * wearNow;
        c.compression = wearNow * 1.5f;
        c.bumpAmount = (wearNow * 0.6f + 0.4f) * 0.45f;

        const float w = std::clamp (wearNow, 0.0f, 1.0f);
        const float cutoff = std::min (15000.0f * std::pow (0.14666666f, w) * TapeTables::cutoff[tapeType], 0.45f * fs);
        c.kTone = TapeConstants::onePole (cutoff, fs);
        c.hissGain = wearNow * wearNow * 0.0008f;
        return c;
    }
};
