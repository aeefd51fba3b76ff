/*
 * Renders the tape effect in place, one sample at a time: the controls ramp, the shared modulation
 * advances, then each channel passes through the wow delay, the head stage and the output stage.
 * prepare has to come before process, which otherwise leaves the buffers alone and reports zero
 * levels. Both channels share the oscillators, drift and random generator but keep their own
 * signal history. The order of random draws is part of the result, so moving one changes the
 * output.
 */
#include "engine/TapeEngine.h"

#include "engine/HeadStage.h"
#include "engine/OutputStage.h"
#include "engine/TapeCoefficients.h"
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

void TapeEngine::prepare (double newSampleRate, int /*maximumBlockSize: the engine works per sample*/)
{
    // Everything below derives from the rate that rateFor returns, not from the one requested.
    newSampleRate = rateFor (newSampleRate);
    sampleRate = (float) newSampleRate;
    delayLength = (int) (sampleRate * 0.12f);

    const double oversampledRate = 4.0 * (double) sampleRate;
    // At 44.1 kHz the first term wins with 19845 Hz; at 48 kHz it would be 21600, so the 20 kHz
    // cap applies.
    const double cutoffHz = std::min (0.45 * (double) sampleRate, 20000.0);

    for (auto& ch : channels)
    {
        ch.delayLine.assign ((size_t) delayLength, 0.0f);
        ch.oversampler.design (oversampledRate, cutoffHz);
    }

    reset();
}

void TapeEngine::reset()
{
    for (auto& ch : channels)
        ch.reset();

    resetModulation();
}

void TapeEngine::restart()
{
    reset();
    // reset leaves the generator where it was; reseeding makes the noise sequence repeat.
    rngState = rngSeed;
}

float TapeEngine::nextRandom()
{
    return nextTapeRandom (rngState);
}

void TapeEngine::process (float* left, float* right, int numSamples)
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

    // A negative lastWobble means there is no earlier block to ramp from, so the ramps start at
    // their targets and the steps become zero.
    if (lastWobble < 0.0f)
    {
        lastWobble = wobble;
        lastWear = wear;
        lastMix = mix;
        lastDrive = drive;
    }

    const float blockLength = (float) numSamples;
    const float wobbleStep = (wobble - lastWobble) / blockLength;
    const float wearStep = (wear - lastWear) / blockLength;
    const float mixStep = (mix - lastMix) / blockLength;
    const float driveStep = (drive - lastDrive) / blockLength;

    float wobbleNow = lastWobble;
    float wearNow = lastWear;
    float mixNow = lastMix;
    float driveNow = lastDrive;

    // The right channel's oscillators run ahead of the left's.
    constexpr float wowOffset[2] { 0.0f, 0.9f };
    constexpr float flutterOffset[2] { 0.0f, 1.9f };

    for (int i = 0; i < numSamples; ++i)
    {
        // Advancing before use makes the block's last sample reach the target: 0.2 to 0.6 over
        // four samples gives 0.3, 0.4, 0.5, 0.6.
        wobbleNow += wobbleStep;
        wearNow += wearStep;
        mixNow += mixStep;
        driveNow += driveStep;

        const auto coeffs = TapeSampleCoefficients::make (wearNow, driveNow, tape, fs, block);

        // Reloading with the interval gives one new target per driftInterval samples, about 2400
        // at 48 kHz. This extra draw comes before r1 and r2.
        if (--driftCountdown < 1)
        {
            driftCountdown = block.driftInterval;
            driftTarget = nextRandom();
        }

        // Each sample takes these two draws plus one per channel, so mono and stereo runs consume
        // the sequence at different speeds and their noise differs.
        const float r1 = nextRandom();
        const float r2 = nextRandom();

        drift = drift + (driftTarget - drift) * 0.0006f;
        smoothNoise = smoothNoise + (r1 - smoothNoise) * 0.004f;
        // The weights add up to 1, so jitterNoise stays within the range of the draws, which
        // bounds the delay below.
        jitterNoise = r2 * (1.0f - block.k140) + block.k140 * jitterNoise;

        // Wrapping keeps the phase small, where a float still resolves the tiny steps; one
        // subtraction is enough because a step is far less than a turn.
        wowPhase += block.wowIncrement;
        if (wowPhase > TapeTables::twoPi)
            wowPhase -= TapeTables::twoPi;

        flutterPhase += block.flutterIncrement;
        if (flutterPhase > TapeTables::twoPi)
            flutterPhase -= TapeTables::twoPi;

        const float wowDepth = (wobbleNow + wobbleNow) * 0.001f * fs * (1.0f + 0.3f * drift);
        const float jitterDepth = wobbleNow * 0.08f * 0.001f * fs * jitterNoise;
        const float flutterDepth = (1.0f + 0.4f * smoothNoise) * (wobbleNow * 0.01f);
        const float oneMinusMix = 1.0f - mixNow;

        for (int c = 0; c < channelCount; ++c)
        {
            auto& ch = channels[c];
            float& sample = buffers[c][i];

            // A stray NaN or infinity would otherwise live on in the delay line and every
            // filter state; one bad sample must not silence the effect for good.
            const float x = std::isfinite (sample) ? sample : 0.0f;

            // x, not sample, feeds the level, the delay and the dry path, because sample is
            // overwritten in place further down.
            inputSum += (double) x * (double) x;

            const float wowAngle = wowPhase + wowOffset[c];
            const float flutterAngle = flutterPhase + flutterOffset[c];

            // At 48 kHz and full Wobble the base is 384 samples, the wow swings up to 124.8 and
            // the jitter up to 3.84. The delay therefore stays between about 255 and 513, well
            // inside a line of about 5760.
            const float delay = std::sin (wowAngle) * wowDepth + block.baseDelay + jitterDepth;
            float y = wowFlutterDelay (ch, delayLength, delay, x);
            y = headStage (ch, block, coeffs, y);

            const float noise = nextRandom();
            const float out =
                outputStage (ch, block, coeffs, y, noise, x, mixNow, oneMinusMix, flutterDepth, flutterAngle);
            sample = out;
            outputSum += (double) out * (double) out;
        }
    }

    // Stores the targets rather than the ramped values, so rounding built up by the additions does
    // not carry into the next block.
    lastWobble = wobble;
    lastWear = wear;
    lastMix = mix;
    lastDrive = drive;

    // Levels average over both channels together; the early return guarantees a nonzero count.
    const double count = (double) channelCount * (double) numSamples;
    inputRms = (float) std::sqrt (inputSum / count);
    outputRms = (float) std::sqrt (outputSum / count);
}
