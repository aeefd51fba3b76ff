#pragma once

#include "kit/BwJuceCompat.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The row of tape-type push buttons: highlights the button matching the choice parameter
// and sets the parameter as one complete gesture on a click.
class TapeButtons : public juce::Component
{
public:
    TapeButtons (juce::RangedAudioParameter& tapeParameter, juce::StringArray buttonNames);

    // Reads the parameter and moves the highlight to match it.
    void update();

    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    juce::RangedAudioParameter& parameter;
    juce::StringArray names;
    juce::ParameterAttachment attachment;
    int selected = 0;
    juce::Font font = BwCompat::makeFont (BwCompat::FontOptions (12.0f));
    bool useCustomFont = false;

private:
    struct Geometry
    {
        float gap, buttonWidth;
    };
    Geometry geometry() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapeButtons)
};
