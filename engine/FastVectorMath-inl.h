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

HWY_BEFORE_NAMESPACE();

namespace velmor::HWY_NAMESPACE
{
    namespace hn = hwy::HWY_NAMESPACE;

    // sin (x) for |x| below 120 by the C library's single-precision sine's steps (see
    // FastMathConstants), in the lanes' precision: in double it returns the C library's float
    // after rounding. MulAdd fuses where the processor has fused multiply-add, as the C
    // library's variant for such processors does.
    template <class DT>
    hn::Vec<DT> sineSteps (DT dt, hn::Vec<DT> x)
    {
        using namespace FastMathConstants;
        using T = hn::TFromD<DT>;
        const hn::Rebind<std::int32_t, DT> di;
        const auto constant = [dt] (double value) { return hn::Set (dt, (T) value); };

        hn::Vec<decltype (di)> n;

        if constexpr (sizeof (T) == sizeof (double))
            n = hn::DemoteTo (di, hn::Mul (x, constant (twoOverPiScaled)));
        else
            n = hn::ConvertTo (di, hn::Mul (x, constant (twoOverPiScaled)));

        n = hn::ShiftRight<24> (hn::Add (n, hn::Set (di, 0x800000)));
        const auto toLanes = [dt] (hn::Vec<decltype (di)> whole)
        {
            if constexpr (sizeof (T) == sizeof (double))
                return hn::PromoteTo (dt, whole);
            else
                return hn::ConvertTo (dt, whole);
        };

        const auto r = hn::NegMulAdd (toLanes (n), constant (halfPi), x);
        const auto r2 = hn::Mul (r, r);

        const auto r3 = hn::Mul (r2, r);
        const auto r5 = hn::Mul (r2, r3);
        const auto sinTail = hn::MulAdd (r2, constant (s3), constant (s2));
        const auto sinValue = hn::MulAdd (sinTail, r5, hn::MulAdd (r3, constant (s1), r));

        const auto r4 = hn::Mul (r2, r2);
        const auto r6 = hn::Mul (r2, r4);
        const auto cosHead = hn::MulAdd (r2, constant (c1), constant (c0));
        const auto cosTail = hn::MulAdd (r2, constant (c4), constant (c3));
        const auto cosValue = hn::MulAdd (cosTail, r6, hn::MulAdd (r4, constant (c2), cosHead));

        // Odd quadrants take the cosine; quadrants 2 and 3 flip the sign.
        const auto odd = hn::Eq (toLanes (hn::And (n, hn::Set (di, 1))), constant (1.0));
        const auto flip = hn::Eq (toLanes (hn::And (n, hn::Set (di, 2))), constant (2.0));
        const auto value = hn::IfThenElse (odd, cosValue, sinValue);
        return hn::IfThenElse (flip, hn::Neg (value), value);
    }

    // sin (x) for |x| below 120 in single precision: within a few units in the last place.
    template <class D>
    hn::Vec<D> sineToRounding (D d, hn::Vec<D> x)
    {
        return sineSteps (d, x);
    }

    // sin (x) for |x| below 120, bit for bit the C library's std::sin (float).
    template <class D>
    hn::Vec<D> sine (D d, hn::Vec<D> x)
    {
        if constexpr (hn::MaxLanes (D()) == 1)
        {
            const hn::Rebind<double, D> dd;
            return hn::DemoteTo (d, sineSteps (dd, hn::PromoteTo (dd, x)));
        }
        else
        {
            // Unqualified, found through the vector's namespace: the scalar target, which
            // never gets here, has no halves to split.
            const hn::Half<D> dh;
            const hn::Rebind<double, decltype (dh)> dd;
            const auto low = hn::DemoteTo (dh, sineSteps (dd, hn::PromoteTo (dd, hn::LowerHalf (dh, x))));
            const auto high = hn::DemoteTo (dh, sineSteps (dd, hn::PromoteTo (dd, UpperHalf (dh, x))));
            return Combine (d, high, low);
        }
    }

    // tanh (x) as a rational function of x (see FastMathConstants).
    template <class D>
    hn::Vec<D> hyperbolicTangent (D d, hn::Vec<D> x)
    {
        using namespace FastMathConstants;
        x = hn::Clamp (x, hn::Set (d, -tanhClamp), hn::Set (d, tanhClamp));
        const auto x2 = hn::Mul (x, x);

        auto p = hn::MulAdd (hn::Set (d, p13), x2, hn::Set (d, p11));
        p = hn::MulAdd (p, x2, hn::Set (d, p9));
        p = hn::MulAdd (p, x2, hn::Set (d, p7));
        p = hn::MulAdd (p, x2, hn::Set (d, p5));
        p = hn::MulAdd (p, x2, hn::Set (d, p3));
        p = hn::MulAdd (p, x2, hn::Set (d, p1));

        auto q = hn::MulAdd (hn::Set (d, q6), x2, hn::Set (d, q4));
        q = hn::MulAdd (q, x2, hn::Set (d, q2));
        q = hn::MulAdd (q, x2, hn::Set (d, q0));

        return hn::Div (hn::Mul (p, x), q);
    }
}

HWY_AFTER_NAMESPACE();

#endif
