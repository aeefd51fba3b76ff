#pragma once

#include "kit/BwJuceCompat.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The two switches on the faceplate, each a button bound to a switch parameter.

// The lamp under the tape buttons: lit while the tape is on, dark while it is bypassed. A
// click, or Space or Return when it has the focus, switches the bypass; the button's toggle
// state is the bypass.
class BypassLamp : public juce::Button
{
public:
    BypassLamp();

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    juce::String getTooltip() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BypassLamp)
};

// A push button in the look of the tape buttons, amber while on.
class FaceToggle : public juce::Button
{
public:
    FaceToggle (const juce::String& label, juce::String tooltipWhenOff, juce::String tooltipWhenOn);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    juce::String getTooltip() override;

    juce::Font font = BwCompat::makeFont (BwCompat::FontOptions (12.0f));

private:
    const juce::String offTip, onTip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FaceToggle)
};
