/*
 * Mirrors SimdAvx2 name for name on __m128, so code templated on Ops can switch width by changing
 * one type. Operations that SSE2 has no single instruction for are assembled from simpler ones:
 * selection from bit masks, table reads from four scalar loads, truncation from a round trip
 * through integers. Sine and the sum of squares split a vector into two pairs of doubles.
 */
#pragma once

// Four-lane float operations for the fast engine's SSE2 path, which every x86-64 processor
// runs. No fused multiply-add: products and sums are rounded separately.

#include "engine/FastMathConstants.h"

#include <emmintrin.h>

struct SimdSse2
{
    using V = __m128;
    static constexpr int width = 4;

    static V load (const float* p) { return _mm_loadu_ps (p); }
    static void store (float* p, V v) { _mm_storeu_ps (p, v); }
    static V set1 (float x) { return _mm_set1_ps (x); }
    static V add (V a, V b) { return _mm_add_ps (a, b); }
    static V sub (V a, V b) { return _mm_sub_ps (a, b); }
    static V mul (V a, V b) { return _mm_mul_ps (a, b); }
    static V div (V a, V b) { return _mm_div_ps (a, b); }
    // The second operand wins when either is NaN, as in the AVX2 version, so the clamp in
    // FastVectorMath::tanh treats NaN alike on both paths.
    static V min (V a, V b) { return _mm_min_ps (a, b); }
    static V max (V a, V b) { return _mm_max_ps (a, b); }

    static V madd (V a, V b, V c) { return _mm_add_ps (_mm_mul_ps (a, b), c); }
    static float maddScalar (float a, float b, float c) { return a * b + c; }

    static V greaterOrEqual (V a, V b) { return _mm_cmpge_ps (a, b); }
    static V less (V a, V b) { return _mm_cmplt_ps (a, b); }
    // Combines bits rather than testing a sign, so each mask lane must be all ones or all zeros,
    // as the comparisons above produce; any other mask would mix the two values.
    static V select (V mask, V ifTrue, V ifFalse)
    {
        return _mm_or_ps (_mm_and_ps (mask, ifTrue), _mm_andnot_ps (mask, ifFalse));
    }

    // Passes through 32-bit integers, so x must fit in that range. Rounding is toward zero: -1.7
    // becomes -1.
    static V truncate (V x) { return _mm_cvtepi32_ps (_mm_cvttps_epi32 (x)); }

    static V laneIndices() { return _mm_setr_ps (0.0f, 1.0f, 2.0f, 3.0f); }

    static V gather (const float* table, V index)
    {
        // The aligned store below requires this 16-byte alignment.
        alignas (16) int at[4];
        _mm_store_si128 ((__m128i*) at, _mm_cvttps_epi32 (index));
        return _mm_setr_ps (table[at[0]], table[at[1]], table[at[2]], table[at[3]]);
    }

    static float largest (V x)
    {
        // Lanes 0 and 1 meet lanes 2 and 3, then the two winners meet. For {1, 5, 3, 2} the low
        // pair becomes {3, 5} and the result is 5.
        auto m = _mm_max_ps (x, _mm_movehl_ps (x, x));
        m = _mm_max_ss (m, _mm_shuffle_ps (m, m, 1));
        return _mm_cvtss_f32 (m);
    }

    static void interleave4 (V r0, V r1, V r2, V r3, float* out)
    {
        const auto t0 = _mm_unpacklo_ps (r0, r1);
        const auto t1 = _mm_unpackhi_ps (r0, r1);
        const auto t2 = _mm_unpacklo_ps (r2, r3);
        const auto t3 = _mm_unpackhi_ps (r2, r3);
        store (out, _mm_movelh_ps (t0, t2));
        // movehl puts the high half of its second operand first, hence the reversed arguments: t0
        // supplies rows 0 and 1 of sample 1, t2 rows 2 and 3.
        store (out + 4, _mm_movehl_ps (t2, t0));
        store (out + 8, _mm_movelh_ps (t1, t3));
        store (out + 12, _mm_movehl_ps (t3, t1));
    }

    static V sumEach (const V (&sums)[width])
    {
        // Transposes the four vectors so that lane0 holds the first lane of every input, lane1 the
        // second, and so on. The additions then run as (0+1)+(2+3): sums[0] = {1, 2, 3, 4} puts 3
        // + 7 = 10 in lane 0.
        const auto t0 = _mm_unpacklo_ps (sums[0], sums[1]);
        const auto t1 = _mm_unpackhi_ps (sums[0], sums[1]);
        const auto t2 = _mm_unpacklo_ps (sums[2], sums[3]);
        const auto t3 = _mm_unpackhi_ps (sums[2], sums[3]);
        const auto lane0 = _mm_movelh_ps (t0, t2);
        const auto lane1 = _mm_movehl_ps (t2, t0);
        const auto lane2 = _mm_movelh_ps (t1, t3);
        const auto lane3 = _mm_movehl_ps (t3, t1);
        return _mm_add_ps (_mm_add_ps (lane0, lane1), _mm_add_ps (lane2, lane3));
    }

    struct SquareSum
    {
        __m128d low, high;

        SquareSum()
            : low (_mm_setzero_pd()),
              high (_mm_setzero_pd())
        {
        }

        void add (V v)
        {
            const auto lo = _mm_cvtps_pd (v);
            // The conversion reads only the two low floats, so the upper pair is moved down first.
            const auto hi = _mm_cvtps_pd (_mm_movehl_ps (v, v));
            low = _mm_add_pd (low, _mm_mul_pd (lo, lo));
            high = _mm_add_pd (high, _mm_mul_pd (hi, hi));
        }

        double total() const
        {
            alignas (16) double lanes[2];
            // Adds lane 0's total to lane 2's and lane 1's to lane 3's before the final sum.
            _mm_store_pd (lanes, _mm_add_pd (low, high));
            return lanes[0] + lanes[1];
        }
    };

    static V sin (V x)
    {
        const auto lo = sinDouble (_mm_cvtps_pd (x));
        const auto hi = sinDouble (_mm_cvtps_pd (_mm_movehl_ps (x, x)));
        // Each narrowing leaves its two floats in the low half; movelh joins them in the original
        // lane order.
        return _mm_movelh_ps (_mm_cvtpd_ps (lo), _mm_cvtpd_ps (hi));
    }

private:
    static __m128d setd (double x) { return _mm_set1_pd (x); }
    static __m128d madd (__m128d a, __m128d b, __m128d c) { return _mm_add_pd (_mm_mul_pd (a, b), c); }

    // The unfused twin of the AVX2 path's sine; see FastMathConstants.
    static __m128d sinDouble (__m128d x)
    {
        using namespace FastMathConstants;
        // Rounds to the nearest quarter turn as in the AVX2 path. For x = -2, -1.27 quarter turns
        // give n = -1 and r about -0.43; n is odd and has bit 1 set, so the result is -cos (r),
        // about -0.909.
        auto n = _mm_cvttpd_epi32 (_mm_mul_pd (x, setd (twoOverPiScaled)));
        n = _mm_srai_epi32 (_mm_add_epi32 (n, _mm_set1_epi32 (0x800000)), 24);
        const auto r = _mm_sub_pd (x, _mm_mul_pd (_mm_cvtepi32_pd (n), setd (halfPi)));
        const auto r2 = _mm_mul_pd (r, r);

        const auto r3 = _mm_mul_pd (r2, r);
        const auto r5 = _mm_mul_pd (r2, r3);
        const auto sinTail = madd (r2, setd (s3), setd (s2));
        const auto sinValue = madd (sinTail, r5, madd (r3, setd (s1), r));

        const auto r4 = _mm_mul_pd (r2, r2);
        const auto r6 = _mm_mul_pd (r2, r4);
        const auto cosHead = madd (r2, setd (c1), setd (c0));
        const auto cosTail = madd (r2, setd (c4), setd (c3));
        const auto cosValue = madd (cosTail, r6, madd (r4, setd (c2), cosHead));

        // Lanes of n (two 32-bit integers) widened to the two 64-bit lanes of the doubles.
        const auto n64 = _mm_unpacklo_epi32 (n, n);
        // The compare works on 32-bit halves. Since n64 holds each quadrant twice, both halves
        // agree and form a full 64-bit mask.
        const auto odd =
            _mm_castsi128_pd (_mm_cmpeq_epi32 (_mm_and_si128 (n64, _mm_set1_epi32 (1)), _mm_set1_epi32 (1)));
        // Keeps bit 1 of the low copy and shifts it to the double's sign bit.
        const auto sign = _mm_castsi128_pd (_mm_slli_epi64 (_mm_and_si128 (n64, _mm_set_epi32 (0, 2, 0, 2)), 62));
        const auto chosen = _mm_or_pd (_mm_and_pd (odd, cosValue), _mm_andnot_pd (odd, sinValue));
        return _mm_xor_pd (chosen, sign);
    }
};
