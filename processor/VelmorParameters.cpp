#include "processor/VelmorParameters.h"

#include "processor/TapeTypeNames.h"

#include <cmath>

juce::String percentText (float value, int /*maximumLength*/)
{
    return juce::String ((int) std::round (value)) + " %";
}

namespace
{
    std::unique_ptr<juce::AudioParameterFloat> makePercent (const char* id, const char* name, float defaultValue)
    {
        return std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { id, 1 }, name,
            juce::NormalisableRange<float> (0.0f, 100.0f, 0.1f, 1.0f),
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
