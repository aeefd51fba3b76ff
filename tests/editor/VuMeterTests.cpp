#include "tests/editor/EditorTestSupport.h"
#include "editor/VelmorVu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

TEST (VelmorVu, LevelMapsOntoA30DecibelScale)
{
    struct Case
    {
        float level;
        float position;
    };
    for (const auto& c : { Case { 0.0f, 0.0f }, Case { -0.5f, 0.0f }, Case { 0.0398f, 0.0f }, // -28 dB and below rest
                           Case { 0.70710678f, 0.83298f }, Case { 1.0f, 28.0f / 30.0f }, Case { 1.2589f, 1.0f },
                           Case { 4.0f, 1.0f }, Case { 0.1f, 8.0f / 30.0f } })
    {
        SCOPED_TRACE (c.level);
        EXPECT_NEAR (VelmorVu::targetPosition (c.level), c.position, 2.0e-4f);
    }
}

TEST (VelmorVu, NeedleRisesAt45PercentAndFallsAt18PercentPerTick)
{
    float source = 2.0f; // +6 dB: pinned target
    VelmorVu vu ([&] { return source; });
    vu.stopTimer();

    for (const auto expected : { 0.45f, 0.6975f, 0.833625f, 0.90849f })
    {
        vu.timerCallback();
        EXPECT_NEAR (vu.level, expected, 1.0e-5f);
    }

    vu.level = 1.0f;
    source = 0.0f;
    for (const auto expected : { 0.82f, 0.6724f, 0.551368f })
    {
        vu.timerCallback();
        EXPECT_NEAR (vu.level, expected, 1.0e-5f);
    }

    // A missing source counts as silence.
    VelmorVu silent ({});
    silent.stopTimer();
    silent.level = 0.5f;
    silent.timerCallback();
    EXPECT_NEAR (silent.level, 0.41f, 1.0e-6f);
}

TEST (VelmorVu, FullScaleSineSettlesInsideTheRedZone)
{
    VelmorVu vu ([] { return 0.70710678f; });
    vu.stopTimer();
    for (int i = 0; i < 60; ++i)
        vu.timerCallback();
    EXPECT_NEAR (vu.level, 0.833f, 1.0e-3f);
    EXPECT_LT (vu.level, 5.0f / 6.0f);
}

namespace
{
    // Stands in for the screen: every repaint the meter asks for is painted at once, and the
    // needle position that paint showed is kept.
    struct Screen : juce::CachedComponentImage
    {
        explicit Screen (VelmorVu& meterToShow)
            : meter (meterToShow)
        {
        }

        bool invalidateAll() override
        {
            juce::Image image (juce::Image::ARGB, meter.getWidth(), meter.getHeight(), true);
            juce::Graphics g (image);
            meter.paint (g);
            shown = meter.level;
            ++repaints;
            return false;
        }

        bool invalidate (const juce::Rectangle<int>&) override { return invalidateAll(); }
        void paint (juce::Graphics&) override {}
        void releaseResources() override {}

        VelmorVu& meter;
        float shown = 0.0f;
        int repaints = 0;
    };
}

TEST (VelmorVu, NeedleOnScreenFollowsASlowFadeAndRestsWithoutRepaints)
{
    double dB = -10.0;
    VelmorVu vu ([&] { return (float) std::pow (10.0, dB / 20.0); });
    vu.stopTimer();
    vu.setSize (115, 86);
    vu.setVisible (true);
    auto* screen = new Screen (vu);
    vu.setCachedComponentImage (screen); // the meter owns it

    for (int tick = 0; tick < 90; ++tick)
        vu.timerCallback();

    // 0.05 dB a second moves the needle far less than a visible step per tick, yet a tenth
    // of the scale in a minute: the screen must keep up all the same.
    const auto start = vu.level;
    float worstLag = 0.0f;

    for (int tick = 0; tick < 60 * 30; ++tick)
    {
        dB -= 0.05 / 30.0;
        vu.timerCallback();
        worstLag = std::max (worstLag, std::abs (vu.level - screen->shown));
    }

    EXPECT_GT (start - vu.level, 0.09f);
    EXPECT_LT (worstLag, 1.0e-3f);

    // A steady level settles, and then the meter stops asking to be drawn.
    for (int tick = 0; tick < 90; ++tick)
        vu.timerCallback();

    const auto repaintsWhenSettled = screen->repaints;

    for (int tick = 0; tick < 90; ++tick)
        vu.timerCallback();

    EXPECT_EQ (screen->repaints, repaintsWhenSettled);
    EXPECT_LT (std::abs (vu.level - screen->shown), 1.0e-4f);
}

namespace
{
    // Mean x of the needle's dark pixels on one row of a 115 x 86 meter; -1 when none.
    float needleXOnRow (VelmorVu& vu, int row)
    {
        const auto image = EditorTestSupport::snapshot (vu);
        float sum = 0.0f;
        int n = 0;
        for (int x = 4; x < image.getWidth() - 4; ++x)
            if (image.getPixelAt (x, row).getBrightness() < 0.3f)
            {
                sum += (float) x + 0.5f;
                ++n;
            }
        return n == 0 ? -1.0f : sum / (float) n;
    }
}

TEST (VelmorVu, NeedleIsDrawnFromAPivotBelowTheMeter)
{
    VelmorVu vu ({});
    vu.stopTimer();
    vu.setSize (115, 86);

    // Pivot (57.5, 133.3); the scale spans -38 to +38 degrees around vertical.
    struct Case
    {
        float level;
        float expectedX;
    };
    for (const auto& c :
         { Case { 0.5f, 57.5f }, Case { 0.833f, 57.5f + 88.3f * std::tan (juce::degreesToRadians (25.3f)) },
           Case { 0.25f, 57.5f - 88.3f * std::tan (juce::degreesToRadians (19.0f)) } })
    {
        SCOPED_TRACE (c.level);
        vu.level = c.level;
        EXPECT_NEAR (needleXOnRow (vu, 45), c.expectedX, 1.5f);
    }

    // At rest the needle crosses only the lower left corner.
    vu.level = 0.0f;
    EXPECT_EQ (needleXOnRow (vu, 45), -1.0f);
    EXPECT_NEAR (needleXOnRow (vu, 80), 57.5f - 53.3f * std::tan (juce::degreesToRadians (38.0f)), 1.5f);
}

TEST (VelmorVu, LabelAddsADivider)
{
    VelmorVu vu ({});
    vu.stopTimer();
    vu.setSize (115, 86);
    const auto dividerPixel = [&] { return EditorTestSupport::snapshot (vu).getPixelAt (57, 65); };

    EXPECT_GT (dividerPixel().getBrightness(), 0.8f);
    vu.setLabel ("OUT");
    EXPECT_LT (dividerPixel().getBrightness(), 0.6f);
}
