// The AVX2 kernel. Only its own functions are compiled for AVX2 and FMA: everything it shares
// with the rest of the library (headers, the standard library) is included before the target
// switch, so no inline function that other code may link to is built with instructions an
// older processor lacks. FastTapeEngine calls it only where the processor has both.

#include "engine/FastTapeEngine.h"
#include "engine/FastMathConstants.h"
#include "engine/TapeCoefficients.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,fma")
#endif

#include "engine/SimdAvx2.h"
#include "engine/FastVectorMath.h"
#include "engine/FastTapeKernel.h"

void processFastTapeAvx2 (FastTapeEngine& engine, float* left, float* right, int numSamples)
{
    FastTapeKernel<SimdAvx2> (engine, left, right).run (numSamples);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
