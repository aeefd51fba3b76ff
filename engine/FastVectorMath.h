#pragma once

#include "engine/FastMathConstants.h"

// Lane-wise hyperbolic tangent on any of the fast engine's vector types (SimdSse2, SimdAvx2).
// Each lane's result depends only on that lane's input, so a sample's value does not depend
// on where a block boundary puts it.
template <typename Ops>
struct FastVectorMath
{
    using V = typename Ops::V;

    static V tanh (V x)
    {
        using namespace FastMathConstants;
        x = Ops::max (Ops::min (x, Ops::set1 (tanhClamp)), Ops::set1 (-tanhClamp));
        const auto x2 = Ops::mul (x, x);

        auto p = Ops::madd (Ops::set1 (p13), x2, Ops::set1 (p11));
        p = Ops::madd (p, x2, Ops::set1 (p9));
        p = Ops::madd (p, x2, Ops::set1 (p7));
        p = Ops::madd (p, x2, Ops::set1 (p5));
        p = Ops::madd (p, x2, Ops::set1 (p3));
        p = Ops::madd (p, x2, Ops::set1 (p1));

        auto q = Ops::madd (Ops::set1 (q6), x2, Ops::set1 (q4));
        q = Ops::madd (q, x2, Ops::set1 (q2));
        q = Ops::madd (q, x2, Ops::set1 (q0));

        return Ops::div (Ops::mul (p, x), q);
    }
};
