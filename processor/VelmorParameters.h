#pragma once

#include "model/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Whole percent, rounded half away from zero: 24.5 gives "25 %".
juce::String percentText (float value, int maximumLength);

// A choice parameter's names as the framework wants them.
juce::StringArray choiceNames (const ParameterInfo& info);

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
