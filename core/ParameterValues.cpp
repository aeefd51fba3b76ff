/*
 * Takes plain parameter numbers in, stores them by table row and writes them out as engine
 * controls. One setter rounds and limits a value before storing it, the other stores it raw, so
 * applyTo() limits again and guards against NaN itself. A stored value reaches the engine only at
 * the next applyTo().
 */
#include "core/ParameterValues.h"

#include <algorithm>
#include <cmath>

namespace
{
    float snapToStep (const ParameterInfo& info, float value)
    {
        if (! std::isfinite (value))
            return info.defaultValue;

        const float start = info.minimum, end = info.maximum;
        // Counts steps from the minimum, halves rounding up: with minimum 0 and step 0.5, 1.3
        // gives floor (2.6 + 0.5) = 3 steps, so 1.5.
        value = start + info.step * std::floor ((value - start) / info.step + 0.5f);
        return value <= start ? start : (value >= end ? end : value);
    }

    float clampTo0To1 (float proportion)
    {
        return proportion < 0.0f ? 0.0f : (1.0f < proportion ? 1.0f : proportion);
    }

    // The rows are found while compiling: looking an ID up compares strings, and the core
    // applies the values for every block.
    template <int index>
    float valueAt (const ParameterValues& values)
    {
        // An unknown ID gives -1, which stops the build here instead of indexing before the array.
        static_assert (index >= 0, "no such parameter");
        return values.plain[(std::size_t) index];
    }

    template <int index>
    float percentControl (const ParameterValues& values, float current)
    {
        const auto value = valueAt<index> (values) * 0.01f;
        // 35 becomes 0.35; 250 or infinity ends at 1.
        return std::isnan (value) ? current : std::clamp (value, 0.0f, 1.0f);
    }
}

float legalValue (const ParameterInfo& info, float plainValue)
{
    const float start = info.minimum, end = info.maximum;
    const float proportion = clampTo0To1 ((snapToStep (info, plainValue) - start) / (end - start));
    // The trip through the proportion can leave a rounding error, so the result is snapped again.
    return snapToStep (info, start + (end - start) * proportion);
}

std::array<float, numParameters> ParameterValues::defaults()
{
    std::array<float, numParameters> values {};

    for (int i = 0; i < numParameters; ++i)
        values[(std::size_t) i] = parameterTable[i].defaultValue;

    return values;
}

void ParameterValues::set (int index, float plainValue)
{
    // An index outside the table, such as the -1 of an unknown ID, is ignored.
    if (index >= 0 && index < numParameters)
        plain[(std::size_t) index] = legalValue (parameterTable[index], plainValue);
}

void ParameterValues::setUnchecked (int index, float value)
{
    if (index >= 0 && index < numParameters)
        plain[(std::size_t) index] = value;
}

void ParameterValues::applyTo (TapeEngine& engine) const
{
    engine.wobble = percentControl<parameterIndex (VelmorParameterIds::wobble)> (*this, engine.wobble);
    engine.wear = percentControl<parameterIndex (VelmorParameterIds::wear)> (*this, engine.wear);
    engine.mix = percentControl<parameterIndex (VelmorParameterIds::mix)> (*this, engine.mix);
    engine.drive = percentControl<parameterIndex (VelmorParameterIds::drive)> (*this, engine.drive);

    // Limited as a float first: a float outside int's range has no defined int conversion.
    const float tape = valueAt<parameterIndex (VelmorParameterIds::tape)> (*this);

    // The cast drops the fraction: 1.9 selects index 1.
    if (! std::isnan (tape))
        engine.tapeType = (int) std::clamp (tape, 0.0f, (float) (numTapeTypes - 1));
}
