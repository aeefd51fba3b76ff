#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Parameter IDs: the editor and the tools address parameters only by these.
namespace VelmorParameterIds
{
    inline constexpr const char* wobble = "wobble";
    inline constexpr const char* wear = "wear";
    inline constexpr const char* mix = "mix";
    inline constexpr const char* tape = "tape";
    inline constexpr const char* drive = "drive";
}

// Whole percent, rounded half away from zero: 24.5 gives "25 %".
juce::String percentText (float value, int maximumLength);

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
