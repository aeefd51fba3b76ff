/*
 * Builds a temporary SSE2 kernel for each call and runs numSamples through it.
 */
#include "engine/FastTapeKernel.h"
#include "engine/SimdSse2.h"

void processFastTapeSse2 (FastTapeEngine& engine, float* left, float* right, int numSamples)
{
    FastTapeKernel<SimdSse2> (engine, left, right).run (numSamples);
}
