#pragma once

// Constants of the fast engine's vector sine and hyperbolic tangent.
namespace FastMathConstants
{
    // The sine evaluates, in double precision, the same argument reduction and polynomials as
    // the C library's single-precision sine on this platform, so that it returns the same float
    // as std::sin. The wow delay needs that: the delay line's read position is rounded to the
    // float grid of the line's length, which turns a last-bit difference in the sine into a
    // step of up to half a thousandth of a sample.
    inline constexpr double twoOverPiScaled = 0x1.45f306dc9c883p+23;  // 2/pi * 2^24
    inline constexpr double halfPi = 0x1.921fb54442d18p+0;

    inline constexpr double s1 = -0x1.555545995a603p-3;
    inline constexpr double s2 = 0x1.1107605230bc4p-7;
    inline constexpr double s3 = -0x1.994eb3774cf24p-13;

    inline constexpr double c0 = 0x1.0p+0;
    inline constexpr double c1 = -0x1.ffffffd0c621cp-2;
    inline constexpr double c2 = 0x1.55553e1068f19p-5;
    inline constexpr double c3 = -0x1.6c087e89a359dp-10;
    inline constexpr double c4 = 0x1.99343027bf8c3p-16;

    // tanh (x) = x + x^3 * P (x^2) below smallTanhLimit (Chebyshev fit, error below 1e-9),
    // 1 - 2 / (exp (2 |x|) + 1) with the sign of x above it; saturated beyond tanhClamp.
    inline constexpr float smallTanhLimit = 0.625f;
    inline constexpr float tanhClamp = 9.0f;
    inline constexpr float t0 = -0.33333333172140361638f;
    inline constexpr float t1 = 0.13333303556915741766f;
    inline constexpr float t2 = -0.053959259577204542744f;
    inline constexpr float t3 = 0.021768918651028210152f;
    inline constexpr float t4 = -0.008343945515839152048f;
    inline constexpr float t5 = 0.0022927448161781423431f;

    // exp (x) = 2^n * exp (r), r = x - n ln 2 in two parts, exp (r) by a degree-7 polynomial.
    inline constexpr float log2e = 1.44269504088896341f;
    inline constexpr float ln2High = 0.693359375f;
    inline constexpr float ln2Low = -2.12194440e-4f;
    inline constexpr float e2 = 5.0000001201e-1f;
    inline constexpr float e3 = 1.6666665459e-1f;
    inline constexpr float e4 = 4.1665795894e-2f;
    inline constexpr float e5 = 8.3334519073e-3f;
    inline constexpr float e6 = 1.3981999507e-3f;
    inline constexpr float e7 = 1.9875691500e-4f;
}
