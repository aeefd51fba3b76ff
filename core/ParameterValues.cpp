/*
 * Turns requested parameter values into legal ones and legal ones into engine controls. Setting a
 * value snaps and limits it against its table row before storing it, while the unchecked path
 * stores it as given. Applying therefore guards again, so that even an unchecked NaN or infinity
 * can't push a control out of range.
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
        // Rounds to the nearest step counted from the minimum, halves upwards: from 0 with a step
        // of 1, 40.6 gives floor (41.1) = 41. The limits follow, as rounding may overshoot them.
        value = start + info.step * std::floor ((value - start) / info.step + 0.5f);
        return value <= start ? start : (value >= end ? end : value);
    }

    float clampTo0To1 (float proportion)
    {
        return proportion < 0.0f ? 0.0f : (1.0f < proportion ? 1.0f : proportion);
    }

    float valueOf (const ParameterValues& values, const char* id)
    {
        // The ID must be in the table: the -1 for an unknown one would index far outside the
        // array.
        return values.plain[(std::size_t) parameterIndex (id)];
    }

    float percentControl (const ParameterValues& values, const char* id, float current)
    {
        // A stored 40 becomes 0.4.
        const auto value = valueOf (values, id) * 0.01f;
        return std::isnan (value) ? current : std::clamp (value, 0.0f, 1.0f);
    }
}

float legalValue (const ParameterInfo& info, float plainValue)
{
    const float start = info.minimum, end = info.maximum;
    const float proportion = clampTo0To1 ((snapToStep (info, plainValue) - start) / (end - start));
    // Snapped again because the trip through 0..1 can leave a float slightly off its step. The
    // range must not be empty, as its width is the divisor.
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
    engine.wobble = percentControl (*this, VelmorParameterIds::wobble, engine.wobble);
    engine.wear = percentControl (*this, VelmorParameterIds::wear, engine.wear);
    engine.mix = percentControl (*this, VelmorParameterIds::mix, engine.mix);
    engine.drive = percentControl (*this, VelmorParameterIds::drive, engine.drive);

    // Limited as a float first: a float outside int's range has no defined int conversion.
    const float tape = valueOf (*this, VelmorParameterIds::tape);

    if (! std::isnan (tape))
        engine.tapeType = (int) std::clamp (tape, 0.0f, (float) (numTapeTypes - 1));
}
