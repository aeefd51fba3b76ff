/*
 * Draws a cassette on a dark tile in 256-unit coordinates and hands every shape to an IconCanvas,
 * so one set of paint functions serves both bitmaps and SVG. render() and renderSvg() each set up
 * a canvas and call paintIcon, which paints back to front: tile, shell, then label with the reels
 * seen through its window. The Detail flags travel down with the canvas and decide which small
 * parts are left out. Later shapes cover earlier ones, so the order of calls is part of the
 * picture.
 */
#include "assets/generators/app-icon/AppIcon.h"
#include "assets/generators/app-icon/IconCanvas.h"

#include "kit/BwAssets.h"
#include "kit/BwPalette.h"

#include <cmath>

namespace AppIcon
{
    namespace
    {
        using juce::Colour;
        using juce::Path;
        using juce::Point;
        using juce::Rectangle;

        // Everything is laid out on a 256-unit square and scaled to the pixel size.
        constexpr float grid = 256.0f;

        // Base tone of the moulding: the shell and the ramp derive lighter and darker shades from
        // it, so changing it shifts them together.
        const Colour plastic { 0xff2e2a27 };
        const Colour labelPaper { 0xffe9e3d6 };
        const Colour tapeBrown { 0xff4a2f1d };

        Path roundedRect (Rectangle<float> r, float corner)
        {
            Path p;
            p.addRoundedRectangle (r, corner);
            return p;
        }

        Path ellipse (float x, float y, float w, float h)
        {
            Path p;
            p.addEllipse (x, y, w, h);
            return p;
        }

        Path rectangle (float x, float y, float w, float h)
        {
            Path p;
            p.addRectangle (x, y, w, h);
            return p;
        }

        // Both points have x = 0, so the colour changes with y alone. y1 and y2 are canvas
        // coordinates, not offsets within the shape, so callers pass the shape's own top and
        // bottom.
        juce::FillType vertical (Colour top, float y1, Colour bottom, float y2)
        {
            return juce::ColourGradient (top, 0.0f, y1, bottom, 0.0f, y2, false);
        }

        // How much to draw: small bitmaps leave out what would only blur.
        struct Detail
        {
            bool title;
            bool hardware; // screws, capstan holes, spindle teeth
        };

        void paintTile (IconCanvas& canvas)
        {
            // Spans 8 to 248 on both axes, which leaves an 8-unit transparent margin around the
            // tile.
            const Rectangle<float> tile (8.0f, 8.0f, 240.0f, 240.0f);
            const auto shape = roundedRect (tile, 46.0f);

            canvas.fill (shape,
                         vertical (Colour (0xff2c2723), tile.getY(), BwPalette::windowBackground, tile.getBottom()));
            // A 3-unit line centred 1.5 units inside the edge stays wholly within the tile. The
            // corner shrinks by the same 1.5 (46 to 44.5) so both curves stay concentric.
            canvas.stroke (roundedRect (tile.reduced (1.5f), 44.5f), 3.0f, BwPalette::white.withAlpha (0.10f));
            canvas.stroke (shape, 2.0f, BwPalette::black.withAlpha (0.6f));
        }

        void paintShell (IconCanvas& canvas, Rectangle<float> body, Detail detail)
        {
            const auto shell = roundedRect (body, 12.0f);

            // The canvas has no blur, so the shadow is a plain translucent shape. For the body at
            // y 58 to 198 it covers y 62 to 206, showing 8 units below and 2 at either side, with
            // its top hidden by the shell.
            canvas.fill (roundedRect (body.translated (0.0f, 6.0f).expanded (2.0f), 14.0f),
                         BwPalette::black.withAlpha (0.45f));
            canvas.fill (shell,
                         vertical (plastic.brighter (0.35f), body.getY(), plastic.darker (0.4f), body.getBottom()));
            // The 12-unit inset at both ends equals the corner radius, so the highlight lies on
            // the straight part of the top edge.
            canvas.fill (rectangle (body.getX() + 12.0f, body.getY() + 2.0f, body.getWidth() - 24.0f, 1.0f),
                         BwPalette::white.withAlpha (0.16f));
            canvas.stroke (shell, 2.5f, BwPalette::black.withAlpha (0.8f));

            // The tape-guide ramp along the bottom edge, with its two capstan holes.
            Path ramp;
            ramp.startNewSubPath (body.getX() + 46.0f, body.getBottom());
            ramp.lineTo (body.getX() + 58.0f, body.getBottom() - 26.0f);
            ramp.lineTo (body.getRight() - 58.0f, body.getBottom() - 26.0f);
            ramp.lineTo (body.getRight() - 46.0f, body.getBottom());
            ramp.closeSubPath();
            canvas.fill (ramp, plastic.darker (0.55f));
            canvas.stroke (ramp, 1.5f, BwPalette::white.withAlpha (0.10f));

            // What follows is fine detail; the shapes above are drawn at all sizes.
            if (! detail.hardware)
                return;

            // With the body centred on x = 128 the holes sit at 98 and 158, and their height, 183
            // to 193, falls inside the ramp's 172 to 198.
            for (const auto x : { body.getCentreX() - 30.0f, body.getCentreX() + 30.0f })
                canvas.fill (ellipse (x - 5.0f, body.getBottom() - 15.0f, 10.0f, 10.0f), BwPalette::black);

            // Four screws in the corners.
            for (const auto c : { Point<float> (body.getX() + 10.0f, body.getY() + 10.0f),
                                  Point<float> (body.getRight() - 10.0f, body.getY() + 10.0f),
                                  Point<float> (body.getX() + 10.0f, body.getBottom() - 10.0f),
                                  Point<float> (body.getRight() - 10.0f, body.getBottom() - 10.0f) })
            {
                // The gradient is placed relative to c because gradients use canvas coordinates;
                // one shared gradient would light the four screws differently.
                canvas.fill (ellipse (c.x - 4.0f, c.y - 4.0f, 8.0f, 8.0f),
                             juce::ColourGradient (Colour (0xffb9b6b0), c.x - 3.0f, c.y - 3.0f, Colour (0xff4c4945),
                                                   c.x + 3.0f, c.y + 3.0f, false));
            }
        }

        // The tape disc may be larger than the window it is seen through, so the caller sets a
        // clip first.
        void paintReel (IconCanvas& canvas, Point<float> centre, float tapeRadius, Detail detail)
        {
            canvas.fill (ellipse (centre.x - tapeRadius, centre.y - tapeRadius, 2.0f * tapeRadius, 2.0f * tapeRadius),
                         tapeBrown);

            // Must stay larger than 9.5, the outer end of the teeth, or they would run out into
            // the tape.
            const float hub = 10.5f;
            canvas.fill (ellipse (centre.x - hub, centre.y - hub, 2.0f * hub, 2.0f * hub), BwPalette::primaryText);

            if (! detail.hardware)
                return;

            // Six drive teeth around the spindle hole.
            canvas.fill (ellipse (centre.x - 5.0f, centre.y - 5.0f, 10.0f, 10.0f), BwPalette::windowBackground);
            for (int i = 0; i < 6; ++i)
            {
                const auto angle = (float) i * juce::MathConstants<float>::twoPi / 6.0f;
                Path tooth;
                // Built around the origin, reaching from 9.5 to 4.5 units above it. The inner end
                // overlaps the 5-unit hole by half a unit, so hole and teeth, in the same colour,
                // merge into one cut-out in the hub.
                tooth.addRectangle (-1.6f, -9.5f, 3.2f, 5.0f);
                // Rotation comes first, while the tooth is still centred on the origin; moving it
                // first would swing it around the canvas corner instead of the reel.
                tooth.applyTransform (juce::AffineTransform::rotation (angle).translated (centre));
                canvas.fill (tooth, BwPalette::windowBackground);
            }
        }

        void paintLabel (IconCanvas& canvas, Rectangle<float> label, Detail detail)
        {
            canvas.fill (roundedRect (label, 5.0f), labelPaper);

            // The accent band across the top of the label, as on the faceplate's cassette.
            const auto band = label.withHeight (15.0f);
            canvas.fill (roundedRect (band, 5.0f), BwPalette::accent);
            // Squares off the band's lower corners: it starts 7 units down, past the 5-unit
            // rounding, so only the top corners stay round.
            canvas.fill (rectangle (band.getX(), band.getY() + 7.0f, band.getWidth(), band.getHeight() - 7.0f),
                         BwPalette::accent);
            canvas.fill (rectangle (band.getX(), band.getBottom(), band.getWidth(), 1.5f),
                         BwPalette::accent.darker (0.3f));

            if (detail.title)
            {
                // The title as outlines, so the scalable icon needs no font.
                juce::GlyphArrangement glyphs;
                // For the label at y 72 to 164 the title gets 88 to 114, below the accent band and
                // clear of the window that starts at 126.
                const auto area = label.withTrimmedTop (16.0f).withHeight (26.0f);
                glyphs.addFittedText (BwAssets::bebasNeue (26.0f).withExtraKerningFactor (0.12f), "VELMOR", area.getX(),
                                      area.getY(), area.getWidth(), area.getHeight(), juce::Justification::centred, 1);
                Path title;
                glyphs.createPath (title);
                canvas.fill (title, BwPalette::windowBackground);
            }

            // The window onto the reels.
            const Rectangle<float> window (label.getCentreX() - 60.0f, label.getBottom() - 38.0f, 120.0f, 32.0f);
            // The corner of 16 is half the window's height of 32, which makes the ends
            // semicircles.
            canvas.fill (roundedRect (window, 16.0f), BwPalette::windowBackground);

            const float reelY = window.getCentreY();
            // The left reel has a radius of 24 in a window only 16 units high on either side of
            // its centre, so without the clip it would spill over the label.
            canvas.pushClip (roundedRect (window, 16.0f));
            paintReel (canvas, { window.getX() + 30.0f, reelY }, 24.0f, detail);
            paintReel (canvas, { window.getRight() - 30.0f, reelY }, 14.0f, detail);
            // Closes the clip opened above; an unmatched push would also clip whatever is painted
            // next.
            canvas.popClip();

            // Painted after the reels so the rim lies over them.
            canvas.stroke (roundedRect (window.reduced (0.75f), 15.25f), 1.5f, BwPalette::white.withAlpha (0.18f));
        }

        void paintIcon (IconCanvas& canvas, Detail detail)
        {
            paintTile (canvas);

            const Rectangle<float> body (26.0f, 58.0f, 204.0f, 140.0f);
            paintShell (canvas, body, detail);
            paintLabel (canvas, { body.getX() + 18.0f, body.getY() + 14.0f, body.getWidth() - 36.0f, 92.0f }, detail);
        }
    }

    juce::Image render (int size)
    {
        // Cleared to transparent, so the area outside the rounded tile stays see-through.
        juce::Image image (juce::Image::ARGB, size, size, true);
        juce::Graphics g (image);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // Maps grid units to pixels: size 64 gives a factor of 0.25, size 512 a factor of 2. It
        // has to be in place before anything is painted.
        g.addTransform (juce::AffineTransform::scale ((float) size / grid));

        RasterCanvas canvas (g);
        // Sizes 16 and 24 get neither title nor hardware, 32 to 64 get the hardware, and 128
        // upwards get both.
        paintIcon (canvas, { size >= 128, size >= 32 });
        return image;
    }

    juce::String renderSvg()
    {
        // The grid size becomes the document's width, height and viewBox, so coordinates are
        // written unscaled.
        SvgCanvas canvas (grid);
        paintIcon (canvas, { true, true });
        return canvas.document();
    }
}
