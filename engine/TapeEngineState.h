#pragma once

#include "engine/TapeConstants.h"
#include "engine/TapeControls.h"
#include "engine/TapeModulation.h"
#include "engine/TapeOversampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// The four continuous controls, gliding linearly over one block from the values the previous
// block ended on to the ones written for it: each sample adds its step first, so the last
// sample of the block reaches the targets.
struct TapeRamps
{
    float wobble, wear, mix, drive;
    float wobbleStep, wearStep, mixStep, driveStep;

    void advance()
    {
        wobble += wobbleStep;
        wear += wearStep;
        mix += mixStep;
        drive += driveStep;
    }
};

// What both tape engines keep besides their channels: the rate, the controls, the modulation
// sources, the controls last seen (for the ramps), the random generator and the level meters.
// The fast engine follows the reference one value for value, so they share this state.
struct TapeEngineState : TapeControls, TapeModulation
{
    float sampleRate = 48000.0f;
    int delayLength = 5760;

    // The rate the engines run at for a requested one: at least 8 kHz (NaN too).
    static double rateFor (double requested)
    {
        return requested >= TapeConstants::lowestRate ? requested : TapeConstants::lowestRate;
    }

    // The preparation both engines share: sets the rate and the delay line's length (0.12 s)
    // for a requested rate and returns the oversampling filter designed for it.
    TapeOversampler prepareRate (double requested)
    {
        sampleRate = (float) rateFor (requested);
        delayLength = (int) (sampleRate * TapeConstants::delayLineSeconds);

        TapeOversampler design;
        design.design ((double) TapeOversampler::factor * (double) sampleRate,
                       std::min (TapeConstants::cutoffPerRate * (double) sampleRate, TapeConstants::highestCutoff));
        return design;
    }

    float lastWobble = -1.0f;
    float lastWear = -1.0f;
    float lastMix = -1.0f;
    float lastDrive = -1.0f;

    // The ramps of a block of numSamples (at least 1); the first block after a reset starts at
    // its targets.
    TapeRamps startRamps (int numSamples)
    {
        if (lastWobble < 0.0f)
        {
            lastWobble = wobble;
            lastWear = wear;
            lastMix = mix;
            lastDrive = drive;
        }

        const float blockLength = (float) numSamples;
        return { lastWobble,
                 lastWear,
                 lastMix,
                 lastDrive,
                 stepOf (wobble - lastWobble, blockLength),
                 stepOf (wear - lastWear, blockLength),
                 stepOf (mix - lastMix, blockLength),
                 stepOf (drive - lastDrive, blockLength) };
    }

    // A ramp's step: the change over the block length. A control that holds (a change of zero,
    // of either sign) gives its zero without the division, which would start every block's
    // chain of dependent steps (zero divided by a positive length is that zero).
    static float stepOf (float change, float blockLength) { return change == 0.0f ? change : change / blockLength; }

    // After a block: the next one ramps from this one's targets.
    void endRamps()
    {
        lastWobble = wobble;
        lastWear = wear;
        lastMix = mix;
        lastDrive = drive;
    }

    // A block may be run in pieces with the controls unchanged between them: after
    // beginPieces (blockLength), the runs that follow ramp on where the last one stopped, as
    // one run of blockLength frames would, until they have covered it. A run takes its ramps
    // from rampsForRun and hands back where they stopped to endRun.
    void beginPieces (int blockLength)
    {
        pieceRamps = startRamps (blockLength);
        piecesLeft = blockLength;
    }

    TapeRamps rampsForRun (int numSamples) { return piecesLeft > 0 ? pieceRamps : startRamps (numSamples); }

    void endRun (const TapeRamps& stoppedAt, int numSamples)
    {
        if (piecesLeft > numSamples)
        {
            piecesLeft -= numSamples;
            pieceRamps = stoppedAt;
            return;
        }

        piecesLeft = 0;
        endRamps();
    }

    // The longest delay the modulation asks of the delay line at this rate, in samples, while
    // Wobble is at most 1: the centre, the wow at full depth with the drift at its extreme
    // (both oscillators and the drift stay within -1 and 1), and the jitter at full depth, with
    // two samples to spare for the rounding and the interpolation's second tap.
    int longestDelay() const
    {
        using namespace TapeConstants;
        const float modulation = (wowMilliseconds * (1.0f + driftDepth) + jitterMilliseconds) * millisecond;
        return (int) std::ceil ((baseDelaySeconds + modulation) * sampleRate) + 2;
    }

    // The generator's fixed seed, and its state after the last draw used.
    static constexpr std::uint32_t rngSeed = 0x5EED1234u;
    std::uint32_t rngState = rngSeed;

    float inputRms = 0.0f;
    float outputRms = 0.0f;

    // Of a block run in pieces: the frames still to run and where the ramps stopped.
    int piecesLeft = 0;
    TapeRamps pieceRamps {};

    // Back to the start of the modulation, the ramps and the meters; keeps the rate, the
    // controls and the random state.
    void resetModulation()
    {
        modulation() = TapeModulation {};
        lastWobble = lastWear = lastMix = lastDrive = -1.0f;
        piecesLeft = 0;

        inputRms = 0.0f;
        outputRms = 0.0f;
    }
};
