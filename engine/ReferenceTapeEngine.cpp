#include "engine/ReferenceTapeEngine.h"

#include "engine/HeadStage.h"
#include "engine/OutputStage.h"
#include "engine/TapeCoefficients.h"
#include "engine/TapeConstants.h"
#include "engine/TapeModulation.h"
#include "engine/TapeRandom.h"
#include "engine/WowFlutterDelay.h"

#include <algorithm>
#include <cmath>

void TapeChannelState::reset()
{
    std::fill (delayLine.begin(), delayLine.end(), 0.0f);
    writeIndex = 0;
    toneState = 0.0f;
    bumpState = 0.0f;
    envelope = 0.0f;
    hissState = 0.0f;
    dcInput = 0.0f;
    dcOutput = 0.0f;
    lastDriven = 0.0f;
    hysteresisState = 0.0f;
    oversampler.clear();
}

void ReferenceTapeEngine::prepare (double newSampleRate, int /*maximumBlockSize: the engine works per sample*/)
{
    const auto design = prepareRate (newSampleRate);

    for (auto& ch : channels)
    {
        ch.delayLine.assign ((size_t) delayLength, 0.0f);
        ch.oversampler = design;
    }

    reset();
}

void ReferenceTapeEngine::reset()
{
    for (auto& ch : channels)
        ch.reset();

    resetModulation();
}

void ReferenceTapeEngine::restart()
{
    reset();
    rngState = rngSeed;
}

void ReferenceTapeEngine::restartModulation()
{
    resetModulation();
    rngState = rngSeed;
}

float ReferenceTapeEngine::nextRandom()
{
    return nextTapeRandom (rngState);
}

void ReferenceTapeEngine::process (float* left, float* right, int numSamples)
{
    // An unprepared engine has no delay lines to write into: treat it like an empty block.
    if (numSamples <= 0 || left == nullptr || channels[0].delayLine.empty())
    {
        inputRms = outputRms = 0.0f;
        return;
    }

    float* const buffers[2] { left, right };
    const int channelCount = right != nullptr ? 2 : 1;
    double inputSum = 0.0;
    double outputSum = 0.0;

    const float fs = sampleRate;
    // The owner clamps the tape type already; clamping again keeps the table reads in
    // bounds for any caller.
    const int tape = std::clamp (tapeType, 0, TapeTables::numTapeTypes - 1);
    const auto block = TapeBlockConstants::make (fs, tape);

    auto ramp = rampsForRun (numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        ramp.advance();

        const auto coeffs = TapeSampleCoefficients::make (ramp.wear, ramp.drive, tape, fs, block);

        if (driftTargetDue (block))
            driftTarget = nextRandom();

        const float r1 = nextRandom();
        const float r2 = nextRandom();
        glide (block, r1, r2);

        const float wowDepth = TapeDepths::wow (ramp.wobble, fs, drift);
        const float jitterDepth = TapeDepths::jitter (ramp.wobble, fs, jitterNoise);
        const float flutterDepth = TapeDepths::flutter (ramp.wobble, smoothNoise);
        const float oneMinusMix = 1.0f - ramp.mix;

        for (int c = 0; c < channelCount; ++c)
        {
            auto& ch = channels[c];
            float& sample = buffers[c][i];

            // A stray NaN or infinity would otherwise live on in the delay line and every
            // filter state; one bad sample must not silence the effect for good.
            const float x = std::isfinite (sample) ? sample : 0.0f;

            inputSum += (double) x * (double) x;

            // The right channel's oscillators run ahead of the left's.
            const float wowAngle = wowPhase + TapeConstants::wowOffset[c];
            const float flutterAngle = flutterPhase + TapeConstants::flutterOffset[c];

            const float delay = std::sin (wowAngle) * wowDepth + block.baseDelay + jitterDepth;
            float y = wowFlutterDelay (ch, delayLength, delay, x);
            y = headStage (ch, block, coeffs, y);

            const float noise = nextRandom();
            const float out =
                outputStage (ch, block, coeffs, y, noise, x, ramp.mix, oneMinusMix, flutterDepth, flutterAngle);
            sample = out;
            outputSum += (double) out * (double) out;
        }
    }

    endRun (ramp, numSamples);

    const double count = (double) channelCount * (double) numSamples;
    inputRms = (float) std::sqrt (inputSum / count);
    outputRms = (float) std::sqrt (outputSum / count);
}
