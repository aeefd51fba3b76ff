/*
 * Takes y through stages that each read the previous result and keep their memory in ch, so it has
 * to run exactly once per sample and channel, in time order, after the wow delay and before
 * outputStage.
 */
#pragma once

#include "engine/TapeChannelState.h"
#include "engine/TapeCoefficients.h"

#include <cmath>

// Head bump, level-dependent compression, 4x oversampled tanh saturation with bias and
// hysteresis, make-up gain and DC blocker, for one sample of one channel.
inline float headStage (TapeChannelState& ch, const TapeBlockConstants& block, const TapeSampleCoefficients& c, float y)
{
    ch.bumpState = ch.bumpState + (y - ch.bumpState) * block.k110;
    y = y + ch.bumpState * c.bumpAmount;

    const float a = std::abs (y);

    if (a > ch.envelope)
        ch.envelope = ch.envelope + (a - ch.envelope) * block.k80;
    else
        ch.envelope = ch.envelope + (a - ch.envelope) * block.k6;

    y = y * (1.0f / (ch.envelope * c.compression + 1.0f));

    float sub[TapeOversampler::factor];
    ch.oversampler.interpolate (y, sub);

    for (auto& s : sub)
    {
        const float g = c.preGain * s;
        // An unchanged sub-sample counts as rising, so silence pulls the state toward 1.
        const float direction = g - ch.lastDriven >= 0.0f ? 1.0f : -1.0f;
        ch.hysteresisState = ch.hysteresisState + (direction - ch.hysteresisState) * block.kHys;
        // tanh (bias) is not quite bias, so a small constant offset remains here; the DC blocker
        // below takes it out.
        s = std::tanh (g + c.bias - ch.hysteresisState * c.hysteresisAmount) - c.bias;
        ch.lastDriven = g;
    }

    y = ch.oversampler.decimate (sub);
    y = y * c.makeUp;

    const float out = (y - ch.dcInput) + TapeConstants::dcBlockerPole * ch.dcOutput;
    ch.dcInput = y;
    ch.dcOutput = out;
    return out;
}
