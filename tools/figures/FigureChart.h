#pragma once

#include "tests/measure/TapeMeasurements.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

// Line charts in the kit's look: dark panels, the kit's fonts, an orange accent. A figure is a
// title over one or more panels side by side, each with its axes, grid, series and legend.
namespace FigureChart
{
    struct Axis
    {
        juce::String title;
        double min = 0.0, max = 1.0;
        bool logarithmic = false;
        std::vector<double> ticks;                  // labelled, with a grid line each
        std::vector<double> minorTicks;             // grid line only
        std::function<juce::String (double)> label; // tick text; plain numbers if empty
    };

    struct Series
    {
        juce::String name; // legend text; empty keeps it out of the legend
        juce::Colour colour;
        std::vector<TapeMeasurements::Point> points;
        float thickness = 2.2f;
        std::vector<float> dashes; // empty for a solid line
        bool markers = false;      // a dot on every point
    };

    Series line (juce::String name, juce::Colour colour, std::vector<TapeMeasurements::Point> points,
                 float thickness = 2.2f, std::vector<float> dashes = {}, bool markers = false);

    enum class Corner
    {
        topLeft,
        topRight,
        bottomLeft,
        bottomRight
    };

    struct Panel
    {
        juce::String title;
        Axis x, y;
        std::vector<Series> series;
        Corner legendCorner = Corner::bottomLeft;
        juce::StringArray notes; // short lines of measured values
        Corner notesCorner = Corner::topRight;
    };

    struct Figure
    {
        juce::String title;
        juce::String subtitle;
        std::vector<Panel> panels;
        juce::String footnote;
        int width = 1000; // layout units; the image is scaled
        int height = 520;
    };

    juce::Image render (const Figure& figure, float scale);

    // Ticks for a frequency axis from 20 Hz to 20 kHz, labelled 20, 50, 100 ... 10k, 20k.
    Axis frequencyAxis (double low = 20.0, double high = 20000.0);

    // Evenly spaced ticks from min to max.
    Axis linearAxis (juce::String title, double min, double max, double step,
                     std::function<juce::String (double)> label = {});
}
