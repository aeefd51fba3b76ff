#pragma once

#include "engine/TapeChannelState.h"
#include "engine/TapeEngineState.h"

// The reference engine: the tape chain computed sample by sample, stage by stage, exactly as
// written. All arithmetic is single precision and evaluated in the written order, so a given
// input always yields the same bits; the fast engine is held to it.
// The NOLINT: see FastTapeEngine.
struct ReferenceTapeEngine : TapeEngineState // NOLINT(bugprone-reserved-identifier,readability-identifier-naming)
{
    TapeChannelState channels[2];

    // Sizes the delay lines and designs the filters for a sample rate, then resets.
    // The only operation that allocates.
    void prepare (double newSampleRate, int maximumBlockSize);

    // Clears all signal history and modulation; keeps sizes, filters and the random state.
    void reset();

    // Back to the state of a newly prepared engine: reset() and the random generator at its
    // seed, so that every start of processing gives the same output for the same input.
    void restart();

    // The modulation, the ramps and the generator as after restart(); the signal's memory
    // (delay lines, filters, hysteresis) kept.
    void restartModulation();

    // Runs the tape chain in place. right may be null for a mono stream.
    void process (float* left, float* right, int numSamples);

    // One xorshift32 step, returned as a float in [-1, 1].
    float nextRandom();
};
