#pragma once

#include "engine/TapeCoefficients.h"
#include "engine/TapeConstants.h"

// The slowly moving sources that modulate the tape: the wow and flutter oscillators, the drift
// that scales the wow's depth, the smoothed noise that scales the flutter's and the jitter of
// the delay time. Both engines step them by this one definition.
struct TapeModulation
{
    float wowPhase = 0.0f;
    float flutterPhase = 0.0f;
    float drift = 0.0f;
    float smoothNoise = 0.0f;
    float driftTarget = 0.0f;
    int driftCountdown = 0;
    float jitterNoise = 0.0f;

    // One sample's step, in two parts around the sample's random draws: first the drift's
    // countdown (when it runs out, the caller draws a new drift target), then two more draws r1
    // and r2 (in this order) with which the sources glide and the oscillators advance. The fast
    // engine takes its draws from a ring in its own loop, hence no callback here.
    bool driftTargetDue (const TapeBlockConstants& block)
    {
        if (--driftCountdown < 1)
        {
            driftCountdown = block.driftInterval;
            return true;
        }

        return false;
    }

    void glide (const TapeBlockConstants& block, float r1, float r2)
    {
        using namespace TapeConstants;

        drift = drift + (driftTarget - drift) * driftGlide;
        smoothNoise = smoothNoise + (r1 - smoothNoise) * smoothNoiseGlide;
        jitterNoise = r2 * (1.0f - block.k140) + block.k140 * jitterNoise;

        wowPhase += block.wowIncrement;
        if (wowPhase > twoPi)
            wowPhase -= twoPi;

        flutterPhase += block.flutterIncrement;
        if (flutterPhase > twoPi)
            flutterPhase -= twoPi;
    }

    // The sources alone, for stepping them in a copy.
    TapeModulation& modulation() { return *this; }
};

// One sample's modulation depths at a Wobble value. The fast engine computes the same formulas
// on vectors, with the same constants in the same order.
namespace TapeDepths
{
    // The wow's depth in samples, its size wandering with the drift.
    inline float wow (float wobble, float fs, float drift)
    {
        using namespace TapeConstants;
        return wobble * wowMilliseconds * millisecond * fs * (1.0f + driftDepth * drift);
    }

    // The jitter of the delay time in samples.
    inline float jitter (float wobble, float fs, float jitterNoise)
    {
        using namespace TapeConstants;
        return wobble * jitterMilliseconds * millisecond * fs * jitterNoise;
    }

    // The amplitude flutter's depth, relative, scaled by the smoothed noise.
    inline float flutter (float wobble, float smoothNoise)
    {
        using namespace TapeConstants;
        return (1.0f + flutterNoiseDepth * smoothNoise) * (wobble * flutterDepth);
    }
}
