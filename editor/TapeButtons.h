#pragma once

#include "kit/BwJuceCompat.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The row of tape-type push buttons: highlights the button matching the choice parameter
// and sets the parameter as one complete gesture on a click. Tab focuses the row; the arrow
// keys choose the previous or next type, Home and End the first and last, and a ring in the
// kit's accent marks the chosen button while the focus came from the keyboard. Each button
// has its tooltip.
class TapeButtons : public juce::Component, public juce::TooltipClient
{
public:
    TapeButtons (juce::RangedAudioParameter& tapeParameter, juce::StringArray buttonNames);

    // Reads the parameter and moves the highlight to match it.
    void update();

    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

    // The tooltip of the button under the mouse, and of the button at a position.
    juce::String getTooltip() override;
    juce::String tooltipAt (float x) const;

    // The button at a horizontal position in the row (clamped to the first and last).
    int buttonAt (float x) const;

    bool showsFocusRing() const { return wantsFocusRing() && hasKeyboardFocus (false); }
    bool wantsFocusRing() const { return focusRingVisible; }

    juce::RangedAudioParameter& parameter;
    juce::StringArray names;
    juce::ParameterAttachment attachment;
    int selected = 0;
    juce::Font font = BwCompat::makeFont (BwCompat::FontOptions (12.0f));
    bool useCustomFont = false;
    juce::StringArray tooltips; // one a button, in the order of names

private:
    bool focusRingVisible = false;

    struct Geometry
    {
        float gap, buttonWidth;
    };
    Geometry geometry() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapeButtons)
};
