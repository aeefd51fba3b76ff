/*
 * Paints the whole tape deck front in design units and returns it as a finished picture. render()
 * scales the context, then calls one paint function per part from the back to the front: panel,
 * vents, handles, lettering, meters, cassette, knobs, buttons, lamp, logo and wear. Positions of
 * live controls come from FaceplateLayout, while purely decorative parts carry fixed coordinates.
 * ArtMaterials supplies shadows, textures and metal, and its finish runs over the pixels once
 * painting is done. Seeds are fixed numbers or derived from positions, so moving a part can change
 * its texture.
 */
#include "assets/generators/faceplate-art/FaceplateArtwork.h"

#include "assets/generators/faceplate-art/ArtMaterials.h"
#include "editor/FaceplateLayout.h"

#include <cmath>

namespace FaceplateArtwork
{
    namespace
    {
        using juce::Colour;
        namespace Colours = juce::Colours;
        using juce::Path;
        using juce::Point;
        using juce::Rectangle;

        using FaceplateLayout::faceHeight;
        using FaceplateLayout::faceWidth;

        // Middle tone of the panel; the plate's gradient brightens and darkens it towards its
        // ends.
        const Colour panelColour { 0xff1f1c1a };
        const Colour inkColour { 0xffdcd1bb };

        Rectangle<float> toRectangle (FaceplateLayout::Area a)
        {
            return { a.x, a.y, a.w, a.h };
        }

        // Where a knob sits and what is printed under it. The skirt, ticks and numbers are worked
        // out from knobRadius, so they follow when the layout changes a knob's size.
        struct KnobSeat
        {
            Point<float> centre;
            // Radius of the knob body alone, without the metal skirt around it.
            float knobRadius;
            // Points at a string literal and is not owned.
            const char* caption;
        };

        // A knob is drawn 2 px (at 0.75 px per unit) inside its rectangle.
        KnobSeat seatFor (FaceplateLayout::Area a, const char* caption)
        {
            // 2 px at 0.75 px per unit is about 2.7 units. The radius depends on the width alone,
            // so a knob's area is expected to be square.
            return { { a.centreX(), a.centreY() }, a.w * 0.5f - 2.7f, caption };
        }

        const KnobSeat largeKnobs[] = {
            seatFor (FaceplateLayout::wobbleKnob, "WOBBLE"),
            seatFor (FaceplateLayout::wearKnob, "WEAR"),
            seatFor (FaceplateLayout::mixKnob, "MIX"),
        };
        // Kept apart from the large knobs because it is painted with the smaller skirt, ticks and
        // caption.
        const KnobSeat driveKnob = seatFor (FaceplateLayout::driveKnob, "DRIVE");

        const Rectangle<float> vuInArea = toRectangle (FaceplateLayout::vuIn);
        const Rectangle<float> vuOutArea = toRectangle (FaceplateLayout::vuOut);
        const Rectangle<float> tapeButtonsArea = toRectangle (FaceplateLayout::tapeButtons);
        const Rectangle<float> logoPlate = toRectangle (FaceplateLayout::logoPlate);
        // Spans x 330 to 670 and y 132 to 368. The shell, label, reels and glass reflections in
        // paintCassette have their own absolute coordinates, so moving this window means moving
        // them as well.
        const Rectangle<float> cassetteWindow { 330.0f, 132.0f, 340.0f, 236.0f };

        // A null typeface is allowed and gives the default font in bold at the same height.
        juce::Font letteringFont (const juce::Typeface::Ptr& typeface, float height)
        {
            if (typeface != nullptr)
                return juce::Font (typeface).withHeight (height);

            return juce::Font (height, juce::Font::bold);
        }

        // Sine goes with x and negated cosine with y, because y grows downwards: angle 0 lands
        // above the centre and a quarter turn lands to its right.
        Point<float> polar (Point<float> centre, float angle, float distance)
        {
            // Clockwise from 12 o'clock, like the knobs' rotary angles.
            return { centre.x + distance * std::sin (angle), centre.y - distance * std::cos (angle) };
        }

        Path roundedRect (Rectangle<float> r, float corner)
        {
            Path p;
            p.addRoundedRectangle (r, corner);
            return p;
        }

        Path circle (Point<float> c, float radius)
        {
            Path p;
            p.addEllipse (c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius);
            return p;
        }

        // The given centre is the middle of the text, both ways: the box reaches 150 units to
        // either side and one text height up and down. Longer lines would not fit its 300 units.
        void printText (juce::Graphics& g, const juce::Typeface::Ptr& typeface, const juce::String& text,
                        Point<float> centre, float height, float tracking, Colour colour)
        {
            const auto font = letteringFont (typeface, height).withExtraKerningFactor (tracking);
            const Rectangle<float> box (centre.x - 150.0f, centre.y - height, 300.0f, 2.0f * height);
            // Screen-printed ink sits a hair above the anodised surface: a faint dark rim below.
            g.setFont (font);
            // The dark copy goes first and slightly down and to the right, so just a thin rim of
            // it shows beside the ink.
            g.setColour (Colours::black.withAlpha (0.45f));
            g.drawText (text, box.translated (0.25f, 0.45f), juce::Justification::centred, false);
            g.setColour (colour);
            g.drawText (text, box, juce::Justification::centred, false);
        }

        //==============================================================================
        void paintPanel (juce::Graphics& g)
        {
            // The light grey surface the deck stands on, seen in the rounded corners.
            g.setGradientFill (juce::ColourGradient (Colour (0xffbdbdbc), 0.0f, 0.0f, Colour (0xffa4a4a3), faceWidth,
                                                     faceHeight, false));
            // Covers the whole picture first; the rounded panel painted over it leaves this
            // surface visible in the corners.
            g.fillAll();

            const auto panelArea = Rectangle<float> (0.0f, 0.0f, faceWidth, faceHeight);
            const auto panel = roundedRect (panelArea, 10.0f);
            // The panel fills the entire face, so within it this shadow shows in the corners
            // alone.
            ArtMaterials::softShadow (g, panel, Colours::black.withAlpha (0.6f), 3, 0.6f, 1.2f);

            // Runs diagonally from a lighter upper left to a darker lower right. The stop added
            // below holds the plain panel colour a little before the middle.
            juce::ColourGradient base (panelColour.brighter (0.22f), 120.0f, 40.0f, panelColour.darker (0.35f), 900.0f,
                                       640.0f, false);
            base.addColour (0.45, panelColour);
            g.setGradientFill (base);
            g.fillPath (panel);

            // The streak length of 260 is in image pixels, which is 130 design units. Streaks and
            // grain use different seeds so their patterns do not coincide.
            ArtMaterials::overlay (g, ArtMaterials::brushedStreaks (panelArea, 11, 0.035f, 260), panelArea, panel);
            ArtMaterials::overlay (g, ArtMaterials::grain (panelArea, 12, 0.035f), panelArea, panel);

            // Soft sheen of the light source on the upper left of the plate.
            {
                juce::Graphics::ScopedSaveState state (g);
                // The sheen is painted as a full rectangle, so the clip keeps it off the surface
                // showing at the rounded corners.
                g.reduceClipRegion (panel);
                // A radial gradient: it is brightest at (200, 40) and fades to nothing about 721
                // units away, the distance to the second point.
                juce::ColourGradient sheen (Colour (0xfffff1dc).withAlpha (0.10f), 200.0f, 40.0f,
                                            Colours::white.withAlpha (0.0f), 700.0f, 560.0f, true);
                g.setGradientFill (sheen);
                g.fillRect (panelArea);
            }

            // Thin light edge where the plate's chamfer catches the light, darker on the far sides.
            g.setGradientFill (juce::ColourGradient (Colours::white.withAlpha (0.42f), 0.0f, 0.0f,
                                                     Colours::white.withAlpha (0.08f), faceWidth, faceHeight, false));
            // The light line covers roughly 0.35 to 1.45 units in from the edge and the dark one
            // below 1.7 to 2.5, so they lie side by side without touching.
            g.strokePath (roundedRect (panelArea.reduced (0.9f), 9.2f), juce::PathStrokeType (1.1f));
            g.setColour (Colours::black.withAlpha (0.55f));
            g.strokePath (roundedRect (panelArea.reduced (2.1f), 8.2f), juce::PathStrokeType (0.8f));
        }

        void paintSeams (juce::Graphics& g)
        {
            // An engraved line separating the vent strip from the transport section.
            for (const auto y : { 100.0f })
            {
                // Dark from y = 100 to 100.9 and light from there to 101.6: a shaded cut with a
                // lit lower edge reads as a groove.
                g.setColour (Colours::black.withAlpha (0.7f));
                g.fillRect (85.0f, y, 830.0f, 0.9f);
                g.setColour (Colours::white.withAlpha (0.09f));
                g.fillRect (85.0f, y + 0.9f, 830.0f, 0.7f);
            }
        }

        void paintGrille (juce::Graphics& g)
        {
            constexpr int slots = 26;
            constexpr float slotWidth = 12.0f;
            // Chosen so the row fills x 200 to 795 exactly. The pitch is 583 / 25 = 23.32, so the
            // last slot starts at 200 + 25 * 23.32 = 783 and ends at 795.
            const float pitch = (795.0f - 200.0f - slotWidth) / (float) (slots - 1);

            for (int i = 0; i < slots; ++i)
            {
                const Rectangle<float> r (200.0f + (float) i * pitch, 30.0f, slotWidth, 45.0f);
                const auto slot = roundedRect (r, slotWidth * 0.5f);

                // Lower lip catches the light.
                g.setColour (Colours::white.withAlpha (0.13f));
                // Painted before the slot, which then covers it except for the 0.9 units sticking
                // out at the bottom.
                g.fillPath (roundedRect (r.translated (0.0f, 0.9f), slotWidth * 0.5f));

                g.setGradientFill (juce::ColourGradient (Colour (0xff020202), 0.0f, r.getY(), Colour (0xff1a1714), 0.0f,
                                                         r.getBottom(), false));
                g.fillPath (slot);
                // Comes after the slot's fill, since it darkens what is already there along the
                // upper lip.
                ArtMaterials::innerShadow (g, slot, Colours::black.withAlpha (0.95f), 5.0f, 2);
            }
        }

        // left is the outer edge of a 48-unit strip. The two calls pass 17 and 935, which centre
        // the handles on x = 41 and 959, mirrored about x = 500.
        void paintHandle (juce::Graphics& g, float left)
        {
            const auto width = 48.0f;
            const auto centreX = left + width * 0.5f;
            // The corner of 13 is half the bar's width, giving round ends. They are hidden later
            // by the brackets, which cover y 105 to 145 and 425 to 465.
            const Rectangle<float> bar (centreX - 13.0f, 118.0f, 26.0f, 334.0f);
            const auto barPath = roundedRect (bar, 13.0f);

            // The bar stands off the panel, so its shadow falls well away from it.
            ArtMaterials::softShadow (g, barPath, Colours::black.withAlpha (0.8f), 7, 5.0f, 8.0f);

            // Shades across the bar to make it look like a tube: the brightest stop at 0.28 is the
            // light's reflection, and the small rise at 0.90 is a paler far edge.
            juce::ColourGradient tube (Colour (0xff3a3836), bar.getX(), 0.0f, Colour (0xff1c1b1a), bar.getRight(), 0.0f,
                                       false);
            tube.addColour (0.10, Colour (0xff8c8984));
            tube.addColour (0.22, Colour (0xffe9e7e2));
            tube.addColour (0.28, Colour (0xfffffdf8));
            tube.addColour (0.36, Colour (0xffc4c1bc));
            tube.addColour (0.55, Colour (0xff6c6965));
            tube.addColour (0.78, Colour (0xff3a3836));
            tube.addColour (0.90, Colour (0xff6a6763));
            g.setGradientFill (tube);
            g.fillPath (barPath);

            // Adding the position gives the two handles different seeds, 38 and 956, so their
            // grain does not match.
            ArtMaterials::overlay (g, ArtMaterials::grain (bar, 21 + (juce::uint32) left, 0.05f), bar, barPath);
            {
                // A second, vertical shade over the tube, lighter at the top and darker at the
                // bottom, as a single linear gradient can run in one direction only.
                juce::Graphics::ScopedSaveState state (g);
                g.reduceClipRegion (barPath);
                g.setGradientFill (juce::ColourGradient (Colours::white.withAlpha (0.12f), 0.0f, bar.getY(),
                                                         Colours::black.withAlpha (0.3f), 0.0f, bar.getBottom(),
                                                         false));
                g.fillRect (bar);
            }

            for (const auto top : { 105.0f, 425.0f })
            {
                const Rectangle<float> bracket (left, top, width, 40.0f);
                const auto bracketPath = roundedRect (bracket, 6.0f);
                // The brackets come after the bar, so their shadow falls on it as well as on the
                // panel.
                ArtMaterials::softShadow (g, bracketPath, Colours::black.withAlpha (0.85f), 4, 2.0f, 3.5f);

                g.setGradientFill (juce::ColourGradient (Colour (0xff34302d), 0.0f, bracket.getY(), Colour (0xff100e0d),
                                                         0.0f, bracket.getBottom(), false));
                g.fillPath (bracketPath);
                // Seeds 136 and 456 keep the upper and lower bracket apart. The streaks are just
                // 30 pixels long to suit a plate 48 units wide.
                ArtMaterials::overlay (g, ArtMaterials::brushedStreaks (bracket, 31 + (juce::uint32) top, 0.06f, 30),
                                       bracket, bracketPath);

                g.setColour (Colours::white.withAlpha (0.22f));
                g.strokePath (roundedRect (bracket.reduced (0.5f), 5.5f), juce::PathStrokeType (0.7f),
                              juce::AffineTransform::translation (0.0f, 0.2f));
                g.setColour (Colours::black.withAlpha (0.8f));
                g.strokePath (bracketPath, juce::PathStrokeType (0.6f));

                // The angle depends on the bracket's height and differs between left and right, so
                // the four crosses on one handle stand at different angles.
                ArtMaterials::screw (g, { left + 11.0f, top + 20.0f }, 4.6f, 0.4f + top * 0.01f);
                ArtMaterials::screw (g, { left + width - 11.0f, top + 20.0f }, 4.6f, 1.1f - top * 0.013f);
            }
        }

        // Paints a solid frame plate, opening included. The caller has to fill the opening
        // afterwards, or the frame's metal would show there.
        void paintBezel (juce::Graphics& g, Rectangle<float> opening, float corner, float frameWidth)
        {
            // The frame grows outwards from the opening, and the corner radius grows by the same
            // width so the inner and outer curves stay concentric.
            const auto outer = opening.expanded (frameWidth);
            const auto outerPath = roundedRect (outer, corner + frameWidth);
            ArtMaterials::softShadow (g, outerPath, Colours::black.withAlpha (0.75f), 5, 2.0f, 3.5f);

            g.setGradientFill (juce::ColourGradient (Colour (0xff3a3633), 0.0f, outer.getY(), Colour (0xff121110), 0.0f,
                                                     outer.getBottom(), false));
            g.fillPath (outerPath);
            // The seed includes the opening's x position, which gives the two meters and the
            // cassette door different streaks.
            ArtMaterials::overlay (g,
                                   ArtMaterials::brushedStreaks (outer, 41 + (juce::uint32) opening.getX(), 0.05f, 50),
                                   outer, outerPath);

            // Chamfer: lit on the top and left, shaded at the bottom and right.
            g.setGradientFill (juce::ColourGradient (Colours::white.withAlpha (0.38f), outer.getX(), outer.getY(),
                                                     Colours::white.withAlpha (0.02f), outer.getRight(),
                                                     outer.getBottom(), false));
            // Inset by half a unit with the corner reduced to match; the dark outline that follows
            // is drawn on the true edge and closes the frame off against the panel.
            g.strokePath (roundedRect (outer.reduced (0.5f), corner + frameWidth - 0.5f), juce::PathStrokeType (0.9f));
            g.setColour (Colours::black.withAlpha (0.85f));
            g.strokePath (outerPath, juce::PathStrokeType (0.5f));

            // Inner lip of the frame: light on the lower edge, which faces the light.
            g.setGradientFill (juce::ColourGradient (Colours::black.withAlpha (0.9f), 0.0f, opening.getY(),
                                                     Colours::white.withAlpha (0.22f), 0.0f, opening.getBottom(),
                                                     false));
            // Lies between 0.1 and 1.5 units outside the opening, so the caller's fill of the
            // opening does not cover it.
            g.strokePath (roundedRect (opening.expanded (0.8f), corner + 0.8f), juce::PathStrokeType (1.4f));
        }

        //==============================================================================
        void paintMeterWindow (juce::Graphics& g, const juce::Typeface::Ptr& typeface, Rectangle<float> area,
                               const juce::String& label)
        {
            // One tenth of the height. Sizes on the dial are fractions of the height too, so the
            // face keeps its proportions if the layout resizes it, apart from the tick length and
            // widths.
            const auto corner = 0.1f * area.getHeight();
            // The opening is one unit larger than the meter's area on each side, and its corner
            // grows by the same unit.
            paintBezel (g, area.expanded (1.0f), corner + 1.0f, 8.0f);

            const auto opening = roundedRect (area.expanded (1.0f), corner + 1.0f);
            g.setColour (Colour (0xff080706));
            g.fillPath (opening);

            // The meter face itself, drawn by the live meter at run time; here for the
            // picture's own sake.
            const auto faceArea = area.reduced (1.3f);
            // The face is inset by 1.3 units within an opening expanded by 1, so a dark gap of 2.3
            // units remains around it.
            const auto face = roundedRect (faceArea, corner);
            g.setGradientFill (juce::ColourGradient (Colour (0xfff6f2e2), faceArea.getX(), faceArea.getY(),
                                                     Colour (0xffd9d0b6), faceArea.getRight(), faceArea.getBottom(),
                                                     false));
            g.fillPath (face);

            // The needle's pivot lies below the window, 0.55 of its height under the lower edge.
            // With a radius of 1.25 heights the top of the scale arc comes out 0.30 of the height
            // below the upper edge.
            const Point<float> pivot (area.getCentreX(), area.getY() + 1.55f * area.getHeight());
            const auto radius = 1.25f * area.getHeight();
            juce::Graphics::ScopedSaveState state (g);
            // Keeps ticks, lettering and shadow inside the face; the saved state brings the old
            // clip back when the function returns.
            g.reduceClipRegion (face);
            for (int j = 0; j <= 6; ++j)
            {
                // Seven ticks over 76 degrees: j = 0 is at -38, j = 3 upright at 0 and j = 6 at
                // +38, about 12.7 degrees apart.
                const auto a = juce::degreesToRadians (76.0f * (float) j / 6.0f - 38.0f);
                // The last two ticks, at about 25 and 38 degrees, are red.
                g.setColour (j >= 5 ? Colour (0xffc21f12) : Colours::black.withAlpha (0.7f));
                g.drawLine (juce::Line<float> (polar (pivot, a, radius), polar (pivot, a, radius + 10.0f)), 2.0f);
            }
            printText (g, typeface, "VU " + label, { area.getCentreX(), area.getY() + 0.76f * area.getHeight() },
                       0.16f * area.getHeight(), 0.05f, Colour (0xff6a6358));
            // Last, so the frame's shadow also falls on the ticks and the lettering.
            ArtMaterials::innerShadow (g, face, Colours::black.withAlpha (0.7f), 5.0f, 4);
        }

        //==============================================================================
        void paintReel (juce::Graphics& g, Point<float> centre, float packRadius, float angle)
        {
            // Tape pack: dark oxide with faint winding rings and a specular band.
            g.setGradientFill (juce::ColourGradient (Colour (0xff5e4130), centre.x - packRadius * 0.4f,
                                                     centre.y - packRadius * 0.5f, Colour (0xff1c120c),
                                                     centre.x + packRadius, centre.y + packRadius, true));
            g.fillPath (circle (centre, packRadius));
            // Seeded from the position, 4360 and 5640 for the two reels, so their winding rings
            // differ.
            juce::Random random ((juce::int64) (centre.x * 10.0f));
            // Starts just outside the hub's radius of 14, as rings further in would be covered by
            // it.
            for (float r = 15.0f; r < packRadius; r += 0.6f)
            {
                g.setColour ((random.nextBool() ? Colours::white : Colours::black)
                                 .withAlpha (0.02f + 0.05f * random.nextFloat()));
                g.drawEllipse (centre.x - r, centre.y - r, 2.0f * r, 2.0f * r, 0.3f);
            }
            g.setColour (Colours::black.withAlpha (0.5f));
            g.drawEllipse (centre.x - packRadius, centre.y - packRadius, 2.0f * packRadius, 2.0f * packRadius, 0.6f);

            // Hub: white moulded plastic with six drive teeth.
            const auto hubRadius = 14.0f;
            // Painted after the tape and before the hub, so the hub appears raised above the pack.
            ArtMaterials::softShadow (g, circle (centre, hubRadius), Colours::black.withAlpha (0.6f), 2, 0.6f, 1.0f);
            g.setGradientFill (juce::ColourGradient (Colour (0xfff4f1ea), centre.x - 6.0f, centre.y - 8.0f,
                                                     Colour (0xffb4aea2), centre.x + 8.0f, centre.y + 10.0f, true));
            g.fillPath (circle (centre, hubRadius));
            g.setColour (Colour (0xff0c0a09));
            // The spindle hole. The ring of hub left between radius 9 and 14 is what the teeth
            // grow from.
            g.fillPath (circle (centre, 9.0f));
            g.setColour (Colour (0xffe2ddd2));
            for (int i = 0; i < 6; ++i)
            {
                // The reel's own angle is added to the sixty-degree steps, so the two reels can be
                // shown at different rotations.
                const auto a = angle + juce::MathConstants<float>::twoPi * (float) i / 6.0f;
                Path tooth;
                // Points inwards: it starts 9.2 units out, slightly overlapping the hub so no gap
                // shows, and ends 5.2 units from the centre.
                tooth.addRectangle (-1.4f, -9.2f, 2.8f, 4.0f);
                g.fillPath (tooth, juce::AffineTransform::rotation (a).translated (centre));
            }
            g.setColour (Colours::black.withAlpha (0.35f));
            g.drawEllipse (centre.x - hubRadius, centre.y - hubRadius, 2.0f * hubRadius, 2.0f * hubRadius, 0.5f);
        }

        // Paints from the bottom of the recess up to the door's glass: shell, tape window, head
        // opening, screws, label, then tint and reflections. Later layers rely on covering earlier
        // ones.
        void paintCassette (juce::Graphics& g, const juce::Typeface::Ptr& typeface)
        {
            // Goes first because it fills the opening with frame metal, which the dark recess
            // below then replaces.
            paintBezel (g, cassetteWindow, 8.0f, 9.0f);
            const auto recess = roundedRect (cassetteWindow, 8.0f);
            g.setColour (Colour (0xff090807));
            g.fillPath (recess);

            juce::Graphics::ScopedSaveState state (g);
            // Stays in force to the end of the function. The slanted reflections and the shell's
            // shadow reach beyond the window and depend on it.
            g.reduceClipRegion (recess);

            // Centred on x = 500 with 18 units of dark recess to the left, right and top and 16
            // below.
            const Rectangle<float> shell (348.0f, 150.0f, 304.0f, 202.0f);
            const auto shellPath = roundedRect (shell, 7.0f);
            ArtMaterials::softShadow (g, shellPath, Colours::black.withAlpha (0.9f), 6, 2.0f, 5.0f);
            g.setGradientFill (juce::ColourGradient (Colour (0xff3b3733), 0.0f, shell.getY(), Colour (0xff1f1c1a), 0.0f,
                                                     shell.getBottom(), false));
            g.fillPath (shellPath);
            ArtMaterials::overlay (g, ArtMaterials::grain (shell, 51, 0.06f), shell, shellPath);
            g.setColour (Colours::white.withAlpha (0.16f));
            g.strokePath (roundedRect (shell.reduced (0.6f), 6.4f), juce::PathStrokeType (0.7f));
            g.setColour (Colours::black.withAlpha (0.5f));
            // Together with the pale copy 0.7 units lower this forms a groove 6 units inside the
            // shell's edge.
            g.strokePath (roundedRect (shell.reduced (6.0f), 4.0f), juce::PathStrokeType (0.6f));
            g.setColour (Colours::white.withAlpha (0.06f));
            g.strokePath (roundedRect (shell.reduced (6.0f).translated (0.0f, 0.7f), 4.0f),
                          juce::PathStrokeType (0.5f));

            // The tape window with the two reels seen through it.
            const Rectangle<float> tapeWindow (384.0f, 246.0f, 232.0f, 64.0f);
            const auto tapeWindowPath = roundedRect (tapeWindow, 6.0f);
            {
                // A nested clip for the tape window alone. It has to end before the window's
                // outline is stroked, half of which lies outside the path.
                juce::Graphics::ScopedSaveState inner (g);
                g.reduceClipRegion (tapeWindowPath);
                g.setColour (Colour (0xff0e0c0b));
                g.fillRect (tapeWindow);
                // The reels sit 64 units either side of x = 500. The full one, radius 41, covers y
                // 233 to 315 and is cut off by the window's 246 to 310.
                paintReel (g, { 436.0f, 274.0f }, 41.0f, 0.2f);
                // Radii of 41 and 29 leave 58 units between the packs, so they cannot overlap.
                paintReel (g, { 564.0f, 274.0f }, 29.0f, 0.75f);
                // After the reels, so the window's edge throws its shadow on them.
                ArtMaterials::innerShadow (g, tapeWindowPath, Colours::black.withAlpha (0.85f), 4.0f, 3);
                // Clear window plastic: a faint reflection band.
                g.setGradientFill (juce::ColourGradient (Colours::white.withAlpha (0.10f), 0.0f, tapeWindow.getY(),
                                                         Colours::white.withAlpha (0.0f), 0.0f,
                                                         tapeWindow.getY() + 22.0f, false));
                // Fills the whole window, but the gradient is fully transparent from 22 units
                // down, so only the upper third is affected.
                g.fillRect (tapeWindow);
            }
            g.setColour (Colours::white.withAlpha (0.2f));
            g.strokePath (tapeWindowPath, juce::PathStrokeType (0.6f), juce::AffineTransform::translation (0.0f, 0.6f));

            // Head opening at the bottom edge.
            Path headArea;
            // A trapezium whose long side lies on the shell's lower edge at y = 352, narrowing
            // from 184 to 160 units at y = 322.
            headArea.addQuadrilateral (408.0f, 352.0f, 420.0f, 322.0f, 580.0f, 322.0f, 592.0f, 352.0f);
            g.setColour (Colour (0xff26231f));
            g.fillPath (headArea);
            g.setColour (Colours::white.withAlpha (0.12f));
            g.strokePath (headArea, juce::PathStrokeType (0.6f));
            for (const auto x : { 438.0f, 556.0f })
            {
                g.setColour (Colour (0xff070606));
                // The x values are left edges: 438 to 444 and 556 to 562 are mirror images about x
                // = 500.
                g.fillRoundedRectangle (x, 334.0f, 6.0f, 6.0f, 1.0f);
            }
            for (const auto x : { 472.0f, 528.0f })
            {
                g.setColour (Colour (0xff070606));
                // Here x is the centre, hence the subtraction; 472 and 528 lie 28 units either
                // side of the middle.
                g.fillEllipse (x - 4.0f, 333.0f, 8.0f, 8.0f);
            }

            // Four corners and one in the middle. The fifth, at y = 316 with radius 3.6, just fits
            // between the tape window ending at 310 and the head opening starting at 322. Angles
            // depend on x, so screws above one another stand alike.
            for (const auto& p :
                 { Point<float> (360.0f, 162.0f), Point<float> (640.0f, 162.0f), Point<float> (360.0f, 340.0f),
                   Point<float> (640.0f, 340.0f), Point<float> (500.0f, 316.0f) })
                ArtMaterials::screw (g, p, 3.6f, p.x * 0.013f);

            // Copper stripe above the paper label.
            const Rectangle<float> stripe (377.0f, 172.0f, 246.0f, 14.0f);
            juce::ColourGradient copper (Colour (0xffd98c55), 0.0f, stripe.getY(), Colour (0xff7a3f1c), 0.0f,
                                         stripe.getBottom(), false);
            copper.addColour (0.35, Colour (0xffc06f3a));
            g.setGradientFill (copper);
            g.fillRect (stripe);
            // overlay needs a clip path, and a rounded rectangle with corner 0 supplies a plain
            // one.
            ArtMaterials::overlay (g, ArtMaterials::brushedStreaks (stripe, 61, 0.12f, 60), stripe,
                                   roundedRect (stripe, 0.0f));

            // Begins at y = 186, exactly where the stripe ends, and stops at 239, 7 units above
            // the tape window.
            const Rectangle<float> label (377.0f, 186.0f, 246.0f, 53.0f);
            g.setGradientFill (juce::ColourGradient (Colour (0xffefe7d2), label.getX(), label.getY(),
                                                     Colour (0xffd6ccb2), label.getRight(), label.getBottom(), false));
            g.fillRect (label);
            ArtMaterials::overlay (g, ArtMaterials::grain (label, 62, 0.05f), label, roundedRect (label, 0.0f));
            g.setColour (Colour (0xff8c5a34).withAlpha (0.8f));
            g.fillRect (label.getX() + 8.0f, label.getBottom() - 12.0f, label.getWidth() - 16.0f, 0.6f);

            // The three texts share the label by position alone; nothing checks for overlap, so
            // longer wording needs new centres.
            printText (g, typeface, "Velmor", { 500.0f, 207.0f }, 34.0f, 0.03f, Colour (0xff2b211a));
            printText (g, typeface, "A", { 392.0f, 200.0f }, 14.0f, 0.0f, Colour (0xff8c5a34));
            printText (g, typeface, "C-60", { 600.0f, 200.0f }, 12.0f, 0.1f, Colour (0xff8c5a34));
            g.setColour (Colours::black.withAlpha (0.25f));
            g.fillRect (label.getX(), label.getBottom(), label.getWidth(), 0.8f);

            // Smoked glass of the deck's door: tint, two reflection bands and a lit top edge.
            g.setColour (Colour (0xff0a0604).withAlpha (0.18f));
            // From here on the glass lies over the finished cassette, so anything belonging to the
            // cassette has to be painted above this line.
            g.fillRect (cassetteWindow);
            // Each pair holds the left edge at the top and the width of one band.
            for (const auto& band :
                 { std::pair<float, float> (360.0f, 90.0f), std::pair<float, float> (470.0f, 26.0f) })
            {
                Path reflection;
                // Leans to the lower left by 150 units: the first band runs from x 360 to 450 at
                // the top to 210 to 300 at the bottom, where the clip at 330 cuts it off.
                reflection.addQuadrilateral (band.first, 132.0f, band.first + band.second, 132.0f,
                                             band.first + band.second - 150.0f, 368.0f, band.first - 150.0f, 368.0f);
                g.setGradientFill (juce::ColourGradient (Colours::white.withAlpha (0.085f), band.first, 132.0f,
                                                         Colours::white.withAlpha (0.01f), band.first - 120.0f, 368.0f,
                                                         false));
                g.fillPath (reflection);
            }
            // Over the glass as well, so the frame seems to stand in front of the door.
            ArtMaterials::innerShadow (g, recess, Colours::black.withAlpha (0.9f), 7.0f, 5);
            g.setColour (Colours::white.withAlpha (0.12f));
            g.fillRect (cassetteWindow.getX() + 6.0f, cassetteWindow.getY() + 1.0f, cassetteWindow.getWidth() - 12.0f,
                        0.6f);
        }

        //==============================================================================
        void paintKnobSeat (juce::Graphics& g, const juce::Typeface::Ptr& typeface, const KnobSeat& seat, bool large)
        {
            const auto c = seat.centre;
            // The rings are built outwards from the knob. A large knob with radius 40 gets a skirt
            // to 46, ticks from 50 to 56, and long ticks to 59.
            const auto skirt = seat.knobRadius + (large ? 6.0f : 4.0f);
            const auto tickInner = skirt + (large ? 4.0f : 3.0f);
            const auto tickOuter = tickInner + (large ? 6.0f : 4.0f);

            // Scale ticks from 7:30 to 4:30; the ends and the middle are longer.
            const auto start = juce::MathConstants<float>::pi * 1.25f;
            // Three quarters of a turn: from 225 degrees clockwise from the top, through 360 at
            // the top, to 495, which is 4:30.
            const auto sweep = juce::MathConstants<float>::pi * 1.5f;
            for (int i = 0; i <= 10; ++i)
            {
                // Eleven ticks, 27 degrees apart; i = 5 gives 225 + 135 = 360 degrees, straight
                // up.
                const auto a = start + sweep * (float) i / 10.0f;
                const auto major = (i == 0 || i == 5 || i == 10);
                const auto outer = tickOuter + (major ? (large ? 3.0f : 2.0f) : 0.0f);
                g.setColour (inkColour.withAlpha (major ? 0.9f : 0.6f));
                g.drawLine (juce::Line<float> (polar (c, a, tickInner), polar (c, a, outer)), major ? 1.6f : 1.1f);
            }

            if (large)
            {
                // Printed scale numbers at the ends and the top of the sweep.
                const std::pair<const char*, float> numbers[] = { { "0", 0.0f }, { "5", 0.5f }, { "10", 1.0f } };
                // The second value is the fraction of the sweep, so "5" at 0.5 lands at the top.
                // The numbers stand 12 units beyond the ordinary ticks, clear of the long ones.
                for (const auto& [text, t] : numbers)
                    printText (g, typeface, text, polar (c, start + sweep * t, tickOuter + 12.0f), 10.0f, 0.0f,
                               inkColour.withAlpha (0.85f));
            }

            // The knob and its skirt cast one shadow to the lower right.
            ArtMaterials::softShadow (g, circle (c, skirt), Colours::black.withAlpha (0.85f), large ? 7 : 4, 2.5f,
                                      5.0f);
            // Starts 3 units inside the knob's radius so that the body, painted next, overlaps the
            // ring and leaves no gap. The centre's x serves as seed, giving knobs at different x
            // different lathe marks.
            ArtMaterials::spunMetalRing (g, c, seat.knobRadius - 3.0f, skirt, Colour (0xff8e8b86), (juce::uint32) c.x);

            // Bakelite body (the live knob paints its own over it).
            g.setGradientFill (juce::ColourGradient (Colour (0xff1d1d1d), c.x - 0.4f * seat.knobRadius,
                                                     c.y - 0.5f * seat.knobRadius, Colour (0xff050505),
                                                     c.x + 0.3f * seat.knobRadius, c.y + 0.6f * seat.knobRadius, true));
            g.fillPath (circle (c, seat.knobRadius));

            // A fixed height instead of one derived from the knob, so the captions of the large
            // knobs share one line. Moving the knobs in the layout does not move their captions.
            const auto captionY = large ? 601.0f : 441.0f;
            printText (g, typeface, seat.caption, { c.x, captionY }, large ? 19.0f : 14.0f, 0.14f, inkColour);
        }

        void paintTapeButtonWells (juce::Graphics& g, const juce::Typeface::Ptr& typeface)
        {
            printText (g, typeface, "TAPE TYPE", { tapeButtonsArea.getCentreX(), 463.0f }, 13.0f, 0.14f, inkColour);

            // Same geometry as the live selector: three buttons with gaps of 4 % of the width.
            const auto gap = 0.04f * tapeButtonsArea.getWidth();
            // Three buttons and two gaps fill the width exactly. For a width of 300 the gap is 12
            // and a button is (300 - 24) / 3 = 92, so the third runs from 208 to 300.
            const auto bw = (tapeButtonsArea.getWidth() - 2.0f * gap) / 3.0f;
            const auto corner = 0.28f * tapeButtonsArea.getHeight();
            for (int i = 0; i < 3; ++i)
            {
                const Rectangle<float> button (tapeButtonsArea.getX() + (float) i * (bw + gap), tapeButtonsArea.getY(),
                                               bw, tapeButtonsArea.getHeight());
                // The well is 2 units larger than the button all round, and that margin is what
                // remains visible once the cap is on.
                const auto well = roundedRect (button.expanded (2.0f), corner + 2.0f);
                g.setColour (Colours::white.withAlpha (0.14f));
                // The pale copy is moved down 0.8 units and then covered by the dark well, leaving
                // a lit lower lip.
                g.fillPath (well, juce::AffineTransform::translation (0.0f, 0.8f));
                g.setColour (Colour (0xff070605));
                g.fillPath (well);
                // Before the cap is painted, so the shadow stays down in the well.
                ArtMaterials::innerShadow (g, well, Colours::black, 2.0f, 2);

                const auto cap = roundedRect (button, corner);
                g.setGradientFill (juce::ColourGradient (Colour (0xff352e29), 0.0f, button.getY(), Colour (0xff1f1a17),
                                                         0.0f, button.getBottom(), false));
                g.fillPath (cap);
                g.setColour (Colour (0xffb8ad9a).withAlpha (0.8f));
                g.strokePath (roundedRect (button.reduced (0.8f), corner), juce::PathStrokeType (1.3f));
            }
        }

        void paintLamp (juce::Graphics& g)
        {
            // The lamp is placed by the centre of its layout area; its radii are fixed numbers and
            // do not follow that area's size.
            const Point<float> c (FaceplateLayout::bypassLamp.centreX(), FaceplateLayout::bypassLamp.centreY());

            // Glow spilling onto the panel around the lens.
            juce::ColourGradient glow (Colour (0xffffd9a0).withAlpha (0.28f), c.x, c.y,
                                       Colour (0xffffd9a0).withAlpha (0.0f), c.x + 24.0f, c.y, true);
            g.setGradientFill (glow);
            // The circle has the gradient's own radius of 24, where the glow has already faded to
            // nothing, so no edge shows.
            g.fillPath (circle (c, 24.0f));

            // Three discs on top of each other: metal to 10.5, black to 8.4 and the lens to 7.6.
            // What stays visible is a 2.1-unit rim and a 0.8-unit dark gap.
            ArtMaterials::softShadow (g, circle (c, 10.5f), Colours::black.withAlpha (0.8f), 2, 0.8f, 1.6f);
            g.setGradientFill (juce::ColourGradient (Colour (0xffe6e3de), c.x - 6.0f, c.y - 8.0f, Colour (0xff3a3835),
                                                     c.x + 7.0f, c.y + 9.0f, false));
            g.fillPath (circle (c, 10.5f));
            g.setColour (Colour (0xff1a1715));
            g.fillPath (circle (c, 8.4f));

            // The bright centre is moved 1.5 units up and to the left, towards the light that the
            // other parts share.
            juce::ColourGradient lens (Colour (0xfffffcf0), c.x - 1.5f, c.y - 1.5f, Colour (0xffe7b866), c.x + 8.0f,
                                       c.y + 8.0f, true);
            lens.addColour (0.45, Colour (0xfff7e4bd));
            g.setGradientFill (lens);
            g.fillPath (circle (c, 7.6f));
            g.setColour (Colours::white.withAlpha (0.85f));
            g.fillEllipse (c.x - 4.5f, c.y - 5.0f, 3.6f, 2.4f);
        }

        void paintLogoCorner (juce::Graphics& g, const juce::Typeface::Ptr& typeface)
        {
            // The editor paints its nameplate over exactly this rectangle; the picture gives
            // it a recessed seat: a dark groove and a lit lower lip around its free edges.
            const auto seat = roundedRect (
                logoPlate.expanded (3.0f).withRight (1010.0f).withBottom (logoPlate.getBottom() + 3.0f), 4.0f);
            g.setColour (Colours::white.withAlpha (0.12f));
            // Painted one unit lower and then covered by the dark seat, so a thin light lip is
            // left along the bottom.
            g.fillPath (seat, juce::AffineTransform::translation (0.0f, 1.0f));
            g.setColour (Colour (0xff080706));
            g.fillPath (seat);

            // The editor covers this corner with its own plate and lettering.
            g.setGradientFill (juce::ColourGradient (Colour (0xff2b211a), logoPlate.getX(), logoPlate.getY(),
                                                     Colour (0xff17110c), logoPlate.getRight(), logoPlate.getBottom(),
                                                     false));
            // Smaller than the seat by 3 units at the left, top and bottom, which leaves the dark
            // groove showing there.
            g.fillRect (logoPlate);
            printText (g, typeface, "Velmor", { 925.0f, 511.0f }, 40.0f, 0.0f, Colour (0xebf2e8d5));
        }

        // Dust and hairline scratches: what a camera sees on a panel that has been used.
        void paintWear (juce::Graphics& g)
        {
            // A single generator feeds both specks and scratches. Adding or removing one draw, or
            // changing the speck count, moves everything that comes after it.
            juce::Random random (9041);
            for (int i = 0; i < 260; ++i)
            {
                const auto x = random.nextFloat() * faceWidth;
                const auto y = random.nextFloat() * faceHeight;
                // Radii from 0.25 to 0.85 units, which is at most 1.7 image pixels.
                const auto r = 0.25f + random.nextFloat() * 0.6f;
                g.setColour (Colour (0xffe8e0d0).withAlpha (0.05f + random.nextFloat() * 0.12f));
                g.fillEllipse (x - r, y - r, 2.0f * r, 2.0f * r);
            }
            for (int i = 0; i < 40; ++i)
            {
                const Point<float> a (random.nextFloat() * faceWidth, random.nextFloat() * faceHeight);
                const auto angle = random.nextFloat() * juce::MathConstants<float>::twoPi;
                // Scratches are 4 to 26 units long and may run off the picture, where they are
                // simply cut.
                const auto length = 4.0f + random.nextFloat() * 22.0f;
                g.setColour (Colours::white.withAlpha (0.025f + random.nextFloat() * 0.04f));
                g.drawLine (juce::Line<float> (a, a.translated (length * std::cos (angle), length * std::sin (angle))),
                            0.3f);
            }
        }

        void paintCornerScrews (juce::Graphics& g)
        {
            // The screws share the handles' centre lines, x = 41 and 959, and sit above and below
            // them. They lie equally far from y = 320.
            ArtMaterials::screw (g, { 41.0f, 48.0f }, 6.0f, 0.3f);
            ArtMaterials::screw (g, { 959.0f, 48.0f }, 6.0f, 1.2f);
            ArtMaterials::screw (g, { 41.0f, 592.0f }, 6.0f, 0.8f);
            ArtMaterials::screw (g, { 959.0f, 592.0f }, 6.0f, 0.1f);
        }
    }

    // Accepts a null typeface. The same typeface gives the same picture on repeated runs, since no
    // seed depends on time.
    juce::Image render (const juce::Typeface::Ptr& captionTypeface)
    {
        // No alpha channel is needed, as paintPanel covers the whole area. The software image type
        // keeps the pixels in memory for the finishing pass.
        juce::Image image (juce::Image::RGB, imageWidth, imageHeight, true, juce::SoftwareImageType());

        {
            // Lives in its own block so that it is gone before the pixels are edited directly
            // below.
            juce::Graphics g (image);
            // Must be exactly this factor: softShadow cancels it and overlay counts on it to place
            // one texture pixel on one image pixel.
            g.addTransform (juce::AffineTransform::scale (ArtMaterials::pixelsPerUnit));
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

            // The background comes first because it fills the entire picture and would wipe out
            // earlier work.
            paintPanel (g);
            paintSeams (g);
            paintGrille (g);
            paintHandle (g, 17.0f);
            paintHandle (g, 935.0f);
            paintCornerScrews (g);

            printText (g, captionTypeface, "STEREO CASSETTE DECK", { 128.0f, 52.0f }, 12.0f, 0.22f,
                       inkColour.withAlpha (0.7f));
            printText (g, captionTypeface, "MODEL VM-1", { 868.0f, 52.0f }, 12.0f, 0.22f, inkColour.withAlpha (0.7f));
            printText (g, captionTypeface, "INPUT", { vuInArea.getCentreX(), 178.0f }, 13.0f, 0.2f, inkColour);
            printText (g, captionTypeface, "OUTPUT", { vuOutArea.getCentreX(), 178.0f }, 13.0f, 0.2f, inkColour);
            paintMeterWindow (g, captionTypeface, vuInArea, "IN");
            paintMeterWindow (g, captionTypeface, vuOutArea, "OUT");
            paintCassette (g, captionTypeface);

            // The flag picks the small seat: narrower skirt, shorter ticks, no numbers and a
            // caption at y = 441.
            paintKnobSeat (g, captionTypeface, driveKnob, false);
            for (const auto& seat : largeKnobs)
                paintKnobSeat (g, captionTypeface, seat, true);

            paintTapeButtonWells (g, captionTypeface);
            paintLamp (g);
            paintLogoCorner (g, captionTypeface);
            // After the parts, so dust and scratches lie across controls as well as bare panel.
            paintWear (g);
        }

        // The last step, covering the picture as a whole. A grain amount of 0.012 shifts a channel
        // by at most about 3 of its 255 levels.
        ArtMaterials::photographicFinish (image, 73, 0.32f, 0.012f);
        return image;
    }
}
