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

namespace
{
    // An on/off switch: two steps on the snapped range, which hosts show as a toggle. (The
    // framework's boolean parameter keeps a NaN from a host as its value, which it would report
    // and save.)
    class SwitchParameter : public juce::AudioParameterFloat
    {
    public:
        using AudioParameterFloat::AudioParameterFloat;

        int getNumSteps() const override { return 2; }
        bool isDiscrete() const override { return true; }
        bool isBoolean() const override { return true; }
    };

    std::unique_ptr<juce::RangedAudioParameter> makeSwitch (const char* id, const char* name, bool defaultOn)
    {
        const ParameterInfo info { id, name, 0.0f, 1.0f, 1.0f, defaultOn ? 1.0f : 0.0f, "", nullptr, 0 };
        const auto attributes =
            juce::AudioParameterFloatAttributes()
                .withStringFromValueFunction ([] (float value, int) { return value > 0.5f ? "On" : "Off"; })
                .withValueFromStringFunction (
                    [] (const juce::String& text)
                    {
                        const auto t = text.trim();
                        return t.equalsIgnoreCase ("on") || t.getFloatValue() > 0.5f ? 1.0f : 0.0f;
                    });

        return std::make_unique<SwitchParameter> (juce::ParameterID { id, 1 }, name, snappedRange (info),
                                                  info.defaultValue, attributes);
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& info : parameterTable)
        layout.add (makeParameter (info));

    // Appended, so hosts that store parameters by index still find the others where they were.
    layout.add (makeSwitch (VelmorParameterIds::repeatablePlayback, repeatablePlaybackName, true));
    return layout;
}
