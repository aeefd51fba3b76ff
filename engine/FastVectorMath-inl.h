// The fast engine's sine and hyperbolic tangent on Highway vectors, compiled once per
// instruction set together with the kernel that includes it. Each lane's result depends only
// on that lane's input, so a sample's value does not depend on where a block boundary puts it.

// Highway's per-target include guard: this header is read once for every target.
#if defined(VELMOR_ENGINE_FAST_VECTOR_MATH_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef VELMOR_ENGINE_FAST_VECTOR_MATH_INL_H_
#undef VELMOR_ENGINE_FAST_VECTOR_MATH_INL_H_
#else
#define VELMOR_ENGINE_FAST_VECTOR_MATH_INL_H_
#endif

#include "engine/FastMathConstants.h"

#include <hwy/highway.h>

#include <cstdint>
#include <type_traits>

HWY_BEFORE_NAMESPACE();

namespace velmor::HWY_NAMESPACE
{
    namespace hn = hwy::HWY_NAMESPACE;

    // Takes each of the vectors in a register at this point of the code. With 16 registers (SSE4
    // and AVX2), the compiler otherwise works out one vector's chain of dependent steps after
    // another, longer than the processor can overlap; an empty statement after each step keeps
    // the vectors stepping side by side. Elsewhere (32 registers on AVX-512) it does nothing.
    template <class V, size_t N>
    HWY_INLINE void stepTogether ([[maybe_unused]] V (&v)[N])
    {
#if HWY_TARGET == HWY_SSE4 || HWY_TARGET == HWY_AVX2
        for (size_t i = 0; i < N; ++i)
            asm volatile("" : "+x"(v[i].raw));
#endif
    }

    // x truncated to a whole number. For |x| below 2^31 AVX2's conversions need none of the
    // guard against overflow that Highway's give every lane; the sine's quadrants stay far
    // below that.
    template <class DI, class V>
    HWY_INLINE hn::Vec<DI> truncated (DI di, V x)
    {
#if HWY_TARGET == HWY_AVX2
        if constexpr (std::is_same_v<decltype (x.raw), __m256>)
            return hn::Vec<DI> { _mm256_cvttps_epi32 (x.raw) };

        if constexpr (std::is_same_v<decltype (x.raw), __m256d>)
            return hn::Vec<DI> { _mm256_cvttpd_epi32 (x.raw) };
#endif

        if constexpr (sizeof (hn::TFromV<V>) == sizeof (double))
            return hn::DemoteTo (di, x);
        else
            return hn::ConvertTo (di, x);
    }

    // sin (x) for |x| below 120 by the C library's single-precision sine's steps (see
    // FastMathConstants), in the lanes' precision: in double it returns the C library's float
    // after rounding. MulAdd fuses where the processor has fused multiply-add, as the C
    // library's variant for such processors does. Of each of the vectors, step by step across
    // them.
    template <class DT, size_t N>
    void sineStepsOfEach (DT dt, hn::Vec<DT> (&x)[N])
    {
        using namespace FastMathConstants;
        using T = hn::TFromD<DT>;
        const hn::Rebind<std::int32_t, DT> di;
        const auto constant = [dt] (double value) { return hn::Set (dt, (T) value); };
        const auto toLanes = [dt] (hn::Vec<decltype (di)> whole)
        {
            if constexpr (sizeof (T) == sizeof (double))
                return hn::PromoteTo (dt, whole);
            else
                return hn::ConvertTo (dt, whole);
        };

        hn::Vec<decltype (di)> n[N];
        hn::Vec<DT> r[N], r2[N], sinValue[N], cosValue[N];

        for (size_t i = 0; i < N; ++i)
        {
            n[i] = truncated (di, hn::Mul (x[i], constant (twoOverPiScaled)));

            n[i] = hn::ShiftRight<24> (hn::Add (n[i], hn::Set (di, 0x800000)));
            r[i] = hn::NegMulAdd (toLanes (n[i]), constant (halfPi), x[i]);
            r2[i] = hn::Mul (r[i], r[i]);
        }

        stepTogether (r2);

        for (size_t i = 0; i < N; ++i)
        {
            const auto r3 = hn::Mul (r2[i], r[i]);
            const auto r5 = hn::Mul (r2[i], r3);
            const auto sinTail = hn::MulAdd (r2[i], constant (s3), constant (s2));
            sinValue[i] = hn::MulAdd (sinTail, r5, hn::MulAdd (r3, constant (s1), r[i]));
        }

        for (size_t i = 0; i < N; ++i)
        {
            const auto r4 = hn::Mul (r2[i], r2[i]);
            const auto r6 = hn::Mul (r2[i], r4);
            const auto cosHead = hn::MulAdd (r2[i], constant (c1), constant (c0));
            const auto cosTail = hn::MulAdd (r2[i], constant (c4), constant (c3));
            cosValue[i] = hn::MulAdd (cosTail, r6, hn::MulAdd (r4, constant (c2), cosHead));
        }

        stepTogether (sinValue);
        stepTogether (cosValue);

        // Odd quadrants take the cosine; quadrants 2 and 3 flip the sign.
        for (size_t i = 0; i < N; ++i)
        {
#if HWY_TARGET == HWY_AVX2
            // The quadrant's bits shifted into the sign choose by themselves: AVX2's blend reads
            // only the sign, so no compare is needed.
            const auto sign = [&] (auto shifted)
            {
                if constexpr (sizeof (T) == sizeof (double))
                    return toLanes (shifted);
                else
                    return hn::BitCast (dt, shifted);
            };
            const auto value = hn::IfNegativeThenElse (sign (hn::ShiftLeft<31> (n[i])), cosValue[i], sinValue[i]);
            x[i] = hn::IfNegativeThenElse (sign (hn::ShiftLeft<30> (n[i])), hn::Neg (value), value);
#else
            const auto odd = hn::Eq (toLanes (hn::And (n[i], hn::Set (di, 1))), constant (1.0));
            const auto flip = hn::Eq (toLanes (hn::And (n[i], hn::Set (di, 2))), constant (2.0));
            const auto value = hn::IfThenElse (odd, cosValue[i], sinValue[i]);
            x[i] = hn::IfThenElse (flip, hn::Neg (value), value);
#endif
        }
    }

    // A function of each of an array of vectors, of one vector.
    template <class V, class OfEach>
    HWY_INLINE V ofOne (V x, OfEach&& ofEach)
    {
        V one[1] { x };
        ofEach (one);
        return one[0];
    }

    template <class DT>
    hn::Vec<DT> sineSteps (DT dt, hn::Vec<DT> x)
    {
        return ofOne (x, [dt] (auto& one) { sineStepsOfEach (dt, one); });
    }

    // sin (x) for |x| below 120 in single precision: within a few units in the last place.
    template <class D, size_t N>
    void sinesToRounding (D d, hn::Vec<D> (&x)[N])
    {
        sineStepsOfEach (d, x);
    }

    template <class D>
    hn::Vec<D> sineToRounding (D d, hn::Vec<D> x)
    {
        return sineSteps (d, x);
    }

    // sin (x) for |x| below 120, bit for bit the C library's std::sin (float), of each of the
    // vectors.
    template <class D, size_t N>
    void sines (D d, hn::Vec<D> (&x)[N])
    {
        if constexpr (hn::MaxLanes (D()) == 1)
        {
            const hn::Rebind<double, D> dd;

            for (auto& each : x)
                each = hn::DemoteTo (d, sineSteps (dd, hn::PromoteTo (dd, each)));
        }
        else
        {
            // Unqualified, found through the vector's namespace: the scalar target, which
            // never gets here, has no halves to split.
            const hn::Half<D> dh;
            const hn::Rebind<double, decltype (dh)> dd;
            hn::Vec<decltype (dd)> halves[2 * N];

            for (size_t i = 0; i < N; ++i)
            {
                halves[2 * i] = hn::PromoteTo (dd, hn::LowerHalf (dh, x[i]));
                halves[2 * i + 1] = hn::PromoteTo (dd, UpperHalf (dh, x[i]));
            }

            sineStepsOfEach (dd, halves);

            for (size_t i = 0; i < N; ++i)
                x[i] = Combine (d, hn::DemoteTo (dh, halves[2 * i + 1]), hn::DemoteTo (dh, halves[2 * i]));
        }
    }

    template <class D>
    hn::Vec<D> sine (D d, hn::Vec<D> x)
    {
        return ofOne (x, [d] (auto& one) { sines (d, one); });
    }

    // tanh (x) as a rational function of x (see FastMathConstants), of each of the vectors,
    // step by step across them.
    template <class D, size_t N>
    void hyperbolicTangents (D d, hn::Vec<D> (&x)[N])
    {
        using namespace FastMathConstants;
        using V = hn::Vec<D>;
        V x2[N], p[N], q[N];

        for (size_t i = 0; i < N; ++i)
        {
            x[i] = hn::Clamp (x[i], hn::Set (d, -tanhClamp), hn::Set (d, tanhClamp));
            x2[i] = hn::Mul (x[i], x[i]);
            p[i] = hn::MulAdd (hn::Set (d, p13), x2[i], hn::Set (d, p11));
            q[i] = hn::MulAdd (hn::Set (d, q6), x2[i], hn::Set (d, q4));
        }

        stepTogether (p);
        stepTogether (q);

        for (const float coefficient : { p9, p7 })
        {
            for (size_t i = 0; i < N; ++i)
                p[i] = hn::MulAdd (p[i], x2[i], hn::Set (d, coefficient));

            stepTogether (p);
        }

        for (size_t i = 0; i < N; ++i)
        {
            p[i] = hn::MulAdd (p[i], x2[i], hn::Set (d, p5));
            q[i] = hn::MulAdd (q[i], x2[i], hn::Set (d, q2));
        }

        stepTogether (p);
        stepTogether (q);

        for (size_t i = 0; i < N; ++i)
        {
            p[i] = hn::MulAdd (p[i], x2[i], hn::Set (d, p3));
            q[i] = hn::MulAdd (q[i], x2[i], hn::Set (d, q0));
        }

        stepTogether (p);
        stepTogether (q);

        for (size_t i = 0; i < N; ++i)
            p[i] = hn::MulAdd (p[i], x2[i], hn::Set (d, p1));

        stepTogether (p);

        for (size_t i = 0; i < N; ++i)
            x[i] = hn::Div (hn::Mul (p[i], x[i]), q[i]);
    }
}

HWY_AFTER_NAMESPACE();

#endif
