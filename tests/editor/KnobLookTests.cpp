#include "tests/editor/EditorTestSupport.h"
#include "editor/VelmorLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
    constexpr float startAngle = 3.9269907f;
    constexpr float endAngle = 8.6393795f;
    const juce::Colour pointerCream { 0xfff2e8d5 };

    juce::Image paintKnob (int width, int height, float position)
    {
        VelmorLookAndFeel lookAndFeel;
        juce::Slider slider;
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        lookAndFeel.drawRotarySlider (g, 0, 0, width, height, position, startAngle, endAngle, slider);
        return image;
    }
}

// The pointer is the only thing that moves: 7:30 at the minimum, 12 at the middle, 4:30 at the maximum.
TEST (VelmorLookAndFeel, PointerAngleFollowsTheValueOverA270DegreeSweep)
{
    struct Case
    {
        float position;
        float clockwiseDegreesFromNoon;
    };
    for (const auto& c : { Case { 0.0f, 225.0f }, Case { 0.5f, 0.0f }, Case { 1.0f, 135.0f }, Case { 0.25f, 292.5f } })
    {
        SCOPED_TRACE (c.position);
        int count = 0;
        const auto tip = EditorTestSupport::centroidOf (paintKnob (96, 96, c.position), pointerCream, 30.0f, &count);
        ASSERT_GT (count, 40);

        const auto v = tip - juce::Point<float> (48.0f, 48.0f);
        auto degrees = juce::radiansToDegrees (std::atan2 (v.x, -v.y));
        if (degrees < 0.0f)
            degrees += 360.0f;
        auto diff = std::abs (degrees - c.clockwiseDegreesFromNoon);
        diff = std::min (diff, 360.0f - diff);
        EXPECT_LT (diff, 2.0f);
        // The pointer runs from 0.3 r to 0.86 r (r = 46 for a 96-pixel knob).
        EXPECT_NEAR (v.getDistanceFromOrigin(), 0.58f * 46.0f, 1.5f);
    }
}

TEST (VelmorLookAndFeel, NonSquareAreaDrawsACentredCircleOfTheSmallerSide)
{
    // 120 x 60: inset 2 gives 116 x 56, so r = 28 around (60, 30).
    const auto image = paintKnob (120, 60, 0.5f);

    EXPECT_EQ (image.getPixelAt (60 - 26, 30).getAlpha(), 255); // body, left edge
    EXPECT_EQ (image.getPixelAt (60 + 24, 22).getAlpha(), 255); // body, right side
    EXPECT_EQ (image.getPixelAt (60 - 31, 30).getAlpha(), 0);   // outside the disc
    EXPECT_EQ (image.getPixelAt (5, 30).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (115, 30).getAlpha(), 0);
    EXPECT_LT (image.getPixelAt (60 - 20, 40).getBrightness(), 0.12f); // glossy black body
}
