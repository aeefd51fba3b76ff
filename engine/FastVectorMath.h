#pragma once

#include "engine/FastMathConstants.h"

// Lane-wise hyperbolic tangent on any of the fast engine's vector types (SimdSse2, SimdAvx2).
// Each lane's result depends only on that lane's input, so a sample's value does not depend
// on where a block boundary puts it.
template <typename Ops>
struct FastVectorMath
{
    using V = typename Ops::V;

    // exp (x) for x between 0 and about 20.
    static V exp (V x)
    {
        using namespace FastMathConstants;
        const auto n = Ops::roundNearest (Ops::mul (x, Ops::set1 (log2e)));
        auto r = Ops::sub (x, Ops::mul (n, Ops::set1 (ln2High)));
        r = Ops::sub (r, Ops::mul (n, Ops::set1 (ln2Low)));

        auto p = Ops::set1 (e7);
        p = Ops::madd (p, r, Ops::set1 (e6));
        p = Ops::madd (p, r, Ops::set1 (e5));
        p = Ops::madd (p, r, Ops::set1 (e4));
        p = Ops::madd (p, r, Ops::set1 (e3));
        p = Ops::madd (p, r, Ops::set1 (e2));
        p = Ops::madd (p, Ops::mul (r, r), Ops::add (r, Ops::set1 (1.0f)));
        return Ops::mul (p, Ops::powerOfTwo (n));
    }

    static V tanh (V x)
    {
        using namespace FastMathConstants;
        const auto signBit = Ops::set1 (-0.0f);
        const auto magnitude = Ops::min (Ops::bitAndNot (signBit, x), Ops::set1 (tanhClamp));

        const auto x2 = Ops::mul (x, x);
        auto p = Ops::set1 (t5);
        p = Ops::madd (p, x2, Ops::set1 (t4));
        p = Ops::madd (p, x2, Ops::set1 (t3));
        p = Ops::madd (p, x2, Ops::set1 (t2));
        p = Ops::madd (p, x2, Ops::set1 (t1));
        p = Ops::madd (p, x2, Ops::set1 (t0));
        const auto small = Ops::madd (Ops::mul (x2, x), p, x);

        const auto e = exp (Ops::add (magnitude, magnitude));
        auto large = Ops::sub (Ops::set1 (1.0f), Ops::div (Ops::set1 (2.0f), Ops::add (e, Ops::set1 (1.0f))));
        large = Ops::bitXor (large, Ops::bitAnd (x, signBit));

        return Ops::select (Ops::less (magnitude, Ops::set1 (smallTanhLimit)), small, large);
    }
};
