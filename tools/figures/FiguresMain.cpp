// Measures the tape engine with test signals and draws what the controls do to the sound, as
// PNG files: frequency response, saturation loop, wow and flutter, hiss, harmonic distortion.
// Usage: velmor-figures <output folder>

#include "tests/measure/TapeMeasurements.h"
#include "tools/figures/FigureChart.h"

#include "assets/generators/output/GeneratorOutput.h"

#include "kit/BwPalette.h"
#include "model/ParameterTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace
{
    using FigureChart::Axis;
    using FigureChart::Corner;
    using FigureChart::Figure;
    using FigureChart::Panel;
    using FigureChart::Series;
    using TapeMeasurements::Point;
    using TapeMeasurements::Settings;

    // A figure of the default 1000 by 520 units becomes 1500 by 780 pixels.
    constexpr float imageScale = 1.5f;

    const juce::String footnote =
        "Measured from Velmor's tape engine at 48 kHz, mono, one fresh engine per measurement";

    // Ferric is the rust-coloured accent, Chrome the silver text colour, Metal a gold between.
    juce::Colour tapeColour (int tapeType)
    {
        // The default case takes in index 2 and anything above it, so a further tape type would
        // share its colour until it got a case of its own.
        switch (tapeType)
        {
            case 0:
                return BwPalette::accent;
            case 1:
                return BwPalette::secondaryText;
            default:
                return BwPalette::accent.withRotatedHue (0.07f).brighter (0.45f);
        }
    }

    // Three steps of a setting, from a little (grey) to a lot (the accent).
    juce::Colour stepColour (int step)
    {
        // Callers count steps from 0 in the order of their values. The middle colour is borrowed
        // from tapeColour, so changing it there changes it here too.
        switch (step)
        {
            case 0:
                return BwPalette::secondaryText;
            case 1:
                return tapeColour (2);
            default:
                return BwPalette::accent;
        }
    }

    juce::String percent (float value)
    {
        // Rounded rather than cut off, since a float such as 0.3f times 100 need not be exactly
        // 30.
        return juce::String (juce::roundToInt (value * 100.0f)) + " %";
    }

    juce::String kiloHertz (double hz)
    {
        return juce::String (hz / 1000.0, 1) + " kHz";
    }

    // The sign is added by hand, so a zero that rounding left a hair negative is written without a
    // minus.
    juce::String signedValue (double v, int decimals)
    {
        const auto text = juce::String (std::abs (v), decimals);
        return v < -1.0e-9 ? "-" + text : text;
    }

    Figure frequencyResponseFigure()
    {
        Figure figure;
        figure.title = "Frequency response";
        figure.subtitle =
            "Gain of the tape path for a sine at -20 dBFS: the head bump lifts the lows, Wear lowers the cutoff. "
            "Mix 100 %, Wobble 0, Drive 0.";
        figure.footnote = footnote;

        // Made once and used for every curve, so that all panels and tape types are compared at
        // the same frequencies.
        const auto frequencies = TapeMeasurements::logSpaced (20.0, 20000.0, 61);

        for (const float wear : { 0.0f, 0.3f, 1.0f })
        {
            Panel panel;
            panel.title = "Wear " + percent (wear);
            panel.x = FigureChart::frequencyAxis();
            // The axis range is fixed, so the panels can be compared by eye. Gain below -24 dB is
            // cut off in the drawing only; the cutoff in the notes is computed from the whole
            // response.
            panel.y =
                FigureChart::linearAxis ("Gain (dB)", -24.0, 6.0, 3.0, [] (double v) { return signedValue (v, 0); });
            panel.legendCorner = Corner::bottomLeft;
            // The same corner as the legend on purpose: drawNotes then sets the notes beside it,
            // to the right.
            panel.notesCorner = Corner::bottomLeft;
            panel.notes.add ("-3 dB point");

            for (int type = 0; type < numTapeTypes; ++type)
            {
                // A new Settings for each curve, so nothing carries over from the previous one.
                // Only wear and tape type are set here; the other values the subtitle names rest
                // on the defaults of Settings and have to be kept in step with them.
                Settings s;
                s.wear = wear;
                s.tapeType = type;
                // The amplitude 0.1 is the -20 dBFS of the subtitle, as 20 * log10 (0.1) = -20.
                const auto response = TapeMeasurements::frequencyResponse (s, frequencies, 0.1);
                panel.series.push_back (FigureChart::line (tapeTypeNames[(size_t) type], tapeColour (type), response));
                panel.notes.add (juce::String (tapeTypeNames[(size_t) type]) + ": " +
                                 kiloHertz (TapeMeasurements::cutoffFrequency (response, 1000.0)));
            }

            figure.panels.push_back (panel);
        }

        return figure;
    }

    Figure saturationFigure()
    {
        Figure figure;
        figure.title = "Saturation and hysteresis";
        figure.subtitle =
            "Output against input for a 50 Hz sine at 0 dBFS: Drive flattens loud peaks without raising quiet ones, "
            "Wear compresses and opens the loop. Chrome, Mix 100 %, Wobble 0.";
        figure.footnote = footnote;

        for (const float wear : { 0.0f, 0.3f, 1.0f })
        {
            Panel panel;
            panel.title = "Wear " + percent (wear);
            panel.x = FigureChart::linearAxis ("Input", -1.0, 1.0, 0.5, [] (double v) { return signedValue (v, 1); });
            // Steps of 0.25 need two decimals, while the input axis with its steps of 0.5 manages
            // with one.
            panel.y = FigureChart::linearAxis ("Output", -1.0, 1.0, 0.25, [] (double v) { return signedValue (v, 2); });
            panel.legendCorner = Corner::topLeft;

            int step = 0;
            for (const float drive : { 0.0f, 0.5f, 1.0f })
            {
                Settings s;
                s.wear = wear;
                s.drive = drive;
                // One measurement gives both halves of the loop, and amplitude 1.0 is the 0 dBFS
                // in the subtitle.
                const auto loop = TapeMeasurements::transferLoop (s, 50.0, 1.0);
                panel.series.push_back (
                    FigureChart::line ("Drive " + percent (drive), stepColour (step), loop.rising, 2.0f));
                // Without a name this half stays out of the legend, which then has three rows for
                // six curves. Its colour ties it to its rising half, and the notes explain the
                // dashes.
                panel.series.push_back (FigureChart::line ({}, stepColour (step), loop.falling, 2.0f, { 5.0f, 3.0f }));
                // Advanced only after both halves are added, as they share one colour.
                ++step;
            }

            panel.notes.add ("Solid: input rising");
            panel.notes.add ("Dashed: input falling");
            panel.notesCorner = Corner::bottomRight;
            figure.panels.push_back (panel);
        }

        return figure;
    }

    Figure wowFigure()
    {
        Figure figure;
        figure.title = "Wow and flutter";
        figure.subtitle =
            "Pitch deviation of a 3 kHz tone: a 0.8 Hz wow whose depth wanders, plus a fast random jitter. "
            "Wear 0, Mix 100 %.";
        figure.footnote = footnote;

        Panel panel;
        panel.title = "Pitch deviation over time";
        // No label function is given, so the ticks use the plain format: 0, 0.5, 1 and so on. The
        // axis ends at 4 to match the 4.0 passed to pitchDeviation below.
        panel.x = FigureChart::linearAxis ("Time (s)", 0.0, 4.0, 0.5);
        panel.y = FigureChart::linearAxis ("Pitch deviation (%)", -2.5, 2.5, 0.5,
                                           [] (double v) { return signedValue (v, 1); });
        panel.legendCorner = Corner::topRight;
        panel.notesCorner = Corner::topLeft;

        // There are only two curves, so counting starts at the middle colour and the stronger
        // wobble still gets the accent.
        int step = 1;
        for (const float wobble : { 0.25f, 1.0f })
        {
            Settings s;
            s.wobble = wobble;
            const auto deviation = TapeMeasurements::pitchDeviation (s, 4.0);
            panel.series.push_back (
                FigureChart::line ("Wobble " + percent (wobble), stepColour (step++), deviation, 1.8f));
            // Taken from the measured points and not from the drawing, so the peak is right even
            // if it goes beyond the 2.5 % the axis shows.
            panel.notes.add ("Wobble " + percent (wobble) + ": peak " +
                             juce::String (TapeMeasurements::peakOf (deviation), 2) + " %");
        }

        figure.panels.push_back (panel);
        return figure;
    }

    Figure hissFigure()
    {
        Figure figure;
        figure.title = "Hiss";
        figure.subtitle = "Output with silence in: tape hiss rises with Wear and is shaped by the wear low-pass. "
                          "Chrome, Mix 100 %, Wobble 0; none at Wear 0.";
        figure.footnote = footnote;

        Panel spectrum;
        spectrum.title = "Spectrum (third-octave bands)";
        // Starts at 50 instead of the default 20, so the first labelled tick is 50.
        spectrum.x = FigureChart::frequencyAxis (50.0, 20000.0);
        spectrum.y = FigureChart::linearAxis ("Band level (dBFS)", -130.0, -80.0, 10.0,
                                              [] (double v) { return signedValue (v, 0); });
        spectrum.legendCorner = Corner::topRight;

        int step = 0;
        for (const float wear : { 0.3f, 0.6f, 1.0f })
        {
            Settings s;
            s.wear = wear;
            spectrum.series.push_back (
                FigureChart::line ("Wear " + percent (wear), stepColour (step++), TapeMeasurements::hissSpectrum (s)));
        }

        Panel level;
        level.title = "Level against Wear";
        level.x = FigureChart::linearAxis ("Wear (%)", 0.0, 100.0, 20.0);
        level.y = FigureChart::linearAxis ("Hiss level (dBFS RMS)", -130.0, -70.0, 10.0,
                                           [] (double v) { return signedValue (v, 0); });
        level.legendCorner = Corner::bottomRight;

        // Starts without points; the loop below adds one for each measurement. Markers are on
        // because ten points are few enough to show where the curve was really measured.
        auto curve = FigureChart::line ("Chrome", tapeColour (1), {}, 2.2f, {}, true);
        // Starts at 10 because there is no hiss at Wear 0, and silence has no finite level in
        // decibels. Counting in whole percent reaches 100 exactly and gives the x value directly;
        // only the setting needs the division.
        for (int wear = 10; wear <= 100; wear += 10)
        {
            Settings s;
            s.wear = (float) wear / 100.0f;
            curve.points.push_back ({ (double) wear, TapeMeasurements::hissLevelDb (s) });
        }

        // The last point is the one for Wear 100, so this has to follow the loop.
        level.notes.add ("At 100 %: " + signedValue (curve.points.back().y, 1) + " dBFS");
        // Fixed text, not computed from the curve: 12 dB is about four times the amplitude. If the
        // engine's hiss law changes, this line has to be changed by hand.
        level.notes.add ("Twice the Wear: about 12 dB more");
        level.notesCorner = Corner::topLeft;
        // Copies the curve into the panel, so points added to it after this would not be drawn.
        level.series.push_back (curve);

        figure.panels.push_back (spectrum);
        figure.panels.push_back (level);
        return figure;
    }

    Figure distortionFigure()
    {
        Figure figure;
        figure.title = "Harmonic distortion";
        figure.subtitle =
            "THD of a 1 kHz sine against its level: hysteresis colours quiet signals, the curve saturates loud ones. "
            "Wear 30 %, Mix 100 %, Wobble 0.";
        figure.footnote = footnote;

        for (const float drive : { 0.0f, 0.5f, 1.0f })
        {
            Panel panel;
            panel.title = "Drive " + percent (drive);
            panel.x = FigureChart::linearAxis ("Input level (dBFS peak)", -60.0, 0.0, 10.0,
                                               [] (double v) { return signedValue (v, 0); });
            // Filled in by hand because linearAxis makes evenly spaced ticks and frequencyAxis
            // labels its axis in hertz. The minimum has to stay above zero for the logarithm. With
            // no label function, ticks read 0.5, 1, 2 and so on.
            panel.y.title = "THD (%)";
            panel.y.min = 0.3;
            panel.y.max = 50.0;
            panel.y.logarithmic = true;
            panel.y.ticks = { 0.5, 1.0, 2.0, 5.0, 10.0, 20.0, 50.0 };
            panel.y.minorTicks = { 0.3, 0.4, 3.0, 4.0, 30.0, 40.0 };
            // Both ends of the curve rise to the top; the bottom left stays clear.
            panel.legendCorner = Corner::bottomLeft;

            for (int type = 0; type < numTapeTypes; ++type)
            {
                auto series = FigureChart::line (tapeTypeNames[(size_t) type], tapeColour (type), {});
                // From -60 to 0 in steps of 2 makes 31 measurements for each curve, so over the
                // three panels 93 for each tape type.
                for (int level = -60; level <= 0; level += 2)
                {
                    Settings s;
                    s.wear = 0.3f;
                    s.drive = drive;
                    s.tapeType = type;
                    // Turns the level into a peak amplitude: -60 gives 0.001, -20 gives 0.1 and 0
                    // gives 1. Dividing by 20.0 rather than 20 keeps the fraction for levels such
                    // as -2.
                    const double thd = TapeMeasurements::totalHarmonicDistortion (s, std::pow (10.0, level / 20.0));
                    // The measurement is a ratio and the axis is in percent, so 0.03 is plotted as
                    // 3.
                    series.points.push_back ({ (double) level, 100.0 * thd });
                }
                panel.series.push_back (series);
            }

            figure.panels.push_back (panel);
        }

        return figure;
    }
}

int main (int argc, char** argv)
{
    // The lambda's result follows the exit code convention, 0 for success and 1 for failure.
    return GeneratorOutput::intoOutputFolder (
        argc, argv, "velmor-figures",
        [] (const juce::File& folder)
        {
            // Holds functions rather than finished figures, so each one is measured only when its
            // turn comes. A new figure needs just another row here.
            const std::pair<const char*, Figure (*)()> figuresToDraw[] {
                { "frequency-response.png", frequencyResponseFigure },
                { "saturation.png", saturationFigure },
                { "wow-flutter.png", wowFigure },
                { "hiss.png", hissFigure },
                { "distortion.png", distortionFigure },
            };

            // Stops at the first file that cannot be written: the remaining figures are not
            // measured, and the ones already written stay in the folder.
            for (const auto& [name, make] : figuresToDraw)
                if (! GeneratorOutput::writePng (FigureChart::render (make(), imageScale), folder.getChildFile (name)))
                    return 1;

            return 0;
        });
}
