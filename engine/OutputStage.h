#pragma once

#include "engine/TapeChannelState.h"
#include "engine/TapeCoefficients.h"

#include <cmath>

// Hiss, wear low-pass, amplitude flutter and the dry/wet mix, for one sample of one
// channel. noise is this channel's fresh random draw; dry is the undelayed input.
inline float outputStage (TapeChannelState& ch, const TapeBlockConstants& block, const TapeSampleCoefficients& c,
                          float y, float noise, float dry, float mixNow, float oneMinusMix, float flutterDepth,
                          float flutterAngle)
{
    ch.hissState = ch.hissState + (noise - ch.hissState) * block.k2000;
    const float pre = ch.hissState * c.hissGain + y;

    ch.toneState = ch.toneState + (pre - ch.toneState) * c.kTone;
    const float wet = ch.toneState;

    return ((std::sin (flutterAngle) * flutterDepth + 1.0f) * wet) * mixNow + oneMinusMix * dry;
}
