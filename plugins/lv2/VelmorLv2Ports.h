#pragma once

#include <cstdint>

// Port indices of the LV2 plug-in. Its Turtle, the plug-in and its UI all count ports here:
// the audio pairs, then one control input per parameter in the processor's order, then the
// host's enable switch and the two meter levels, then the switches (switchTable) with the
// latency reported to the host after the first of them, and the atom input that brings the
// host's transport after the second. Ports were only ever added at the end, so no index
// moved: a new switch comes after all of these.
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
    constexpr std::uint32_t latency (int numParameters)
    {
        return enabled (numParameters) + 4;
    }
    // The transport's time:Position events.
    constexpr std::uint32_t transport (int numParameters)
    {
        return latency (numParameters) + 2;
    }
    // The switch at this row of switchTable.
    constexpr std::uint32_t switchPort (int numParameters, int index)
    {
        if (index == 0)
            return enabled (numParameters) + 3;

        return latency (numParameters) + (std::uint32_t) index + (index >= 2 ? 1u : 0u);
    }
    // The row of switchTable a port belongs to, or -1.
    constexpr int switchIndex (int numParameters, int numSwitches, std::uint32_t port)
    {
        for (int i = 0; i < numSwitches; ++i)
            if (switchPort (numParameters, i) == port)
                return i;

        return -1;
    }
    constexpr std::uint32_t latencyCompensation (int numParameters)
    {
        return switchPort (numParameters, 0);
    }
    constexpr std::uint32_t count (int numParameters, int numSwitches)
    {
        return latency (numParameters) + (std::uint32_t) numSwitches + 1;
    }

    // Symbols of the ports that are not parameters (a parameter's symbol is its ID).
    inline constexpr const char* enabledSymbol = "enabled";
    inline constexpr const char* meterInSymbol = "meterIn";
    inline constexpr const char* meterOutSymbol = "meterOut";
    inline constexpr const char* latencySymbol = "latency";
    inline constexpr const char* transportSymbol = "control";

    // A host that declares no largest block (bufsz:maxBlockLength) gets blocks up to this size
    // processed whole, and longer ones in pieces of this size; one that declares it, blocks up
    // to its own size.
    inline constexpr int generousBlockSize = 8192;
}
