#include "processor/VelmorParameters.h"

#include "processor/TapeTypeNames.h"

#include <cmath>

juce::String percentText (float value, int /*maximumLength*/)
{
    if (! std::isfinite (value))
        return "-- %";

    return juce::String ((juce::int64) std::round (juce::jlimit (-1.0e15f, 1.0e15f, value))) + " %";
}

namespace
{
    // 0 to 100 in steps of 0.1, linear. The framework's own snapping keeps a NaN (its limits
    // compare), which the parameter would then store, report to the host and save. Every
    // value a parameter takes is snapped, so here a NaN, from a host, typed text or a state,
    // becomes the default. (Infinities are clamped to the range before they get here.)
    juce::NormalisableRange<float> percentRange (float defaultValue)
    {
        juce::NormalisableRange<float> range (0.0f, 100.0f, {}, {}, [defaultValue] (float start, float end, float value)
        {
            if (! std::isfinite (value))
                return defaultValue;

            constexpr auto step = 0.1f;
            value = start + step * std::floor ((value - start) / step + 0.5f);
            return value <= start ? start : (value >= end ? end : value);
        });

        range.interval = 0.1f;
        range.skew = 1.0f;
        return range;
    }

    std::unique_ptr<juce::AudioParameterFloat> makePercent (const char* id, const char* name, float defaultValue)
    {
        return std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { id, 1 }, name,
            percentRange (defaultValue),
            defaultValue,
            juce::AudioParameterFloatAttributes().withLabel ("%").withStringFromValueFunction (percentText));
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (makePercent (VelmorParameterIds::wobble, "Wobble", 25.0f));
    layout.add (makePercent (VelmorParameterIds::wear, "Wear", 30.0f));
    layout.add (makePercent (VelmorParameterIds::mix, "Mix", 100.0f));
    layout.add (std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { VelmorParameterIds::tape, 1 }, "Tape Type", tapeTypeNames, 0));
    layout.add (makePercent (VelmorParameterIds::drive, "Drive", 0.0f));

    return layout;
}
