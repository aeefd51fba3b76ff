#pragma once

#include <cstdint>

// The tape chain's random generator, xorshift32: one step of the state, and the step's value
// as a float in [-1, 1]. Both engines draw from it in the same order.
inline std::uint32_t stepTapeRandom (std::uint32_t x)
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

inline float tapeRandomValue (std::uint32_t state)
{
    return (float) (std::int32_t) state * 0x1p-31f;
}

inline float nextTapeRandom (std::uint32_t& state)
{
    state = stepTapeRandom (state);
    return tapeRandomValue (state);
}
