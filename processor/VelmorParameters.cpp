#include "processor/VelmorParameters.h"

#include "engine/TapeTables.h"

#include <cmath>

static_assert (numTapeTypes == TapeTables::numTapeTypes, "every tape type has its row in the engine's tables");

juce::String percentText (float value, int /*maximumLength*/)
{
    if (! std::isfinite (value))
        return "-- %";

    return juce::String ((juce::int64) std::round (juce::jlimit (-1.0e15f, 1.0e15f, value))) + " %";
}

juce::StringArray choiceNames (const ParameterInfo& info)
{
    return juce::StringArray (info.choices, info.numChoices);
}

namespace
{
    // Linear, snapped to the row's step. The framework's own snapping keeps a NaN (its limits
    // compare), which the parameter would then store, report to the host and save. Every
    // value a parameter takes is snapped, so here a NaN, from a host, typed text or a state,
    // becomes the default. (Infinities are clamped to the range before they get here.)
    juce::NormalisableRange<float> snappedRange (const ParameterInfo& info)
    {
        juce::NormalisableRange<float> range (
            info.minimum, info.maximum, {}, {},
            [step = info.step, defaultValue = info.defaultValue] (float start, float end, float value)
            {
                if (! std::isfinite (value))
                    return defaultValue;

                value = start + step * std::floor ((value - start) / step + 0.5f);
                return value <= start ? start : (value >= end ? end : value);
            });

        range.interval = info.step;
        range.skew = 1.0f;
        return range;
    }

    std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterInfo& info)
    {
        const juce::ParameterID id { info.id, 1 };

        if (info.isChoice())
            return std::make_unique<juce::AudioParameterChoice> (id, info.name, choiceNames (info),
                                                                 (int) info.defaultValue);

        auto attributes = juce::AudioParameterFloatAttributes().withLabel (info.unit);

        if (juce::String (info.unit) == "%")
            attributes = attributes.withStringFromValueFunction (percentText);

        return std::make_unique<juce::AudioParameterFloat> (id, info.name, snappedRange (info), info.defaultValue,
                                                            attributes);
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& info : parameterTable)
        layout.add (makeParameter (info));

    for (const auto& info : switchTable)
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { info.id, 1 }, info.name,
                                                                info.defaultValue > 0.5f));

    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { VelmorParameterIds::bypass, 1 },
                                                            bypassName, false));
    return layout;
}
