#pragma once

#include "kit/BwLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Draws the faceplate's knobs as glossy black bakelite with a cream pointer line; everything
// else (the focus ring, the value bubble) is the kit's look.
class VelmorLookAndFeel : public BwLookAndFeel
{
public:
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
};
