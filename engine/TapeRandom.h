#pragma once

#include <cstdint>

// The tape chain's random generator: one xorshift32 step of state, returned as a float in
// [-1, 1]. Both engines draw from it in the same order.
inline float nextTapeRandom (std::uint32_t& state)
{
    auto x = state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state = x;
    return (float) (std::int32_t) x * 0x1p-31f;
}
