// What the pictures in docs/figures/ show, checked on the numbers they are drawn from.

#include "tests/measure/TapeMeasurements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace TapeMeasurements;

namespace
{
    const char* const tapeNames[] { "Ferric", "Chrome", "Metal" };

    Settings settings (float wear, int tapeType, float drive = 0.0f, float wobble = 0.0f)
    {
        Settings s;
        s.wear = wear;
        s.tapeType = tapeType;
        s.drive = drive;
        s.wobble = wobble;
        return s;
    }

    double gainAt (const std::vector<Point>& response, double frequency)
    {
        for (const auto& p : response)
            if (std::abs (p.x / frequency - 1.0) < 1.0e-6)
                return p.y;
        ADD_FAILURE() << "no point at " << frequency << " Hz";
        return 0.0;
    }

    // Third-octave steps with the points the assertions name.
    const std::vector<double> responseFrequencies { 40.0,   100.0,   150.0,   200.0,   315.0,  500.0,
                                                    800.0,  1000.0,  1250.0,  2000.0,  3150.0, 5000.0,
                                                    8000.0, 10000.0, 12500.0, 16000.0, 20000.0 };
}

TEST (FrequencyResponseFacts, AtWearZeroTheTapePathIsFlatThroughTheMidrange)
{
    for (int type = 0; type < 3; ++type)
    {
        SCOPED_TRACE (tapeNames[type]);
        const auto response = frequencyResponse (settings (0.0f, type), responseFrequencies, 0.1);

        // Within 0.5 dB from 200 Hz to 2 kHz; the head bump below and the wear low-pass above
        // stay within 1 dB of unity from 150 Hz to 8 kHz.
        EXPECT_LE (ripple (response, 200.0, 2000.0), 0.5);
        for (const auto& p : response)
        {
            if (p.x >= 150.0 && p.x <= 8000.0)
            {
                EXPECT_NEAR (p.y, 0.0, 1.0) << p.x << " Hz";
            }
        }
    }
}

TEST (FrequencyResponseFacts, HeadBumpLiftsTheLowsMoreAsWearRises)
{
    double previousLift = 0.0;

    for (const float wear : { 0.0f, 0.3f, 1.0f })
    {
        SCOPED_TRACE (wear);
        const auto response = frequencyResponse (settings (wear, 1), responseFrequencies, 0.1);
        const double lift = gainAt (response, 40.0) - gainAt (response, 1000.0);
        EXPECT_GT (lift, 1.0);
        EXPECT_GT (lift, previousLift);
        previousLift = lift;
    }
}

TEST (FrequencyResponseFacts, CutoffIsHighestOnMetalThenChromeThenFerricAndFallsWithWear)
{
    double previous[3] { 1.0e9, 1.0e9, 1.0e9 };

    for (const float wear : { 0.0f, 0.3f, 1.0f })
    {
        SCOPED_TRACE (wear);
        double cutoff[3] {};
        for (int type = 0; type < 3; ++type)
        {
            cutoff[type] =
                cutoffFrequency (frequencyResponse (settings (wear, type), responseFrequencies, 0.1), 1000.0);
            EXPECT_GT (cutoff[type], 1000.0) << tapeNames[type];
            EXPECT_LT (cutoff[type], previous[type]) << tapeNames[type];
            previous[type] = cutoff[type];
        }

        EXPECT_GT (cutoff[2], cutoff[1]);
        EXPECT_GT (cutoff[1], cutoff[0]);
    }

    // At full Wear the low-pass sits in the upper midrange.
    EXPECT_LT (previous[2], 4000.0);
}

TEST (SaturationFacts, DriveLowersTheCeilingAndWearOpensTheHysteresisLoop)
{
    double previousCeiling = 10.0;
    for (const float drive : { 0.0f, 0.5f, 1.0f })
    {
        const auto loop = transferLoop (settings (0.3f, 1, drive), 50.0, 1.0);
        const double ceiling = loop.rising.back().y;
        EXPECT_LT (ceiling, previousCeiling) << "drive " << drive;
        previousCeiling = ceiling;
    }

    double previousWidth = 0.0;
    for (const float wear : { 0.0f, 0.3f, 1.0f })
    {
        const double width = loopWidth (transferLoop (settings (wear, 1), 50.0, 1.0), 0.5);
        EXPECT_GT (width, previousWidth) << "wear " << wear;
        previousWidth = width;
    }

    EXPECT_LT (loopWidth (transferLoop (settings (0.0f, 1), 50.0, 1.0), 0.1), 0.01);
}

TEST (DistortionFacts, DistortionGrowsWithDriveAndIsHighestOnFerric)
{
    for (const float drive : { 0.0f, 0.5f, 1.0f })
    {
        SCOPED_TRACE (drive);
        double thd[3] {};
        for (int type = 0; type < 3; ++type)
            thd[type] = totalHarmonicDistortion (settings (0.3f, type, drive), 1.0);

        EXPECT_GT (thd[0], thd[1]);
        EXPECT_GT (thd[1], thd[2]);
    }

    const double loud[3] { totalHarmonicDistortion (settings (0.3f, 1, 0.0f), 0.316),
                           totalHarmonicDistortion (settings (0.3f, 1, 0.5f), 0.316),
                           totalHarmonicDistortion (settings (0.3f, 1, 1.0f), 0.316) };
    EXPECT_GT (loud[1], 2.0 * loud[0]);
    EXPECT_GT (loud[2], 1.5 * loud[1]);

    // Quiet signals are coloured by the hysteresis, which Drive does not scale: more Drive
    // leaves them cleaner.
    EXPECT_GT (totalHarmonicDistortion (settings (0.3f, 1, 0.0f), 0.01),
               2.0 * totalHarmonicDistortion (settings (0.3f, 1, 1.0f), 0.01));

    // And the quieter, the more colour: at Wear 30 about 8 % at -40 dBFS and 20 % at -60 dBFS,
    // the left end of the figure.
    const double at40 = totalHarmonicDistortion (settings (0.3f, 1), 0.01);
    const double at60 = totalHarmonicDistortion (settings (0.3f, 1), 0.001);
    EXPECT_NEAR (100.0 * at40, 8.0, 2.0);
    EXPECT_NEAR (100.0 * at60, 20.0, 4.0);
    EXPECT_GT (at60, at40);
}

TEST (WowFacts, WowDeviatesAboutOnePercentAtFullWobbleAndScalesWithIt)
{
    EXPECT_LT (peakOf (pitchDeviation (settings (0.0f, 1), 4.0)), 0.001);

    const auto full = pitchDeviation (settings (0.0f, 1, 0.0f, 1.0f), 4.0);
    const auto quarter = pitchDeviation (settings (0.0f, 1, 0.0f, 0.25f), 4.0);
    const double fullWow = sineComponent (full, 0.8);
    const double quarterWow = sineComponent (quarter, 0.8);

    EXPECT_NEAR (fullWow, 1.0, 0.3);
    EXPECT_NEAR (quarterWow / fullWow, 0.25, 0.02);
    // The wandering depth and the jitter add to the plain 0.8 Hz swing: about 2.3 % at the peak.
    EXPECT_GT (peakOf (full), fullWow);
    EXPECT_LT (peakOf (full), 2.5 * fullWow);
    EXPECT_NEAR (peakOf (full), 2.3, 0.3);
}

TEST (HissFacts, NoHissAtWearZeroAndFourTimesThePowerForTwiceTheWear)
{
    EXPECT_LT (hissLevelDb (settings (0.0f, 1)), -200.0);

    const double at30 = hissLevelDb (settings (0.3f, 1));
    const double at60 = hissLevelDb (settings (0.6f, 1));
    const double at100 = hissLevelDb (settings (1.0f, 1));
    EXPECT_NEAR (at60 - at30, 12.0, 1.5);
    EXPECT_GT (at100, at60);
    EXPECT_NEAR (at100, -78.0, 3.0);

    // The spectrum peaks in the midrange: the hiss filter's 2 kHz corner meets the wear low-pass.
    const auto spectrum = hissSpectrum (settings (1.0f, 1));
    const auto loudest =
        std::max_element (spectrum.begin(), spectrum.end(), [] (const Point& a, const Point& b) { return a.y < b.y; });
    EXPECT_GT (loudest->x, 500.0);
    EXPECT_LT (loudest->x, 3000.0);
}
