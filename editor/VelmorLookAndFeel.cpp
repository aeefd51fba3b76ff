/*
 * Paints a rotary knob from the slider's position, back to front: shadow, body, rim, highlight,
 * then pointer. The shapes are sized from one radius, so the knob keeps its look as it scales.
 * Nothing is kept between calls.
 */
#include "editor/VelmorLookAndFeel.h"

#include <cmath>

void VelmorLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                          juce::Slider&)
{
    // Leaves 2 px on each side and holds tiny sizes at zero. A 100 x 80 area at the origin gives w
    // = 96, h = 76, centre (50, 40) and radius 38.
    const auto w = (float) juce::jmax (width - 4, 0);
    const auto h = (float) juce::jmax (height - 4, 0);
    const auto cx = (float) x + 2.0f + w / 2.0f;
    const auto cy = (float) y + 2.0f + h / 2.0f;
    const auto r = juce::jmin (w, h) / 2.0f;
    const auto angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);

    g.setColour (juce::Colour (0x73000000));
    g.fillEllipse (cx - r + 1.5f, cy - r + 3.0f, 2.0f * r, 2.0f * r);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1a1a1a), cx - 0.4f * r, cy - 0.5f * r,
                                             juce::Colour (0xff050505), cx + 0.3f * r, cy + 0.6f * r, true));
    g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);

    g.setColour (juce::Colour (0x1affffff));
    g.drawEllipse (cx - r + 1.0f, cy - r + 1.0f, 2.0f * r - 2.0f, 2.0f * r - 2.0f, 1.4f);

    g.setColour (juce::Colour (0x29ffffff));
    g.fillEllipse (cx - 0.42f * r, cy - 0.62f * r, 0.55f * r, 0.33f * r);

    // Angles run clockwise from 12 o'clock.
    auto pointAt = [&] (float distance)
    { return juce::Point<float> (cx + distance * std::sin (angle), cy - distance * std::cos (angle)); };

    // At angle 0 the pointer stands straight up: the sine is 0, and y is subtracted because it
    // grows downwards.
    juce::Path pointer;
    pointer.startNewSubPath (pointAt (0.3f * r));
    pointer.lineTo (pointAt (0.86f * r));
    g.setColour (juce::Colour (0xfff2e8d5));
    g.strokePath (pointer, juce::PathStrokeType (juce::jmax (0.08f * r, 2.0f), juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));
}
