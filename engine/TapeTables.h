#pragma once

// Per-tape-type constants, indexed by the engine's tapeType: 0 Ferric, 1 Chrome, 2 Metal.
namespace TapeTables
{
    inline constexpr int numTapeTypes = 3;

    inline constexpr float saturation[numTapeTypes] { 1.15f, 1.0f, 0.85f };
    inline constexpr float hysteresis[numTapeTypes] { 1.2f, 1.0f, 0.8f };
    inline constexpr float cutoff[numTapeTypes] { 0.85f, 1.0f, 1.25f };
}
