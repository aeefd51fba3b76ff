/*
 * Supplies the Ops interface that templates such as FastVectorMath are written against, with one
 * __m256 register as the vector type. SimdSse2 offers the same operation names at four lanes, so
 * one template compiles for either width. Arithmetic works lane by lane, while the folding and
 * reordering helpers must allow for AVX2 treating a register as two 128-bit halves. The sine goes
 * through double precision, half a vector at a time, and narrows back to float.
 */
#pragma once

// Eight-lane float operations for the fast engine's AVX2 path. Only the translation unit
// whose functions are compiled for AVX2 and FMA includes this header.

#include "engine/FastMathConstants.h"

#include <immintrin.h>

struct SimdAvx2
{
    using V = __m256;
    static constexpr int width = 8;

    // Neither load nor store needs an aligned pointer, but both touch eight consecutive floats, so
    // a shorter tail needs other handling.
    static V load (const float* p) { return _mm256_loadu_ps (p); }
    static void store (float* p, V v) { _mm256_storeu_ps (p, v); }
    static V set1 (float x) { return _mm256_set1_ps (x); }
    static V add (V a, V b) { return _mm256_add_ps (a, b); }
    static V sub (V a, V b) { return _mm256_sub_ps (a, b); }
    static V mul (V a, V b) { return _mm256_mul_ps (a, b); }
    static V div (V a, V b) { return _mm256_div_ps (a, b); }
    // If either operand is NaN, min and max return the second one. FastVectorMath::tanh relies on
    // operand order here: min (x, limit) turns a NaN lane into the limit.
    static V min (V a, V b) { return _mm256_min_ps (a, b); }
    static V max (V a, V b) { return _mm256_max_ps (a, b); }

    // a * b + c, fused.
    static V madd (V a, V b, V c) { return _mm256_fmadd_ps (a, b, c); }
    // Rounds once, like a lane of madd, so scalar leftovers get the same bits as vector lanes for
    // the same operands.
    static float maddScalar (float a, float b, float c)
    {
        return _mm_cvtss_f32 (_mm_fmadd_ss (_mm_set_ss (a), _mm_set_ss (b), _mm_set_ss (c)));
    }

    // Both comparisons give a lane of all ones for true and all zeros for false; a NaN operand
    // compares false.
    static V greaterOrEqual (V a, V b) { return _mm256_cmp_ps (a, b, _CMP_GE_OQ); }
    static V less (V a, V b) { return _mm256_cmp_ps (a, b, _CMP_LT_OQ); }
    // The blend looks only at each mask lane's sign bit, and the intrinsic takes the false value
    // first.
    static V select (V mask, V ifTrue, V ifFalse) { return _mm256_blendv_ps (ifFalse, ifTrue, mask); }

    // Whole part, toward zero, as a float.
    static V truncate (V x) { return _mm256_round_ps (x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }

    // The lanes 0, 1, 2, ... as floats.
    static V laneIndices() { return _mm256_setr_ps (0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f); }

    // table[index] for each lane; the indices are whole numbers held as floats.
    static V gather (const float* table, V index)
    {
        // The scale of 4 is the size of a float: index 3.0 reads at byte offset 12. Nothing checks
        // bounds, so each lane must hold a valid index.
        return _mm256_i32gather_ps (table, _mm256_cvttps_epi32 (index), 4);
    }

    static float largest (V x)
    {
        // Folds eight candidates to four, then two, then one.
        auto m = _mm_max_ps (_mm256_castps256_ps128 (x), _mm256_extractf128_ps (x, 1));
        m = _mm_max_ps (m, _mm_movehl_ps (m, m));
        m = _mm_max_ss (m, _mm_shuffle_ps (m, m, 1));
        return _mm_cvtss_f32 (m);
    }

    // Writes four rows of eight samples in time order: out[4 i + p] = row p, lane i.
    static void interleave4 (V r0, V r1, V r2, V r3, float* out)
    {
        // Unpacking works within each 128-bit half, so t0 holds samples 0 and 1 of rows 0 and 1 in
        // its low half, and samples 4 and 5 in its high half.
        const auto t0 = _mm256_unpacklo_ps (r0, r1);
        const auto t1 = _mm256_unpackhi_ps (r0, r1);
        const auto t2 = _mm256_unpacklo_ps (r2, r3);
        const auto t3 = _mm256_unpackhi_ps (r2, r3);
        // Each u now holds two complete groups of four rows: u0 has samples 0 and 4, u1 has 1 and
        // 5, u2 has 2 and 6, u3 has 3 and 7. The permutes below put the low halves first, then the
        // high ones, to restore time order.
        const auto u0 = _mm256_shuffle_ps (t0, t2, 0x44);
        const auto u1 = _mm256_shuffle_ps (t0, t2, 0xee);
        const auto u2 = _mm256_shuffle_ps (t1, t3, 0x44);
        const auto u3 = _mm256_shuffle_ps (t1, t3, 0xee);
        store (out, _mm256_permute2f128_ps (u0, u1, 0x20));
        store (out + 8, _mm256_permute2f128_ps (u2, u3, 0x20));
        store (out + 16, _mm256_permute2f128_ps (u0, u1, 0x31));
        store (out + 24, _mm256_permute2f128_ps (u2, u3, 0x31));
    }

    // Lane j of the result is the sum of the lanes of sums[j], added in a fixed order.
    static V sumEach (const V (&sums)[width])
    {
        // Each half of a holds partial sums for sums[0] to sums[3], lanes 0 to 3 in the low half
        // and 4 to 7 in the high half. The order is ((0+1)+(2+3)) + ((4+5)+(6+7)); changing it can
        // change the last bits.
        const auto a = _mm256_hadd_ps (_mm256_hadd_ps (sums[0], sums[1]), _mm256_hadd_ps (sums[2], sums[3]));
        const auto b = _mm256_hadd_ps (_mm256_hadd_ps (sums[4], sums[5]), _mm256_hadd_ps (sums[6], sums[7]));
        return _mm256_add_ps (_mm256_permute2f128_ps (a, b, 0x20), _mm256_permute2f128_ps (a, b, 0x31));
    }

    // Sum of squares of the lanes, in double.
    struct SquareSum
    {
        __m256d low, high;

        SquareSum()
            : low (_mm256_setzero_pd()),
              high (_mm256_setzero_pd())
        {
        }

        void add (V v)
        {
            // A float's 24-bit significand squares to at most 48 bits, which a double holds
            // exactly, so only the additions round.
            const auto lo = _mm256_cvtps_pd (_mm256_castps256_ps128 (v));
            const auto hi = _mm256_cvtps_pd (_mm256_extractf128_ps (v, 1));
            low = _mm256_add_pd (low, _mm256_mul_pd (lo, lo));
            high = _mm256_add_pd (high, _mm256_mul_pd (hi, hi));
        }

        double total() const
        {
            alignas (32) double lanes[4];
            _mm256_store_pd (lanes, _mm256_add_pd (low, high));
            return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
        }
    };

    static V sin (V x)
    {
        const auto lo = sinDouble (_mm256_cvtps_pd (_mm256_castps256_ps128 (x)));
        const auto hi = sinDouble (_mm256_cvtps_pd (_mm256_extractf128_ps (x, 1)));
        return _mm256_set_m128 (_mm256_cvtpd_ps (hi), _mm256_cvtpd_ps (lo));
    }

private:
    static __m256d setd (double x) { return _mm256_set1_pd (x); }

    // For |x| below 120; see FastMathConstants.
    static __m256d sinDouble (__m256d x)
    {
        using namespace FastMathConstants;
        // The product is a count of quarter turns with 24 fraction bits. Adding 0x800000, one
        // half, before the arithmetic shift rounds to the nearest quadrant, for negative x too.
        // For x = 3, 1.91 quarter turns give n = 2 and r = 3 - pi, about -0.14; the even quadrant
        // takes sin (r), and the flip yields 0.141.
        auto n = _mm256_cvttpd_epi32 (_mm256_mul_pd (x, setd (twoOverPiScaled)));
        n = _mm_srai_epi32 (_mm_add_epi32 (n, _mm_set1_epi32 (0x800000)), 24);
        const auto r = _mm256_fnmadd_pd (_mm256_cvtepi32_pd (n), setd (halfPi), x);
        const auto r2 = _mm256_mul_pd (r, r);

        const auto r3 = _mm256_mul_pd (r2, r);
        const auto r5 = _mm256_mul_pd (r2, r3);
        const auto sinTail = _mm256_fmadd_pd (r2, setd (s3), setd (s2));
        const auto sinValue = _mm256_fmadd_pd (sinTail, r5, _mm256_fmadd_pd (r3, setd (s1), r));

        const auto r4 = _mm256_mul_pd (r2, r2);
        const auto r6 = _mm256_mul_pd (r2, r4);
        const auto cosHead = _mm256_fmadd_pd (r2, setd (c1), setd (c0));
        const auto cosTail = _mm256_fmadd_pd (r2, setd (c4), setd (c3));
        const auto cosValue = _mm256_fmadd_pd (cosTail, r6, _mm256_fmadd_pd (r4, setd (c2), cosHead));

        // Odd quadrants take the cosine; quadrants 2 and 3 flip the sign.
        const auto n64 = _mm256_cvtepi32_epi64 (n);
        const auto odd = _mm256_castsi256_pd (
            _mm256_cmpeq_epi64 (_mm256_and_si256 (n64, _mm256_set1_epi64x (1)), _mm256_set1_epi64x (1)));
        // Bit 1 of n moves to bit 63, the sign of a double. Without the mask, bit 0 would land in
        // the exponent.
        const auto sign = _mm256_castsi256_pd (_mm256_slli_epi64 (_mm256_and_si256 (n64, _mm256_set1_epi64x (2)), 62));
        return _mm256_xor_pd (_mm256_blendv_pd (sinValue, cosValue, odd), sign);
    }
};
