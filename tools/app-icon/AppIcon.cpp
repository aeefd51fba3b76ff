/*
 * Draws the program's icon, a cassette on a rounded tile, as vector shapes at a requested pixel
 * size. render scales the graphics context once, and the paint functions then work in grid units
 * without knowing the real size. They paint from back to front, each over the last: tile, shell,
 * label, and the reels seen through the label's window. Colours set on the context carry over from
 * one call to the next, so each shape sets its own fill before it is drawn.
 */
#include "AppIcon.h"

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

        const Colour plastic { 0xff2e2a27 };
        const Colour labelPaper { 0xffe9e3d6 };
        const Colour tapeBrown { 0xff4a2f1d };

        Path roundedRect (Rectangle<float> r, float corner)
        {
            Path p;
            p.addRoundedRectangle (r, corner);
            return p;
        }

        void paintTile (juce::Graphics& g)
        {
            const Rectangle<float> tile (8.0f, 8.0f, 240.0f, 240.0f);
            const auto shape = roundedRect (tile, 46.0f);

            // Both gradient points have the same x, so the colour changes only from top to bottom.
            g.setGradientFill (juce::ColourGradient (Colour (0xff2c2723), 0.0f, tile.getY(),
                                                     BwPalette::windowBackground, 0.0f, tile.getBottom(), false));
            g.fillPath (shape);

            g.setColour (BwPalette::white.withAlpha (0.10f));
            // The inset of 1.5 is half the stroke width, which keeps the highlight inside the
            // tile, and the corner shrinks with it (46 - 1.5 = 44.5) to stay parallel to the edge.
            // The dark outline comes afterwards and covers the highlight's outermost unit.
            g.strokePath (roundedRect (tile.reduced (1.5f), 44.5f), juce::PathStrokeType (3.0f));
            g.setColour (BwPalette::black.withAlpha (0.6f));
            g.strokePath (shape, juce::PathStrokeType (2.0f));
        }

        void paintShell (juce::Graphics& g, Rectangle<float> body)
        {
            const auto shell = roundedRect (body, 12.0f);

            // The shadow goes under the shell, so only its rim shows: 2 units at the sides and 6 +
            // 2 = 8 at the bottom. Its corner grows by the same 2 units, from 12 to 14.
            g.setColour (BwPalette::black.withAlpha (0.45f));
            g.fillPath (roundedRect (body.translated (0.0f, 6.0f).expanded (2.0f), 14.0f));

            g.setGradientFill (juce::ColourGradient (plastic.brighter (0.35f), 0.0f, body.getY(), plastic.darker (0.4f),
                                                     0.0f, body.getBottom(), false));
            g.fillPath (shell);
            g.setColour (BwPalette::white.withAlpha (0.16f));
            // The ends are inset by the corner radius of 12, so the line stops where the rounded
            // corners begin.
            g.drawHorizontalLine ((int) body.getY() + 2, body.getX() + 12.0f, body.getRight() - 12.0f);
            g.setColour (BwPalette::black.withAlpha (0.8f));
            g.strokePath (shell, juce::PathStrokeType (2.5f));

            // The tape-guide ramp along the bottom edge, with its two capstan holes.
            Path ramp;
            ramp.startNewSubPath (body.getX() + 46.0f, body.getBottom());
            ramp.lineTo (body.getX() + 58.0f, body.getBottom() - 26.0f);
            ramp.lineTo (body.getRight() - 58.0f, body.getBottom() - 26.0f);
            ramp.lineTo (body.getRight() - 46.0f, body.getBottom());
            // Closing the path makes the later stroke follow the bottom edge too.
            ramp.closeSubPath();
            g.setColour (plastic.darker (0.55f));
            g.fillPath (ramp);
            g.setColour (BwPalette::white.withAlpha (0.10f));
            g.strokePath (ramp, juce::PathStrokeType (1.5f));

            for (const auto x : { body.getCentreX() - 30.0f, body.getCentreX() + 30.0f })
            {
                // The holes reach from 15 to 5 units above the bottom edge, which centres them in
                // the 26-unit ramp.
                g.setColour (BwPalette::black);
                g.fillEllipse (x - 5.0f, body.getBottom() - 15.0f, 10.0f, 10.0f);
            }

            // Four screws in the corners.
            for (const auto c : { Point<float> (body.getX() + 10.0f, body.getY() + 10.0f),
                                  Point<float> (body.getRight() - 10.0f, body.getY() + 10.0f),
                                  Point<float> (body.getX() + 10.0f, body.getBottom() - 10.0f),
                                  Point<float> (body.getRight() - 10.0f, body.getBottom() - 10.0f) })
            {
                // The light end lies at the upper left of each screw and the dark end at the lower
                // right, so they look raised.
                g.setGradientFill (juce::ColourGradient (Colour (0xffb9b6b0), c.x - 3.0f, c.y - 3.0f,
                                                         Colour (0xff4c4945), c.x + 3.0f, c.y + 3.0f, false));
                g.fillEllipse (c.x - 4.0f, c.y - 4.0f, 8.0f, 8.0f);
            }
        }

        // tapeRadius changes only the wound tape; hub, hole and teeth keep their size, so it must
        // stay above the hub's 10.5 for tape to show.
        void paintReel (juce::Graphics& g, Point<float> centre, float tapeRadius)
        {
            g.setColour (tapeBrown);
            g.fillEllipse (centre.x - tapeRadius, centre.y - tapeRadius, 2.0f * tapeRadius, 2.0f * tapeRadius);

            const float hub = 10.5f;
            g.setColour (BwPalette::primaryText);
            g.fillEllipse (centre.x - hub, centre.y - hub, 2.0f * hub, 2.0f * hub);

            // Six drive teeth around the spindle hole.
            g.setColour (BwPalette::windowBackground);
            g.fillEllipse (centre.x - 5.0f, centre.y - 5.0f, 10.0f, 10.0f);
            for (int i = 0; i < 6; ++i)
            {
                const auto angle = (float) i * juce::MathConstants<float>::twoPi / 6.0f;
                Path tooth;
                // The tooth is built above the origin, from 4.5 to 9.5 units out, so that the
                // rotation swings it around the hub before the translation moves it into place.
                // Its inner end overlaps the hole of radius 5, and having the same colour it
                // merges with it; its outer end stays inside the hub.
                tooth.addRectangle (-1.6f, -9.5f, 3.2f, 5.0f);
                g.fillPath (tooth, juce::AffineTransform::rotation (angle).translated (centre));
            }
        }

        void paintLabel (juce::Graphics& g, Rectangle<float> label, bool withTitle)
        {
            g.setColour (labelPaper);
            g.fillRoundedRectangle (label, 5.0f);

            // The accent band across the top of the label, as on the faceplate's cassette.
            const auto band = label.withHeight (15.0f);
            g.setColour (BwPalette::accent);
            g.fillRoundedRectangle (band, 5.0f);
            // Squares off the band's lower corners. Starting 7 units down, below the corner radius
            // of 5, leaves the upper corners round.
            g.fillRect (band.withTrimmedTop (7.0f));
            g.setColour (BwPalette::accent.darker (0.3f));
            g.fillRect (band.getX(), band.getBottom(), band.getWidth(), 1.5f);

            if (withTitle)
            {
                g.setColour (BwPalette::windowBackground);
                g.setFont (BwAssets::bebasNeue (26.0f).withExtraKerningFactor (0.12f));
                // The title's box spans 16 to 42 units below the label's top; the window starts at
                // 54 on a label 92 high. The final false turns off shortening with an ellipsis.
                g.drawText ("VELMOR", label.withTrimmedTop (16.0f).withHeight (26.0f), juce::Justification::centred,
                            false);
            }

            // The window onto the reels.
            const Rectangle<float> window (label.getCentreX() - 60.0f, label.getBottom() - 38.0f, 120.0f, 32.0f);
            // A radius of 16 is half the window's height of 32, so its ends are half circles.
            g.setColour (BwPalette::windowBackground);
            g.fillRoundedRectangle (window, 16.0f);

            const float reelY = window.getCentreY();
            {
                juce::Graphics::ScopedSaveState state (g);
                // The fuller reel is 48 units across and the window only 32 high, so without the
                // clip its tape would cover the label. The saved state ends the clip with this
                // block.
                g.reduceClipRegion (roundedRect (window, 16.0f));
                paintReel (g, { window.getX() + 30.0f, reelY }, 24.0f);
                paintReel (g, { window.getRight() - 30.0f, reelY }, 14.0f);
            }

            g.setColour (BwPalette::white.withAlpha (0.18f));
            // Inset by half the stroke width, with the corner reduced to match, so the rim stays
            // within the window.
            g.strokePath (roundedRect (window.reduced (0.75f), 15.25f), juce::PathStrokeType (1.5f));
        }
    }

    juce::Image render (int size)
    {
        // The final true clears the image, which leaves the corners outside the tile transparent.
        juce::Image image (juce::Image::ARGB, size, size, true);
        juce::Graphics g (image);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // Must come before any painting. For a size of 64 the factor is 0.25, so the 240-unit tile
        // becomes 60 pixels wide.
        g.addTransform (juce::AffineTransform::scale ((float) size / grid));

        paintTile (g);

        const Rectangle<float> body (26.0f, 58.0f, 204.0f, 140.0f);
        paintShell (g, body);
        // At 128 pixels the 26-unit title is 13 pixels high; at 64 it would be 6.5, so smaller
        // icons go without it. The label is placed relative to body and moves with it.
        paintLabel (g, { body.getX() + 18.0f, body.getY() + 14.0f, body.getWidth() - 36.0f, 92.0f }, size >= 128);

        return image;
    }
}
