#pragma once

// Constants of the fast engine's vector sine and hyperbolic tangent.
namespace FastMathConstants
{
    // The sine evaluates, in double precision, the same argument reduction and polynomials as
    // the C library's single-precision sine on this platform, so that it returns the same float
    // as std::sin. The wow delay needs that: the delay line's read position is rounded to the
    // float grid of the line's length, which turns a last-bit difference in the sine into a
    // step of up to half a thousandth of a sample.
    inline constexpr double twoOverPiScaled = 0x1.45f306dc9c883p+23; // 2/pi * 2^24
    inline constexpr double halfPi = 0x1.921fb54442d18p+0;

    inline constexpr double s1 = -0x1.555545995a603p-3;
    inline constexpr double s2 = 0x1.1107605230bc4p-7;
    inline constexpr double s3 = -0x1.994eb3774cf24p-13;

    inline constexpr double c0 = 0x1.0p+0;
    inline constexpr double c1 = -0x1.ffffffd0c621cp-2;
    inline constexpr double c2 = 0x1.55553e1068f19p-5;
    inline constexpr double c3 = -0x1.6c087e89a359dp-10;
    inline constexpr double c4 = 0x1.99343027bf8c3p-16;

    // tanh (x) = x P (x^2) / Q (x^2) with x clamped to +-tanhClamp: a rational fit whose error
    // stays below 3e-7 (5 units in the last place) everywhere.
    inline constexpr float tanhClamp = 7.90531110763549805f;
    inline constexpr float p13 = -2.76076847742355e-16f;
    inline constexpr float p11 = 2.00018790482477e-13f;
    inline constexpr float p9 = -8.60467152213735e-11f;
    inline constexpr float p7 = 5.12229709037114e-08f;
    inline constexpr float p5 = 1.48572235717979e-05f;
    inline constexpr float p3 = 6.37261928875436e-04f;
    inline constexpr float p1 = 4.89352455891786e-03f;
    inline constexpr float q6 = 1.19825839466702e-06f;
    inline constexpr float q4 = 1.18534705686654e-04f;
    inline constexpr float q2 = 2.26843463243900e-03f;
    inline constexpr float q0 = 4.89352518554385e-03f;
}
