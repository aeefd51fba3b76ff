#pragma once

#include <cstdint>

// Port indices of the LV2 plug-in. Its Turtle, the plug-in and its UI all count ports here:
// the audio pairs, then one control input per parameter in the processor's order, then the
// host's enable switch and the two meter levels, then the latency compensation switch and the
// latency reported to the host, then the repeatable playback switch and the atom input that
// brings the host's transport (each added later, so they come last and no index moved).
namespace VelmorLv2Ports
{
    inline constexpr std::uint32_t inLeft = 0;
    inline constexpr std::uint32_t inRight = 1;
    inline constexpr std::uint32_t outLeft = 2;
    inline constexpr std::uint32_t outRight = 3;
    inline constexpr std::uint32_t firstParameter = 4;

    constexpr std::uint32_t parameter (int index)
    {
        return firstParameter + (std::uint32_t) index;
    }
    constexpr std::uint32_t enabled (int numParameters)
    {
        return parameter (numParameters);
    }
    constexpr std::uint32_t meterIn (int numParameters)
    {
        return enabled (numParameters) + 1;
    }
    constexpr std::uint32_t meterOut (int numParameters)
    {
        return enabled (numParameters) + 2;
    }
    constexpr std::uint32_t latencyCompensation (int numParameters)
    {
        return enabled (numParameters) + 3;
    }
    constexpr std::uint32_t latency (int numParameters)
    {
        return enabled (numParameters) + 4;
    }
    constexpr std::uint32_t repeatablePlayback (int numParameters)
    {
        return enabled (numParameters) + 5;
    }
    constexpr std::uint32_t control (int numParameters)
    {
        return enabled (numParameters) + 6;
    }
    constexpr std::uint32_t count (int numParameters)
    {
        return enabled (numParameters) + 7;
    }

    // Symbols of the ports that are not parameters (a parameter's symbol is its ID).
    inline constexpr const char* enabledSymbol = "enabled";
    inline constexpr const char* meterInSymbol = "meterIn";
    inline constexpr const char* meterOutSymbol = "meterOut";
    inline constexpr const char* latencyCompensationSymbol = "latencyCompensation";
    inline constexpr const char* latencySymbol = "latency";
    inline constexpr const char* repeatablePlaybackSymbol = "repeatablePlayback";
    inline constexpr const char* controlSymbol = "control";

    // Blocks up to this size are processed whole; a host that runs longer ones gets them
    // processed in pieces of this size.
    inline constexpr int generousBlockSize = 8192;
}
