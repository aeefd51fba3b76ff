#include "processor/VelmorParameters.h"

#include "engine/TapeTables.h"

#include <cmath>

static_assert (numTapeTypes == TapeTables::numTapeTypes, "every tape type has its row in the engine's tables");

juce::String percentText (float value, int /*maximumLength*/)
{
    return juce::String ((int) std::round (value)) + " %";
}

juce::StringArray choiceNames (const ParameterInfo& info)
{
    return juce::StringArray (info.choices, info.numChoices);
}

namespace
{
    std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterInfo& info)
    {
        const juce::ParameterID id { info.id, 1 };

        if (info.isChoice())
            return std::make_unique<juce::AudioParameterChoice> (id, info.name, choiceNames (info),
                                                                 (int) info.defaultValue);

        auto attributes = juce::AudioParameterFloatAttributes().withLabel (info.unit);

        if (juce::String (info.unit) == "%")
            attributes = attributes.withStringFromValueFunction (percentText);

        return std::make_unique<juce::AudioParameterFloat> (
            id, info.name, juce::NormalisableRange<float> (info.minimum, info.maximum, info.step, 1.0f),
            info.defaultValue, attributes);
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& info : parameterTable)
        layout.add (makeParameter (info));

    return layout;
}
