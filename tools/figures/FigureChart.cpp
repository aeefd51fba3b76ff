/*
 * Paints a figure from plain data into an image. Everything is laid out in unscaled units under
 * one scaling transform: render cuts off header and footer, divides the rest into equal columns
 * and hands each to drawPanel, which paints from back to front. Grid, curves and markers all go
 * through the same Mapping, so they cannot disagree about where a value lies. The legend is drawn
 * before the notes because the notes need its box to keep clear of it. The axis builders and line
 * only fill in structures and draw nothing.
 */
#include "tools/figures/FigureChart.h"

#include "kit/BwAssets.h"
#include "kit/BwJuceCompat.h"
#include "kit/BwLookAndFeel.h"
#include "kit/BwPalette.h"

#include <cmath>

namespace FigureChart
{
    namespace
    {
        using juce::Colour;
        using juce::Rectangle;

        // The chart's surfaces are the kit's widget colours.
        struct Look
        {
            Colour background, well, outline, grid, minorGrid, text, secondary, muted;

            Look()
            {
                // Needed only while the colours are looked up; they are kept by value, so the
                // look-and-feel can go when the constructor ends. The two grid colours are derived
                // from outline and must follow its assignment.
                const BwLookAndFeel kit;
                background = kit.findColour (juce::ResizableWindow::backgroundColourId);
                well = kit.findColour (juce::ComboBox::backgroundColourId);
                outline = kit.findColour (juce::ComboBox::outlineColourId);
                text = BwPalette::primaryText;
                secondary = BwPalette::secondaryText;
                muted = BwPalette::muted;
                grid = outline.withAlpha (0.75f);
                minorGrid = outline.withAlpha (0.35f);
            }
        };

        // Gives 0 at min and 1 at max, without clamping, so values off the axis land outside the
        // plot and the drawing code has to deal with them. On a logarithmic axis from 20 to 20000,
        // 200 gives log 10 / log 1000, a third of the way. That case needs min, max and value
        // above zero, and both cases need max to differ from min.
        double normalised (const Axis& axis, double value)
        {
            if (axis.logarithmic)
                return std::log (value / axis.min) / std::log (axis.max / axis.min);

            return (value - axis.min) / (axis.max - axis.min);
        }

        juce::String tickText (const Axis& axis, double value)
        {
            if (axis.label)
                return axis.label (value);

            // Ticks are computed as min + step * i and can miss a whole number by a rounding
            // error, hence the tolerance. Anything else gets one decimal, so an axis with steps of
            // 0.25 needs its own label function.
            return juce::String (value, std::abs (value - std::round (value)) < 1.0e-9 ? 0 : 1);
        }

        // Holds references to the panel's axes, so it must not outlive the panel.
        struct Mapping
        {
            Rectangle<float> area;
            const Axis& x;
            const Axis& y;

            float px (double v) const { return area.getX() + (float) normalised (x, v) * area.getWidth(); }
            // Pixel rows count downwards, so the value is measured up from the bottom: with the
            // bottom at 400 and a height of 300, a value halfway along the axis lands at 250.
            float py (double v) const { return area.getBottom() - (float) normalised (y, v) * area.getHeight(); }
        };

        // Minor lines go first so that the labelled ones lie over them. Nothing is clipped here,
        // because the labels stand outside the plot; ticks therefore have to lie within their axis
        // range.
        void drawGrid (juce::Graphics& g, const Mapping& m, const Look& look)
        {
            for (const auto v : m.x.minorTicks)
            {
                g.setColour (look.minorGrid);
                // The strip starts half its width to the left, which centres it on the value.
                g.fillRect (juce::Rectangle<float> (m.px (v) - 0.35f, m.area.getY(), 0.7f, m.area.getHeight()));
            }
            for (const auto v : m.y.minorTicks)
            {
                g.setColour (look.minorGrid);
                g.fillRect (juce::Rectangle<float> (m.area.getX(), m.py (v) - 0.35f, m.area.getWidth(), 0.7f));
            }

            g.setFont (BwAssets::oswald (11.5f));

            for (const auto v : m.x.ticks)
            {
                const float x = m.px (v);
                g.setColour (look.grid);
                g.fillRect (juce::Rectangle<float> (x - 0.5f, m.area.getY(), 1.0f, m.area.getHeight()));
                g.setColour (look.secondary);
                // A box 60 wide, centred on the grid line, lets labels of different lengths stay
                // centred under their ticks. It uses the upper part of the 40 units drawPanel
                // leaves below the plot; the axis title takes the rest.
                g.drawText (tickText (m.x, v),
                            juce::Rectangle<float> (x - 30.0f, m.area.getBottom() + 4.0f, 60.0f, 14.0f),
                            juce::Justification::centredTop, false);
            }

            for (const auto v : m.y.ticks)
            {
                const float y = m.py (v);
                g.setColour (look.grid);
                g.fillRect (juce::Rectangle<float> (m.area.getX(), y - 0.5f, m.area.getWidth(), 1.0f));
                g.setColour (look.secondary);
                // The box ends 6 units left of the plot (-48 + 42), and right justification lines
                // up labels of different lengths along that edge.
                g.drawText (tickText (m.y, v), juce::Rectangle<float> (m.area.getX() - 48.0f, y - 7.0f, 42.0f, 14.0f),
                            juce::Justification::centredRight, false);
            }
        }

        void drawSeries (juce::Graphics& g, const Mapping& m, const Series& s)
        {
            // The path starts from the first point, so an empty series has to leave before front()
            // is called.
            if (s.points.empty())
                return;

            // Curves may run off the axes, so they are cut at the plot. The extra unit spares part
            // of the stroke's width for a curve running along the edge, and the saved state lifts
            // the clip again for whatever is drawn next.
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (m.area.expanded (1.0f).toNearestInt());

            juce::Path line;
            line.startNewSubPath (m.px (s.points.front().x), m.py (s.points.front().y));
            for (size_t i = 1; i < s.points.size(); ++i)
                line.lineTo (m.px (s.points[i].x), m.py (s.points[i].y));

            const juce::PathStrokeType stroke (s.thickness, juce::PathStrokeType::curved,
                                               juce::PathStrokeType::rounded);
            g.setColour (s.colour);

            if (s.dashes.empty())
            {
                g.strokePath (line, stroke);
            }
            else
            {
                juce::Path dashed;
                // The lengths alternate between drawn and skipped, so they come in pairs: { 5, 3 }
                // draws 5 and skips 3. The result is already the outline of the stroked dashes,
                // which is why it is filled and not stroked again.
                stroke.createDashedStroke (dashed, line, s.dashes.data(), (int) s.dashes.size());
                g.fillPath (dashed);
            }
        }

        // Markers are drawn unclipped, so a point on the edge of the plot shows whole.
        void drawMarkers (juce::Graphics& g, const Mapping& m, const Series& s)
        {
            if (! s.markers)
                return;

            // Grows with the line so that the dot still stands out from it: a thickness of 2.2
            // gives a radius of 3.8.
            const float r = s.thickness + 1.6f;
            g.setColour (s.colour);

            // With no clip, points outside the axes have to be skipped one by one. The half unit
            // of tolerance matters because contains() leaves out the right and bottom edges, so a
            // point exactly at the x maximum or y minimum would otherwise lose its dot.
            for (const auto& p : s.points)
                if (m.area.expanded (0.5f).contains (m.px (p.x), m.py (p.y)))
                    g.fillEllipse (m.px (p.x) - r, m.py (p.y) - r, 2.0f * r, 2.0f * r);
        }

        // Places a w by h box 10 units in from the chosen corner. For a right corner with the area
        // ending at 500 and a width of 120, the box starts at 370. The size is not limited to the
        // area.
        Rectangle<float> cornerBox (Rectangle<float> area, Corner corner, float w, float h)
        {
            const float inset = 10.0f;
            const bool left = corner == Corner::topLeft || corner == Corner::bottomLeft;
            const bool top = corner == Corner::topLeft || corner == Corner::topRight;
            return { left ? area.getX() + inset : area.getRight() - inset - w,
                     top ? area.getY() + inset : area.getBottom() - inset - h, w, h };
        }

        // Returns the area the legend covers (empty without entries).
        Rectangle<float> drawLegend (juce::Graphics& g, const Panel& panel, Rectangle<float> area, const Look& look)
        {
            // Points into panel.series, which stays unchanged during the call. Leaving out unnamed
            // series here lets two curves share one legend row, as the rising and falling halves
            // of a saturation loop do.
            std::vector<const Series*> entries;
            for (const auto& s : panel.series)
                if (s.name.isNotEmpty())
                    entries.push_back (&s);

            if (entries.empty())
                return {};

            const auto font = BwAssets::oswald (12.5f);
            float textWidth = 0.0f;
            for (const auto* s : entries)
                textWidth = std::max (textWidth, BwCompat::stringWidth (font, s->name));

            const float rowHeight = 17.0f;
            // The 48 is 40 for the line sample and its margins plus 8 after the text. Three
            // entries make a height of 3 * 17 + 10 = 61, with the 10 split evenly above and below
            // the rows.
            const auto box =
                cornerBox (area, panel.legendCorner, textWidth + 48.0f, rowHeight * (float) entries.size() + 10.0f);
            g.setColour (look.background.withAlpha (0.88f));
            g.fillRoundedRectangle (box, 5.0f);
            g.setColour (look.outline);
            g.drawRoundedRectangle (box, 5.0f, 1.0f);

            g.setFont (font);
            float y = box.getY() + 5.0f;

            for (const auto* s : entries)
            {
                juce::Path sample;
                sample.startNewSubPath (box.getX() + 9.0f, y + rowHeight * 0.5f);
                sample.lineTo (box.getX() + 33.0f, y + rowHeight * 0.5f);
                const juce::PathStrokeType stroke (s->thickness);
                g.setColour (s->colour);

                if (s->dashes.empty())
                {
                    g.strokePath (sample, stroke);
                }
                else
                {
                    // The same dash lengths as in the plot, so the sample matches its curve. It is
                    // 24 units long, which shows three full repeats of a { 5, 3 } pattern.
                    juce::Path dashed;
                    stroke.createDashedStroke (dashed, sample, s->dashes.data(), (int) s->dashes.size());
                    g.fillPath (dashed);
                }

                // Centred on the sample, as 21 lies midway between 9 and 33. The size is fixed,
                // unlike the dots in the plot.
                if (s->markers)
                    g.fillEllipse (box.getX() + 21.0f - 3.5f, y + rowHeight * 0.5f - 3.5f, 7.0f, 7.0f);

                // The sample left the series colour set, so the text colour has to be chosen again
                // in each row.
                g.setColour (look.text);
                g.drawText (s->name, juce::Rectangle<float> (box.getX() + 40.0f, y, textWidth + 4.0f, rowHeight),
                            juce::Justification::centredLeft, false);
                y += rowHeight;
            }

            return box;
        }

        // Notes in the legend's corner go beside the legend, toward the middle of the plot.
        void drawNotes (juce::Graphics& g, const Panel& panel, Rectangle<float> area, Rectangle<float> legend,
                        const Look& look)
        {
            if (panel.notes.isEmpty())
                return;

            // Moving only the near edge past the legend lets cornerBox work as usual: it adds its
            // own inset, which leaves 10 units between the two boxes. An empty legend takes no
            // room, so the notes then keep the corner.
            if (panel.notesCorner == panel.legendCorner && ! legend.isEmpty())
            {
                const bool left = panel.legendCorner == Corner::topLeft || panel.legendCorner == Corner::bottomLeft;
                area = left ? area.withLeft (legend.getRight()) : area.withRight (legend.getX());
            }

            const auto font = BwAssets::oswald (12.0f);
            float width = 0.0f;
            for (const auto& line : panel.notes)
                width = std::max (width, BwCompat::stringWidth (font, line));

            const float rowHeight = 15.0f;
            const auto box =
                cornerBox (area, panel.notesCorner, width + 16.0f, rowHeight * (float) panel.notes.size() + 8.0f);
            g.setColour (look.background.withAlpha (0.88f));
            g.fillRoundedRectangle (box, 5.0f);
            g.setFont (font);
            g.setColour (look.secondary);

            float y = box.getY() + 4.0f;
            for (const auto& line : panel.notes)
            {
                g.drawText (line, juce::Rectangle<float> (box.getX() + 8.0f, y, width + 2.0f, rowHeight),
                            juce::Justification::centredLeft, false);
                y += rowHeight;
            }
        }

        // bounds is a copy that shrinks as the title and its gap are taken off the top; what is
        // left is split into the plot and its margins. The 56 units on the left hold the tick
        // labels and the turned axis title, and the panel title is indented by the same amount to
        // line up with the plot.
        void drawPanel (juce::Graphics& g, const Panel& panel, Rectangle<float> bounds, const Look& look)
        {
            g.setColour (look.text);
            g.setFont (BwAssets::bebasNeue (21.0f).withExtraKerningFactor (0.04f));
            g.drawText (panel.title, bounds.removeFromTop (24.0f).withTrimmedLeft (56.0f),
                        juce::Justification::bottomLeft, false);
            bounds.removeFromTop (6.0f);

            // Room for the tick labels and the axis titles.
            const auto plot = bounds.withTrimmedLeft (56.0f).withTrimmedBottom (40.0f).withTrimmedRight (6.0f);

            g.setColour (look.well);
            g.fillRoundedRectangle (plot, 4.0f);

            const Mapping m { plot, panel.x, panel.y };
            drawGrid (g, m, look);
            for (const auto& s : panel.series)
                drawSeries (g, m, s);
            // A second pass over the series, so that no curve is drawn across the dots of an
            // earlier one.
            for (const auto& s : panel.series)
                drawMarkers (g, m, s);

            // Drawn after the curves, so the frame covers their ends where they are cut at the
            // edge.
            g.setColour (look.outline);
            g.drawRoundedRectangle (plot, 4.0f, 1.2f);

            g.setColour (look.secondary);
            g.setFont (BwAssets::oswald (13.0f));
            g.drawText (panel.x.title,
                        juce::Rectangle<float> (plot.getX(), plot.getBottom() + 20.0f, plot.getWidth(), 18.0f),
                        juce::Justification::centred, false);
            {
                juce::Graphics::ScopedSaveState state (g);
                const juce::Point<float> centre (bounds.getX() + 8.0f, plot.getCentreY());
                // A quarter turn anticlockwise about the centre makes the title read upwards. The
                // box below is laid out before the turn, so its width is the plot's height. The
                // saved state undoes the rotation before the legend is drawn.
                g.addTransform (
                    juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, centre.x, centre.y));
                g.drawText (panel.y.title,
                            juce::Rectangle<float> (centre.x - plot.getHeight() * 0.5f, centre.y - 9.0f,
                                                    plot.getHeight(), 18.0f),
                            juce::Justification::centred, false);
            }

            const auto legend = drawLegend (g, panel, plot, look);
            drawNotes (g, panel, plot, legend, look);
        }
    }

    // The points may be empty and be added to the returned series afterwards. Name, points and
    // dashes are taken by value and moved on, so temporaries are not copied.
    Series line (juce::String name, juce::Colour colour, std::vector<TapeMeasurements::Point> points, float thickness,
                 std::vector<float> dashes, bool markers)
    {
        Series s;
        s.name = std::move (name);
        s.colour = colour;
        s.points = std::move (points);
        s.thickness = thickness;
        s.dashes = std::move (dashes);
        s.markers = markers;
        return s;
    }

    juce::Image render (const Figure& figure, float scale)
    {
        const Look look;
        // The image is left uncleared because fillAll paints every pixel before anything else is
        // drawn.
        juce::Image image (juce::Image::RGB, juce::roundToInt ((float) figure.width * scale),
                           juce::roundToInt ((float) figure.height * scale), false);
        juce::Graphics g (image);
        // From here on all sizes, fonts and line widths are in layout units, so a larger scale
        // gives a sharper image with the same layout.
        g.addTransform (juce::AffineTransform::scale (scale));
        g.fillAll (look.background);

        auto area = Rectangle<float> (0.0f, 0.0f, (float) figure.width, (float) figure.height).reduced (24.0f, 18.0f);

        // Header: an accent mark, the title and a line saying what was measured.
        auto header = area.removeFromTop (58.0f);
        g.setColour (BwPalette::accent);
        g.fillRoundedRectangle (header.getX(), header.getY() + 4.0f, 5.0f, 30.0f, 2.5f);
        g.setColour (look.text);
        g.setFont (BwAssets::bebasNeue (34.0f).withExtraKerningFactor (0.05f));
        g.drawText (figure.title, header.withTrimmedLeft (16.0f).withHeight (38.0f), juce::Justification::centredLeft,
                    false);
        g.setColour (look.secondary);
        g.setFont (BwAssets::oswald (14.0f));
        g.drawText (figure.subtitle, header.withTrimmedLeft (16.0f).withTrimmedTop (38.0f),
                    juce::Justification::centredLeft, false);

        // Taken off before the columns are measured, so the panels end above it.
        auto footer = area.removeFromBottom (16.0f);
        g.setColour (look.muted);
        g.setFont (BwAssets::oswald (11.5f));
        g.drawText (figure.footnote, footer, juce::Justification::centredRight, false);

        area.removeFromTop (6.0f);
        const auto columns = (int) figure.panels.size();
        const float gap = 18.0f;
        // The gaps lie only between panels, one fewer than there are columns. A figure 1000 wide
        // leaves 952 inside the margins; three panels share 952 - 36, about 305 each.
        const float width = (area.getWidth() - gap * (float) (columns - 1)) / (float) columns;

        for (int i = 0; i < columns; ++i)
            drawPanel (g, figure.panels[(size_t) i],
                       area.withX (area.getX() + (float) i * (width + gap)).withWidth (width), look);

        return image;
    }

    Axis frequencyAxis (double low, double high)
    {
        Axis axis;
        axis.title = "Frequency (Hz)";
        axis.min = low;
        axis.max = high;
        axis.logarithmic = true;

        // Decades are counted from 1, so a range that starts lower gets no ticks below 1. The 0.1
        // % of slack keeps both ends despite rounding: for 20 to 20000 the labelled ticks start at
        // 20, since 10 is too low, and stop at 20000. Minor ticks have to lie strictly inside, so
        // none falls on the frame.
        for (double decade = 1.0; decade <= high; decade *= 10.0)
        {
            for (const double m : { 1.0, 2.0, 5.0 })
                if (m * decade >= low * 0.999 && m * decade <= high * 1.001)
                    axis.ticks.push_back (m * decade);

            for (const double m : { 3.0, 4.0, 6.0, 7.0, 8.0, 9.0 })
                if (m * decade > low && m * decade < high)
                    axis.minorTicks.push_back (m * decade);
        }

        axis.label = [] (double v) { return v >= 1000.0 ? juce::String (v / 1000.0) + "k" : juce::String ((int) v); };
        return axis;
    }

    Axis linearAxis (juce::String title, double min, double max, double step,
                     std::function<juce::String (double)> label)
    {
        Axis axis;
        axis.title = std::move (title);
        axis.min = min;
        axis.max = max;
        axis.label = std::move (label);

        // Rounded, because the division may come out just under a whole number and lose the last
        // tick. From -24 to 6 in steps of 3 the count is 10, which gives 11 ticks. step must not
        // be zero and should divide the range evenly, otherwise the last tick misses max. Each
        // tick is computed from min, so rounding errors do not add up.
        const int count = (int) std::round ((max - min) / step);
        for (int i = 0; i <= count; ++i)
            axis.ticks.push_back (min + step * i);

        return axis;
    }
}
