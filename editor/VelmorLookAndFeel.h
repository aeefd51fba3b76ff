#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Draws the faceplate's knobs as glossy black bakelite with a cream pointer line; every
// other control keeps the kit's look.
class VelmorLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
};
