/*
 * Two back ends for the same drawing calls. The raster one passes them straight to a JUCE graphics
 * context; the SVG one appends text to two buffers, definitions for gradients and clip paths and
 * body for the drawn elements. document() joins the buffers at the end, so a definition may be
 * added while a body element is still being written. Clips nest, and pushes and pops must balance
 * before the result is used.
 */
#include "assets/generators/app-icon/IconCanvas.h"

// Keeps a reference, so the graphics context must outlive this canvas.
RasterCanvas::RasterCanvas (juce::Graphics& graphics)
    : g (graphics)
{
}

void RasterCanvas::fill (const juce::Path& path, const juce::FillType& fill)
{
    g.setFillType (fill);
    g.fillPath (path);
}

void RasterCanvas::stroke (const juce::Path& path, float width, const juce::FillType& fill)
{
    g.setFillType (fill);
    // The width is in drawing units; the context's transform scales it along with the path.
    g.strokePath (path, juce::PathStrokeType (width));
}

void RasterCanvas::pushClip (const juce::Path& path)
{
    // Saved before the clip is reduced, so popClip can bring the previous one back. The restore
    // also resets the fill, which does no harm because fill and stroke set their own each time.
    g.saveState();
    g.reduceClipRegion (path);
}

void RasterCanvas::popClip()
{
    g.restoreState();
}

namespace
{
    // Two decimals are far below a pixel at any size the icon is shown; fixed text keeps the
    // file the same from run to run.
    juce::String number (float value)
    {
        // Rounds to hundredths, then drops trailing zeros: 44.5 becomes "44.50" and then "44.5",
        // and 240 becomes "240.00", "240." and "240". Trimming depends on the decimal point, as a
        // bare "100" would shrink to "1".
        auto text = juce::String (juce::roundToInt (value * 100.0f) / 100.0, 2);

        if (text.containsChar ('.'))
            text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

        return text == "-0" ? juce::String ("0") : text;
    }

    juce::String pathData (const juce::Path& path)
    {
        juce::String d;
        juce::Path::Iterator it (path);

        // Writes a leading space before both numbers, so commands and points can be joined without
        // separators; the one at the very front is trimmed on return.
        auto point = [&d] (float x, float y) { d << " " << number (x) << " " << number (y); };

        while (it.next())
        {
            switch (it.elementType)
            {
                case juce::Path::Iterator::startNewSubPath:
                    d << " M";
                    point (it.x1, it.y1);
                    break;
                case juce::Path::Iterator::lineTo:
                    d << " L";
                    point (it.x1, it.y1);
                    break;
                case juce::Path::Iterator::quadraticTo:
                    d << " Q";
                    point (it.x1, it.y1);
                    point (it.x2, it.y2);
                    break;
                case juce::Path::Iterator::cubicTo:
                    d << " C";
                    point (it.x1, it.y1);
                    point (it.x2, it.y2);
                    point (it.x3, it.y3);
                    break;
                case juce::Path::Iterator::closePath:
                    d << " Z";
                    break;
            }
        }

        return d.trimStart();
    }

    // The hex text leaves alpha out, so a translucent fill carries it separately: black at 0.45
    // gives fill="#000000" fill-opacity="0.45".
    juce::String colourAttributes (const char* name, juce::Colour colour)
    {
        juce::String text;
        text << name << "=\"#" << colour.toDisplayString (false).toLowerCase() << "\"";

        if (! colour.isOpaque())
            text << " " << name << "-opacity=\"" << number (colour.getFloatAlpha()) << "\"";

        return text;
    }
}

SvgCanvas::SvgCanvas (float gridSize)
    : grid (gridSize)
{
}

// The attribute value for a fill: a colour, or a gradient defined once for this use.
juce::String SvgCanvas::paint (const juce::FillType& fill)
{
    if (! fill.isGradient())
        return "#" + fill.colour.toDisplayString (false).toLowerCase();

    const auto& gradient = *fill.gradient;
    // Gradients and clips draw on the same counter, so a number is used once per document: g0,
    // then perhaps c1, then g2.
    const auto id = "g" + juce::String (nextId++);
    // userSpaceOnUse makes the end points absolute drawing coordinates, the same meaning they have
    // in a JUCE gradient.
    definitions << "    <linearGradient id=\"" << id << "\" gradientUnits=\"userSpaceOnUse\" x1=\""
                << number (gradient.point1.x) << "\" y1=\"" << number (gradient.point1.y) << "\" x2=\""
                << number (gradient.point2.x) << "\" y2=\"" << number (gradient.point2.y) << "\">\n";

    for (int i = 0; i < gradient.getNumColours(); ++i)
        definitions << "      <stop offset=\"" << number ((float) gradient.getColourPosition (i)) << "\" "
                    << colourAttributes ("stop-color", gradient.getColour (i)) << "/>\n";

    definitions << "    </linearGradient>\n";
    return "url(#" + id + ")";
}

void SvgCanvas::fill (const juce::Path& path, const juce::FillType& fill)
{
    body << juce::String::repeatedString ("  ", openGroups + 1) << "<path d=\"" << pathData (path) << "\"";

    // paint() writes to definitions and returns just the reference, so calling it in the middle of
    // this body element is fine.
    if (fill.isGradient())
        body << " fill=\"" << paint (fill) << "\"";
    else
        body << " " << colourAttributes ("fill", fill.colour);

    // SVG fills by the non-zero rule unless told otherwise, so only even-odd paths need the
    // attribute.
    if (! path.isUsingNonZeroWinding())
        body << " fill-rule=\"evenodd\"";

    body << "/>\n";
}

void SvgCanvas::stroke (const juce::Path& path, float width, const juce::FillType& fill)
{
    // fill="none" is needed because SVG fills a path with black by default.
    body << juce::String::repeatedString ("  ", openGroups + 1) << "<path d=\"" << pathData (path)
         << "\" fill=\"none\" stroke-width=\"" << number (width) << "\"";

    if (fill.isGradient())
        body << " stroke=\"" << paint (fill) << "\"";
    else
        body << " " << colourAttributes ("stroke", fill.colour);

    body << "/>\n";
}

void SvgCanvas::pushClip (const juce::Path& path)
{
    const auto id = "c" + juce::String (nextId++);
    definitions << "    <clipPath id=\"" << id << "\"><path d=\"" << pathData (path) << "\"/></clipPath>\n";
    // Indented before the count goes up, so the tag lines up with its siblings and its contents
    // sit one level deeper.
    body << juce::String::repeatedString ("  ", openGroups + 1) << "<g clip-path=\"url(#" << id << ")\">\n";
    ++openGroups;
}

void SvgCanvas::popClip()
{
    // Lowered first so the closing tag gets the same indent as its opening tag.
    --openGroups;
    body << juce::String::repeatedString ("  ", openGroups + 1) << "</g>\n";
}

// Does not close open groups itself, so each pushClip needs its popClip before this call.
juce::String SvgCanvas::document() const
{
    const auto size = number (grid);
    juce::String svg;
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<!-- Drawn by assets/generators/app-icon: edit the generator, not this file. -->\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << size << "\" height=\"" << size << "\" viewBox=\"0 0 "
        << size << " " << size << "\">\n"
        << "  <defs>\n"
        << definitions << "  </defs>\n"
        << body << "</svg>\n";
    return svg;
}
