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

HWY_BEFORE_NAMESPACE();

namespace velmor::HWY_NAMESPACE
{
    namespace hn = hwy::HWY_NAMESPACE;

    // sin (x) for |x| below 120, in double precision, the same steps as the C library's
    // single-precision sine (see FastMathConstants). MulAdd fuses where the processor has
    // fused multiply-add, as the C library's variant for such processors does.
    template <class DD>
    hn::Vec<DD> sineInDouble (DD dd, hn::Vec<DD> x)
    {
        using namespace FastMathConstants;
        const hn::Rebind<std::int32_t, DD> di;

        auto n = hn::DemoteTo (di, hn::Mul (x, hn::Set (dd, twoOverPiScaled)));
        n = hn::ShiftRight<24> (hn::Add (n, hn::Set (di, 0x800000)));
        const auto quadrant = hn::PromoteTo (dd, n);
        const auto r = hn::NegMulAdd (quadrant, hn::Set (dd, halfPi), x);
        const auto r2 = hn::Mul (r, r);

        const auto r3 = hn::Mul (r2, r);
        const auto r5 = hn::Mul (r2, r3);
        const auto sinTail = hn::MulAdd (r2, hn::Set (dd, s3), hn::Set (dd, s2));
        const auto sinValue = hn::MulAdd (sinTail, r5, hn::MulAdd (r3, hn::Set (dd, s1), r));

        const auto r4 = hn::Mul (r2, r2);
        const auto r6 = hn::Mul (r2, r4);
        const auto cosHead = hn::MulAdd (r2, hn::Set (dd, c1), hn::Set (dd, c0));
        const auto cosTail = hn::MulAdd (r2, hn::Set (dd, c4), hn::Set (dd, c3));
        const auto cosValue = hn::MulAdd (cosTail, r6, hn::MulAdd (r4, hn::Set (dd, c2), cosHead));

        // Odd quadrants take the cosine; quadrants 2 and 3 flip the sign.
        const auto odd = hn::Eq (hn::PromoteTo (dd, hn::And (n, hn::Set (di, 1))), hn::Set (dd, 1.0));
        const auto flip = hn::Eq (hn::PromoteTo (dd, hn::And (n, hn::Set (di, 2))), hn::Set (dd, 2.0));
        const auto value = hn::IfThenElse (odd, cosValue, sinValue);
        return hn::IfThenElse (flip, hn::Neg (value), value);
    }

    // sin (x) for |x| below 120, bit for bit the C library's std::sin (float).
    template <class D>
    hn::Vec<D> sine (D d, hn::Vec<D> x)
    {
        if constexpr (hn::MaxLanes (D()) == 1)
        {
            const hn::Rebind<double, D> dd;
            return hn::DemoteTo (d, sineInDouble (dd, hn::PromoteTo (dd, x)));
        }
        else
        {
            // Unqualified, found through the vector's namespace: the scalar target, which
            // never gets here, has no halves to split.
            const hn::Half<D> dh;
            const hn::Rebind<double, decltype (dh)> dd;
            const auto low = hn::DemoteTo (dh, sineInDouble (dd, hn::PromoteTo (dd, hn::LowerHalf (dh, x))));
            const auto high = hn::DemoteTo (dh, sineInDouble (dd, hn::PromoteTo (dd, UpperHalf (dh, x))));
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
