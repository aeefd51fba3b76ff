#pragma once

#include <cmath>

// The tape chain's fixed numbers, written once for every engine. Each is the float (or double)
// the chain computes with, so that both engines and every build get the same bits.
namespace TapeConstants
{
    // 2 pi as every stage of the chain uses it.
    inline constexpr float twoPi = 6.2831855f;

    // Preparation: the lowest rate the chain runs at (lower requests and NaN run at it), each
    // channel's delay line, and the oversampling filter's cutoff, 0.45 of the base rate but
    // never above 20 kHz.
    inline constexpr double lowestRate = 8000.0;
    inline constexpr float delayLineSeconds = 0.12f;
    inline constexpr double cutoffPerRate = 0.45;
    inline constexpr double highestCutoff = 20000.0;

    // Modulation: the oscillators, the random drift that scales the wow's depth, the smoothed
    // noise that scales the flutter's, and the jitter of the delay time.
    inline constexpr float wowHz = 0.8f;
    inline constexpr float flutterHz = 10.0f;
    inline constexpr float jitterHz = 140.0f;
    inline constexpr float baseDelaySeconds = 0.008f;
    inline constexpr float driftIntervalSeconds = 0.05f;
    inline constexpr float driftGlide = 0.0006f;      // per sample, toward the drift target
    inline constexpr float smoothNoiseGlide = 0.004f; // per sample, toward a fresh draw
    inline constexpr float millisecond = 0.001f;
    inline constexpr float wowMilliseconds = 2.0f;     // wow depth at full Wobble
    inline constexpr float driftDepth = 0.3f;          // the drift's share of the wow depth
    inline constexpr float jitterMilliseconds = 0.08f; // jitter depth at full Wobble
    inline constexpr float flutterDepth = 0.01f;       // amplitude flutter at full Wobble
    inline constexpr float flutterNoiseDepth = 0.4f;   // the smoothed noise's share of it

    // The right channel's oscillators run ahead of the left's, in radians.
    inline constexpr float wowOffset[2] { 0.0f, 0.9f };
    inline constexpr float flutterOffset[2] { 0.0f, 1.9f };

    // Head and output stages.
    inline constexpr float headBumpHz = 110.0f;
    inline constexpr float envelopeAttackHz = 80.0f;
    inline constexpr float envelopeReleaseHz = 6.0f;
    inline constexpr float hysteresisHz = 1500.0f; // at the oversampled rate
    inline constexpr float hissColourHz = 2000.0f;
    inline constexpr float dcBlockerPole = 0.9995f;

    // The coefficient of a one-pole low-pass at hz for a rate: 1 - exp (-2 pi hz / rate).
    inline float onePole (float hz, float rate)
    {
        return 1.0f - std::exp (hz * -twoPi / rate);
    }

    // An oscillator's phase step per sample, in radians.
    inline float phaseStep (float hz, float rate)
    {
        return (hz / rate) * twoPi;
    }
}
