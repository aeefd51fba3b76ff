/*
 * Paints hardware parts by laying translucent black and white over theme colours, with strengths
 * that depend on whether the face is light or dark. rackEar builds on screw and engravedText,
 * engravedText passes its string through repairText, and panels and ears share one grain tile.
 * Clips and rotations sit inside saved graphics states, so the caller gets those back, but a
 * colour, fill or font set outside such a scope stays changed. paintCached can wrap any drawing
 * callback and keeps its result in an image that the caller owns.
 */
#include "kit/BwDraw.h"

#include "kit/BwAssets.h"
#include "kit/BwJuceCompat.h"

#include <cmath>
#include <string>

namespace BwDraw
{
    namespace
    {
        const juce::Colour white { 0xffffffff };
        const juce::Colour black { 0xff000000 };
    } // namespace

    // A weighted root mean square that ignores alpha. The weights add up to 1, so white gives 1
    // and a grey gives its own channel value, while pure green gives about 0.83 and pure blue
    // about 0.26.
    float perceivedBrightness (juce::Colour c)
    {
        const auto r = c.getFloatRed(), g = c.getFloatGreen(), b = c.getFloatBlue();
        return std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
    }

    // The comparison is strict: grey 140 of 255 (0.549) is still dark, grey 141 (0.553) is light.
    bool isLightPanel (juce::Colour panelTop)
    {
        return perceivedBrightness (panelTop) > 0.55f;
    }

    juce::String repairText (const juce::String& text)
    {
        bool anyHigh = false;

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            // A character above 255 cannot be a single Latin-1 byte, so the text was not garbled
            // in this way and stays as it is.
            if (c >= 256)
                return text;

            anyHigh = anyHigh || c >= 128;
        }

        // Pure ASCII reads the same in both encodings.
        if (! anyHigh)
            return text;

        // Every character is one byte of the original: read those bytes again as UTF-8.
        std::string bytes;
        bytes.reserve ((size_t) text.length());

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
            bytes.push_back ((char) (unsigned char) p.getAndAdvance());

        // Genuine Latin-1 text usually fails here: a lone "é" is the byte E9, which is incomplete
        // as UTF-8, so it is kept. "Ã©" is C3 A9, a valid pair that becomes "é". Repairing that
        // result again therefore changes nothing.
        if (! juce::CharPointer_UTF8::isValidString (bytes.data(), (int) bytes.size()))
            return text;

        return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
    }

    juce::String collapseLetterSpacing (const juce::String& text)
    {
        juce::StringArray tokens;
        tokens.addTokens (text, " ", "");

        int nonEmpty = 0, singleLetters = 0;

        for (const auto& token : tokens)
        {
            // Runs of spaces produce empty tokens, which must not count as words.
            if (token.isEmpty())
                continue;

            ++nonEmpty;

            if (token.length() == 1)
                ++singleLetters;
        }

        // One longer token is tolerated: "V E L MOR" has four tokens, three of them single, and
        // becomes "VELMOR". "A B C" is too short to qualify, and "This is a test" has just one
        // single letter.
        if (nonEmpty >= 4 && singleLetters >= nonEmpty - 1)
            return text.removeCharacters (" ");

        return text;
    }

    // The caller keeps one cache and cacheScale pair per drawing, and must reset the image when
    // the content changes, since only size and scale are compared here. Only the size of the area
    // is used: both draw and the final image start at the origin of g.
    void paintCached (juce::Graphics& g, juce::Rectangle<int> area, bool opaque, juce::Image& cache, float& cacheScale,
                      const std::function<void (juce::Graphics&)>& draw)
    {
        const auto scale = BwCompat::physicalPixelScale (g);
        const auto w = area.getWidth(), h = area.getHeight();
        // Whole pixels, at least 1 each way: 101 units at scale 1.25 are 126.25, so the image is
        // 126 wide.
        const auto pw = juce::jmax (1, juce::roundToInt ((float) w * scale));
        const auto ph = juce::jmax (1, juce::roundToInt ((float) h * scale));

        // The scale is checked besides the size because two different scales can round to the same
        // pixel size.
        if (! cache.isValid() || cache.getWidth() != pw || cache.getHeight() != ph ||
            std::abs (scale - cacheScale) > 0.001f)
        {
            // An opaque image is not cleared first, so draw has to cover all of it; the other kind
            // starts out transparent.
            cache =
                juce::Image (opaque ? juce::Image::RGB : juce::Image::ARGB, pw, ph, ! opaque, juce::NativeImageType());
            cacheScale = scale;

            // An empty area still gets its 1 x 1 image; there is just nothing to scale into it.
            if (w > 0 && h > 0)
            {
                juce::Graphics cacheGraphics (cache);
                // Uses the rounded size rather than the scale itself (126 / 101, not 1.25), so
                // that the drawing ends exactly at the image's edge.
                cacheGraphics.addTransform (
                    juce::AffineTransform::scale ((float) pw / (float) w, (float) ph / (float) h));
                draw (cacheGraphics);
            }
        }

        // The inverse of the scaling above, which brings the image back to w by h units, close to
        // one image pixel per screen pixel.
        if (! g.isClipEmpty())
            g.drawImageTransformed (cache,
                                    juce::AffineTransform::scale ((float) w / (float) pw, (float) h / (float) ph));
    }

    // The layers go from bottom to top: base gradient, grain, optional streaks, sheen, then the
    // edge lines and the outline. The translucent ones tint what lies below them, so their order
    // affects the look.
    void panelFace (juce::Graphics& g, juce::Rectangle<float> r, const RackTheme& theme, float radius)
    {
        const auto light = isLightPanel (theme.panelTop);

        juce::Path face;
        face.addRoundedRectangle (r, radius);

        g.setGradientFill (
            juce::ColourGradient (theme.panelTop, 0.0f, r.getY(), theme.panelBottom, 0.0f, r.getBottom(), false));
        g.fillPath (face);

        {
            juce::Graphics::ScopedSaveState state (g);
            // The fills below are plain rectangles; this clip keeps them out of the rounded
            // corners.
            g.reduceClipRegion (face);

            // The tile is anchored at the context's origin, not at the panel, so moving r slides
            // the panel over the grain.
            g.setTiledImageFill (BwAssets::noiseTile(), 0, 0, theme.grainOpacity);
            g.fillRect (r);

            if (theme.brushed)
            {
                juce::Random random (725556);
                const auto k = light ? 0.05f : 0.035f;

                for (auto y = r.getY(); y < r.getBottom(); y += 1.0f)
                {
                    // One streak per pixel row; the draws must stay in this order for the pattern.
                    const auto alpha = random.nextFloat() * k;
                    const auto colour = (random.nextBool() ? white : black).withAlpha (alpha);
                    // A streak starts in the left 30% and spans 40 to 100% of the width. On a
                    // panel 100 wide, a start of 20 and a width of 90 would reach 110; the clip
                    // cuts it at 100.
                    const auto x = r.getX() + random.nextFloat() * r.getWidth() * 0.3f;
                    const auto width = (0.4f + random.nextFloat() * 0.6f) * r.getWidth();

                    g.setColour (colour);
                    g.fillRect (x, y, width, 1.0f);
                }
            }

            // The sheen fades to nothing at 40% of the height and stays transparent below that.
            g.setGradientFill (juce::ColourGradient (white.withAlpha (light ? 0.18f : 0.05f), 0.0f, r.getY(),
                                                     juce::Colour (0x00ffffff), 0.0f, r.getY() + 0.4f * r.getHeight(),
                                                     false));
            g.fillRect (r);
        }

        g.setColour (white.withAlpha (light ? 0.55f : 0.14f));
        // Both edge lines stop one radius short of each side, which keeps them off the curved
        // corners. For a panel from y = 0 to 80 they fall on rows 1 and 79.
        g.drawHorizontalLine (juce::roundToInt (r.getY() + 1.0f), r.getX() + radius, r.getRight() - radius);

        g.setColour (black.withAlpha ((juce::uint8) 0x73));
        g.drawHorizontalLine (juce::roundToInt (r.getBottom() - 1.0f), r.getX() + radius, r.getRight() - radius);

        g.setColour (black.withAlpha ((juce::uint8) 0x99));
        g.strokePath (face, juce::PathStrokeType (1.0f));
    }

    void rackEar (juce::Graphics& g, juce::Rectangle<float> r, const RackTheme& theme, bool left,
                  const juce::String& text, bool brandStyle)
    {
        const auto metal = theme.earMetal;
        const auto light = perceivedBrightness (metal) > 0.6f;
        // The outer edge faces away from the rack. Naming the edges this way lets one gradient
        // call serve both ears, brighter outside and darker inside.
        const auto outerX = left ? r.getX() : r.getRight();
        const auto innerX = left ? r.getRight() : r.getX();

        g.setGradientFill (juce::ColourGradient (metal.brighter (0.12f), outerX, r.getY(), metal.darker (0.25f), innerX,
                                                 r.getY(), false));
        g.fillRect (r);

        {
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (r.toNearestInt());
            g.setTiledImageFill (BwAssets::noiseTile(), 0, 0, 0.06f);
            g.fillRect (r);
        }

        g.setColour (black.withAlpha ((juce::uint8) 0x8c));
        g.fillRect (left ? r.getRight() - 2.0f : r.getX(), r.getY(), 2.0f, r.getHeight());

        g.setColour (white.withAlpha ((juce::uint8) 0x1a));
        g.fillRect (left ? r.getX() : r.getRight() - 1.0f, r.getY(), 1.0f, r.getHeight());

        // The slot height is capped: an ear 200 high would give 24 and gets 22, which puts the
        // slot centres 25 from the top and bottom.
        const auto slotHeight = juce::jmin (0.12f * r.getHeight(), 22.0f);
        const auto slotWidth = 0.46f * r.getWidth();
        const auto cx = r.getX() + r.getWidth() / 2.0f;

        for (const auto centre : { r.getY() + 14.0f + slotHeight / 2.0f, r.getBottom() - 14.0f - slotHeight / 2.0f })
        {
            const auto top = centre - slotHeight / 2.0f;

            g.setColour (black.withAlpha ((juce::uint8) 0xd9));
            g.fillRoundedRectangle (cx - slotWidth / 2.0f, top, slotWidth, slotHeight, slotWidth / 2.0f);

            g.setColour (white.withAlpha ((juce::uint8) 0x1f));
            g.drawRoundedRectangle (cx - slotWidth / 2.0f, top + 0.8f, slotWidth, slotHeight, slotWidth / 2.0f, 0.8f);

            if (left)
                screw (g, { cx, centre - 2.0f }, 0.42f * slotWidth, 0.35f);
            else
                screw (g, { cx, centre + 2.0f }, 0.42f * slotWidth, 1.1f);
        }

        if (text.isEmpty())
            return;

        // This state lasts until the function returns, and then undoes the rotation and the font.
        juce::Graphics::ScopedSaveState state (g);
        const auto cy = r.getY() + r.getHeight() / 2.0f;
        const auto halfPi = juce::MathConstants<float>::halfPi;
        // Turning about the ear's centre makes the left text read upwards and the right text
        // downwards.
        g.addTransform (juce::AffineTransform::rotation (left ? -halfPi : halfPi, cx, cy));

        // The box is laid out before rotation, so its width runs along the ear's height. With a
        // height of 200 and slots of 22, the length is 96: the text area starts 52 from each end,
        // 16 past the slot. On short ears it drops to 0 rather than below.
        const auto length = juce::jmax (0.0f, r.getHeight() - 2.0f * (slotHeight + 30.0f));
        const juce::Rectangle<float> box (cx - length / 2.0f, cy - r.getWidth() / 2.0f, length, r.getWidth());
        const auto font = brandStyle ? BwAssets::righteous (juce::jmin (slotWidth, 13.0f))
                                     : BwAssets::oswald (juce::jmin (0.4f * r.getWidth(), 11.0f));

        engravedText (g, text, box, theme.earTextColour, font, juce::Justification::centred, light,
                      brandStyle ? 0.12f : 0.22f);
    }

    // The angle is in radians. Since the recess is a cross, a quarter turn looks almost the same.
    void screw (juce::Graphics& g, juce::Point<float> c, float radius, float angle)
    {
        const auto d = 2.0f * radius;
        const juce::Rectangle<float> box (c.x - radius, c.y - radius, d, d);
        // The shadow is 12% of the radius larger on each side than the head and sits a quarter
        // radius lower, so it shows mostly underneath.
        const auto m = 0.12f * radius;
        const auto shadowSize = juce::jmax (0.0f, d + 2.0f * m);

        g.setColour (black.withAlpha ((juce::uint8) 0x73));
        g.fillEllipse (c.x - radius - m, c.y - radius + 0.25f * radius - m, shadowSize, shadowSize);

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe9e9e6), c.x - 0.5f * radius, c.y - 0.6f * radius,
                                                 juce::Colour (0xff6f7074), c.x + 0.6f * radius, c.y + 0.8f * radius,
                                                 false));
        g.fillEllipse (box);

        g.setColour (black.withAlpha ((juce::uint8) 0x8c));
        g.drawEllipse (box, juce::jmax (m, 0.6f));

        const auto t = 0.62f * radius;
        // The minimum widths keep small screws readable: radius 8 gives 1.76 and about 0.62, while
        // radius 3 would give 0.66 and gets 0.8, with 0.4 for the thin line.
        const auto thick = juce::jmax (0.22f * radius, 0.8f);
        const auto thin = juce::jmax (0.35f * thick, 0.4f);

        for (int i = 0; i < 2; ++i)
        {
            const auto a = angle + (float) i * juce::MathConstants<float>::halfPi;
            const juce::Line<float> recess (c.x - std::cos (a) * t, c.y - std::sin (a) * t, c.x + std::cos (a) * t,
                                            c.y + std::sin (a) * t);

            g.setColour (black.withAlpha ((juce::uint8) 0xb2));
            g.drawLine (recess, thick);

            g.setColour (white.withAlpha ((juce::uint8) 0x59));
            // The highlight is the same line shifted by a fixed amount down and to the right, so
            // the slot looks cut into the metal.
            g.drawLine (recess.getStart().x + 0.4f, recess.getStart().y + 0.5f, recess.getEnd().x + 0.4f,
                        recess.getEnd().y + 0.5f, thin);
        }
    }

    void woodCheek (juce::Graphics& g, juce::Rectangle<float> r, bool left)
    {
        juce::Path outline;
        outline.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), 5.0f, 5.0f, left, false, left,
                                     false);

        {
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (outline);

            const auto wood = BwAssets::woodTexture();

            // The texture starts at the cheek's own left edge, so its grain moves along with it
            // horizontally. Without the image a flat brown takes its place, and the shading below
            // still applies.
            if (wood.isValid())
                g.setTiledImageFill (wood, juce::roundToInt (r.getX()), 0, 1.0f);
            else
                g.setColour (juce::Colour (0xff5a3a1e));

            g.fillRect (r);

            const auto outerX = left ? r.getX() : r.getRight();
            const auto innerX = left ? r.getRight() : r.getX();
            // Two shading passes over the wood: this one darkens towards the rack, the next one
            // towards the bottom.
            g.setGradientFill (juce::ColourGradient (white.withAlpha ((juce::uint8) 0x2e), outerX, r.getY(),
                                                     black.withAlpha ((juce::uint8) 0x73), innerX, r.getY(), false));
            g.fillRect (r);

            g.setGradientFill (juce::ColourGradient (white.withAlpha ((juce::uint8) 0x1a), 0.0f, r.getY(),
                                                     black.withAlpha ((juce::uint8) 0x40), 0.0f, r.getBottom(), false));
            g.fillRect (r);
        }

        g.setColour (black.withAlpha ((juce::uint8) 0xb2));
        g.strokePath (outline, juce::PathStrokeType (1.0f));
    }

    void engravedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> r, juce::Colour colour,
                       const juce::Font& font, juce::Justification justification, bool onLight, float tracking)
    {
        const auto repaired = repairText (text);
        // Tracking is a fraction of the font height and replaces any kerning the font already had:
        // 0.22 at height 11 adds about 2.4 units per character.
        g.setFont (font.withExtraKerningFactor (tracking));

        // A highlight just below the letters on a light face, a shadow on a dark one.
        g.setColour (onLight ? white.withAlpha ((juce::uint8) 0x8c) : black.withAlpha ((juce::uint8) 0xa6));
        g.drawText (repaired, r.translated (0.0f, onLight ? 0.8f : 0.9f), justification, false);

        // The letters go last so that they cover the offset copy except at its rim.
        g.setColour (colour);
        g.drawText (repaired, r, justification, false);
    }

    void softShadow (juce::Graphics& g, juce::Rectangle<float> r, float radius, float strength, float spread,
                     float offsetY)
    {
        // Widest and faintest first; the six alphas add up to the strength.
        for (int i = 1; i <= 6; ++i)
        {
            // With a spread of 12, the first layer grows by 12 on each side at 1/21 of the
            // strength, and the last by 2 at 6/21. Stacked layers cover a little less than their
            // sum: a strength of 0.42 darkens the middle by about 0.36. The middle is filled too,
            // so the object has to be drawn afterwards.
            const auto e = (float) (7 - i);
            const auto s = e * spread / 6.0f;

            g.setColour (black.withAlpha ((float) i * strength / 21.0f));
            g.fillRoundedRectangle (r.getX() - s, r.getY() - s + offsetY, juce::jmax (0.0f, r.getWidth() + 2.0f * s),
                                    juce::jmax (0.0f, r.getHeight() + 2.0f * s), radius + s);
        }
    }

    void innerShadow (juce::Graphics& g, juce::Rectangle<float> r, float radius, float strength, int blur, int offsetY)
    {
        juce::Path inside;
        inside.addRoundedRectangle (r, radius);

        // The area around the well; its shadow falls inwards across the well's edge.
        juce::Path ring;
        // The margin of three blur radii keeps the fade at the ring's outer edge away from the
        // well; a blur of 4 gives 12 units.
        ring.addRectangle (r.expanded (3.0f * (float) blur));
        ring.addRoundedRectangle (r, radius);
        // With the even-odd rule the inner rounded rectangle becomes a hole instead of being
        // filled.
        ring.setUsingNonZeroWinding (false);

        juce::Graphics::ScopedSaveState state (g);
        // Hides the part of the shadow that lies under the ring itself. The blur must be above 0,
        // which DropShadow asserts.
        g.reduceClipRegion (inside);
        juce::DropShadow (black.withAlpha (strength), blur, { 0, offsetY }).drawForPath (g, ring);
    }
} // namespace BwDraw
