#pragma once

#include "engine/TapeEngine.h"
#include "model/ParameterTable.h"

#include <array>
#include <cstddef>

// Parameter values as plain numbers, in the order of the parameter table, and the one way
// they become the engine's controls. Every format sets values through legalValue(), so a
// host, a preset, typed text or the renderer with the same number get the same sound.
// The row index of a parameter ID, or -1. It counts rows rather than subtracting pointers:
// with the address sanitizer on, the compiler cannot compare addresses in a constant
// expression.
constexpr int parameterIndex (const char* id)
{
    for (int i = 0; i < numParameters; ++i)
        if (sameParameterId (parameterTable[i].id, id))
            return i;

    return -1;
}

// The value a parameter takes when asked for plainValue: a value that is not a finite number
// becomes the default; others are snapped to the step and kept in range, with the same float
// arithmetic as the application's parameters (there the value is stored normalised and read
// back, so that round trip is part of it).
float legalValue (const ParameterInfo& info, float plainValue);

struct ParameterValues
{
    std::array<float, numParameters> plain = defaults();

    static std::array<float, numParameters> defaults();

    // Makes the value legal first (see legalValue).
    void set (int index, float plainValue);

    // Keeps the value as given: for a parameter container that made it legal already.
    void setUnchecked (int index, float value);

    // Writes the controls into the engine: percentages as 0..1, the tape type as its index.
    // Whatever a value holds, the controls stay in range; a NaN leaves its control as it was
    // (std::clamp would let it through, and from the engine it would reach every later sample).
    void applyTo (TapeEngine& engine) const;
};
