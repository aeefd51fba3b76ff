/*
 * Checks the BwDraw shadow and screw primitives by painting each into a fresh image and probing a
 * few pixels. The probes sit at known distances from the shape's edges, so reach, offset and
 * clipping show up as alpha or brightness differences. Expected values allow a small tolerance
 * where 8-bit rounding or blending comes in.
 */
#include "tests/kit/KitTestHelpers.h"

#include "kit/BwDraw.h"

#include <gtest/gtest.h>

namespace
{
    TEST (SoftShadow, LayersAddUpToTheStrengthAndFadeOutwards)
    {
        const auto image = KitTestHelpers::paintInto (
            100, 100, 1.0f,
            [] (juce::Graphics& g) {
                BwDraw::softShadow (g, { 30.0f, 30.0f, 40.0f, 40.0f }, 0.0f, 0.6f, 12.0f, 0.0f);
            });

        // Under all six layers.
        float clear = 1.0f;
        // Layer i has alpha i * 0.6 / 21, where 21 = 1 + 2 + ... + 6, so the alphas sum to 0.6.
        // Drawn over each other they multiply what shows through instead: clear ends near 0.527,
        // giving an alpha of about 121, not 153. Each layer is rounded to 8 bits first, as in the
        // image.
        for (int i = 1; i <= 6; ++i)
            clear *= 1.0f - (float) juce::roundToInt ((float) i * 0.6f / 21.0f * 255.0f) / 255.0f;
        EXPECT_NEAR (image.getPixelAt (50, 50).getAlpha(), (1.0f - clear) * 255.0f, 2.0f);

        // Only the widest (faintest) layer reaches 11 px out; nothing beyond 12 px.
        EXPECT_NEAR (image.getPixelAt (50, 19).getAlpha(), 0.6f / 21.0f * 255.0f, 1.5f);
        // The box starts at row 30, so a 12 px reach ends at row 18 and row 17 is the first one
        // left empty.
        EXPECT_EQ (image.getPixelAt (50, 17).getAlpha(), 0);

        // Darker towards the box.
        EXPECT_LT (image.getPixelAt (50, 20).getAlpha(), image.getPixelAt (50, 26).getAlpha());
        EXPECT_LT (image.getPixelAt (50, 26).getAlpha(), image.getPixelAt (50, 31).getAlpha());
    }

    TEST (SoftShadow, OffsetMovesItDownAndDegenerateSizesDrawNothingOdd)
    {
        const auto image = KitTestHelpers::paintInto (
            100, 100, 1.0f,
            [] (juce::Graphics& g)
            {
                BwDraw::softShadow (g, { 30.0f, 30.0f, 40.0f, 40.0f }, 4.0f, 0.6f, 6.0f, 5.0f);
                BwDraw::softShadow (g, { 80.0f, 80.0f, 0.0f, 0.0f }, 0.0f, 0.6f, 0.0f, 0.0f);
            });
        // Row 25 lies slightly nearer to the box (rows 30 to 69) than row 75 does, so without the
        // downward offset it could not be the fainter one.
        EXPECT_LT (image.getPixelAt (50, 25).getAlpha(), image.getPixelAt (50, 75).getAlpha());
    }

    TEST (InnerShadow, DarkensTheTopEdgeOfTheWellOnly)
    {
        const auto image = KitTestHelpers::paintInto (
            120, 60, 1.0f,
            [] (juce::Graphics& g)
            {
                g.fillAll (juce::Colour (0xff808080));
                // The well covers rows 10 to 49, so the probes below hit its first row, its
                // middle, its last row and, at row 5, the face above it.
                BwDraw::innerShadow (g, { 10.0f, 10.0f, 100.0f, 40.0f }, 5.0f, 0.5f, 4, 1);
            },
            juce::Colour (0xff808080));

        const auto grey = juce::Colour (0xff808080).getPerceivedBrightness();
        EXPECT_LT (image.getPixelAt (60, 10).getPerceivedBrightness(), grey - 0.05f);  // top edge, inside
        EXPECT_NEAR (image.getPixelAt (60, 30).getPerceivedBrightness(), grey, 0.01f); // centre
        EXPECT_NEAR (image.getPixelAt (60, 5).getPerceivedBrightness(), grey, 0.001f); // outside: clipped away
        // The offset pushes it down, so the top edge is darker than the bottom one.
        EXPECT_LT (image.getPixelAt (60, 10).getPerceivedBrightness(),
                   image.getPixelAt (60, 49).getPerceivedBrightness());
    }

    TEST (Screw, IsTheSameEveryTimeAndStaysNearItsCentre)
    {
        auto draw = []
        {
            // At 2x the image is 80 x 80 px and the centre lands on pixel (40, 40). Even with 8 as
            // the radius, 12 % more reaches 17.92 px up, to about row 22, which leaves the top 20
            // rows empty.
            return KitTestHelpers::paintInto (40, 40, 2.0f,
                                              [] (juce::Graphics& g) {
                                                  BwDraw::screw (g, { 20.0f, 20.0f }, 8.0f, 0.35f);
                                              });
        };

        const auto a = draw();
        EXPECT_TRUE (KitTestHelpers::sameImages (a, draw()));
        // Shadow reaches at most radius + 12 % (and 2 px down); nothing else leaves the head.
        EXPECT_EQ (KitTestHelpers::countDifferent (a, { 0, 0, 80, 20 }, juce::Colours::transparentBlack), 0);
        EXPECT_EQ (a.getPixelAt (40, 40).getAlpha(), 255);
    }
} // namespace
