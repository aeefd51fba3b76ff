/*
 * Builds the textures, shadows and metal parts that the faceplate picture is painted with.
 * brushedStreaks and grain return translucent images at two pixels per design unit, and overlay
 * lays them back over their area. softShadow is the base for innerShadow and for the shadow under
 * a screw. Those drawing helpers expect a context already scaled by pixelsPerUnit, whereas
 * photographicFinish works on raw image pixels once drawing is over. Randomness comes from
 * generators seeded by the caller or by a fixed argument, consumed in a set order.
 */
#include "assets/generators/faceplate-art/ArtMaterials.h"

#include <cmath>
#include <vector>

namespace ArtMaterials
{
    namespace
    {
        // An area of 246 by 14 units gives 492 by 28 pixels. The lower limit of 1 keeps a tiny or
        // empty area from asking for an image without pixels.
        juce::Image makeOverlayImage (juce::Rectangle<float> area)
        {
            const auto w = juce::jmax (1, juce::roundToInt (area.getWidth() * pixelsPerUnit));
            const auto h = juce::jmax (1, juce::roundToInt (area.getHeight() * pixelsPerUnit));
            return juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        }

        // The sign picks white or black and the magnitude sets the alpha: v = -0.5 at strength
        // 0.06 gives black at alpha 0.03, and v = 0 is fully transparent.
        juce::Colour signedShade (float v, float strength)
        {
            const auto alpha = juce::jlimit (0.0f, 1.0f, std::abs (v) * strength);
            return (v > 0.0f ? juce::Colours::white : juce::Colours::black).withAlpha (alpha);
        }
    }

    // streakLength counts image pixels, not design units, and must be above zero because the
    // scaling divides by its square root.
    juce::Image brushedStreaks (juce::Rectangle<float> area, juce::uint32 seed, float strength, int streakLength)
    {
        auto image = makeOverlayImage (area);
        juce::Random random ((juce::int64) seed);
        const auto w = image.getWidth();
        const auto h = image.getHeight();
        // The extra streakLength entries feed the window at the right end: at x = w - 1 the slide
        // reads index w - 1 + streakLength, the last one.
        std::vector<float> noise ((size_t) (w + streakLength), 0.0f);
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < h; ++y)
        {
            for (auto& n : noise)
                n = random.nextFloat() * 2.0f - 1.0f;

            // A running mean along the row turns white noise into streaks; a per-row offset
            // gives the fine horizontal banding of a brushed sheet.
            const auto rowTone = (random.nextFloat() * 2.0f - 1.0f) * 0.6f;
            float sum = 0.0f;
            for (int i = 0; i < streakLength; ++i)
                sum += noise[(size_t) i];

            // The sum of N independent values spreads in proportion to the square root of N, so
            // dividing by that root keeps the contrast about the same for short and long streaks.
            const auto norm = 2.2f / std::sqrt ((float) streakLength);
            for (int x = 0; x < w; ++x)
            {
                const auto v = sum * norm * 0.7f + rowTone;
                pixels.setPixelColour (x, y, signedShade (v, strength));
                // Slides the window by one pixel, adding the value that enters and dropping the
                // one that leaves, so the cost per pixel does not grow with the streak length.
                sum += noise[(size_t) x + (size_t) streakLength] - noise[(size_t) x];
            }
        }
        return image;
    }

    // Unlike the streaks, neighbouring pixels are unrelated, so the texture has no direction.
    // Strength is the largest alpha a pixel can get.
    juce::Image grain (juce::Rectangle<float> area, juce::uint32 seed, float strength)
    {
        auto image = makeOverlayImage (area);
        juce::Random random ((juce::int64) seed);
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                pixels.setPixelColour (x, y, signedShade (random.nextFloat() * 2.0f - 1.0f, strength));

        return image;
    }

    void overlay (juce::Graphics& g, const juce::Image& texture, juce::Rectangle<float> area, const juce::Path& clip)
    {
        // Limits the clip to this call; without it later drawing would stay confined to the path.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (clip);
        g.drawImageTransformed (
            texture, juce::AffineTransform::scale (1.0f / pixelsPerUnit).translated (area.getX(), area.getY()));
    }

    void softShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, int radius, float dx, float dy)
    {
        // The blur is computed at full image resolution so the penumbra stays smooth.
        juce::Graphics::ScopedSaveState state (g);
        // Cancels the context's scale of two, so the blur below is worked out in image pixels. The
        // path is scaled up by the same factor to stay in place.
        g.addTransform (juce::AffineTransform::scale (1.0f / pixelsPerUnit));
        juce::Path scaled (path);
        // The offset is applied before the scaling and therefore counts design units: dx = 0.6
        // moves the shadow 1.2 pixels.
        scaled.applyTransform (juce::AffineTransform::translation (dx, dy).scaled (pixelsPerUnit));
        // The radius is converted to pixels too, 3 units becoming 6. The offset is left at zero
        // because the path has already been moved. Callers fill the shape afterwards, over its own
        // shadow.
        juce::DropShadow (colour, juce::roundToInt ((float) radius * pixelsPerUnit), {}).drawForPath (g, scaled);
    }

    void innerShadow (juce::Graphics& g, const juce::Path& recess, juce::Colour colour, float depth, int radius)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (recess);

        // Shadow of everything outside the recess, moved down so the upper lip casts it.
        juce::Path outside;
        // The margin keeps the blurred outer edge of this rectangle away from the recess; radius 2
        // and depth 5 give 11 units.
        outside.addRectangle (recess.getBounds().expanded ((float) radius * 3.0f + depth));
        // Even-odd filling turns the recess into a hole in the rectangle whichever way its outline
        // runs.
        outside.setUsingNonZeroWinding (false);
        outside.addPath (recess);
        softShadow (g, outside, colour, radius, depth * 0.35f, depth);
    }

    void spunMetalRing (juce::Graphics& g, juce::Point<float> centre, float innerRadius, float outerRadius,
                        juce::Colour base, juce::uint32 seed)
    {
        // Wedges of one degree, each drawn 1.6 degrees wide so that it overlaps the next and no
        // antialiased seams show between them.
        constexpr int segments = 360;
        const auto lightAngle = juce::MathConstants<float>::pi * 1.25f; // upper left, screen angles

        for (int i = 0; i < segments; ++i)
        {
            const auto a0 = juce::MathConstants<float>::twoPi * (float) i / (float) segments;
            const auto a1 = juce::MathConstants<float>::twoPi * ((float) i + 1.6f) / (float) segments;
            const auto mid = 0.5f * (a0 + a1);

            // Spun metal reflects in two opposite lobes across the light direction.
            const auto lobe = std::pow (std::abs (std::cos (mid - lightAngle)), 6.0f);
            // One on the side facing the light and zero on the far side, which makes the two lobes
            // unequal.
            const auto side = 0.5f + 0.5f * std::cos (mid - lightAngle);
            // Facing the light this gives 0.55 + 0.35 + 0.75 = 1.65, opposite it 1.30, and at
            // right angles about 0.73.
            const auto brightness = 0.55f + 0.35f * side + 0.75f * lobe;

            juce::Path wedge;
            // The quarter turn converts angles: a0 and a1 start at 3 o'clock, while addCentredArc
            // counts from 12.
            wedge.addCentredArc (centre.x, centre.y, outerRadius, outerRadius, 0.0f,
                                 a0 + juce::MathConstants<float>::halfPi, a1 + juce::MathConstants<float>::halfPi,
                                 true);
            // Runs backwards and continues the same subpath, so the two arcs enclose a slice of
            // the ring.
            wedge.addCentredArc (centre.x, centre.y, innerRadius, innerRadius, 0.0f,
                                 a1 + juce::MathConstants<float>::halfPi, a0 + juce::MathConstants<float>::halfPi,
                                 false);
            wedge.closeSubPath();

            auto colour = base.withMultipliedBrightness (brightness);
            // Above 1 the colour moves towards white instead of being multiplied: 1.65 blends in
            // about 59 % white and 1.30 blends in 27 %.
            if (brightness > 1.0f)
                colour = base.interpolatedWith (juce::Colours::white, juce::jmin (0.85f, (brightness - 1.0f) * 0.9f));
            g.setColour (colour);
            g.fillPath (wedge);
        }

        // Lathe marks: faint concentric hairlines.
        juce::Random random ((juce::int64) seed);
        for (float r = innerRadius + 0.25f; r < outerRadius; r += 0.35f)
        {
            g.setColour ((random.nextBool() ? juce::Colours::white : juce::Colours::black)
                             .withAlpha (0.03f + random.nextFloat() * 0.06f));
            g.drawEllipse (centre.x - r, centre.y - r, 2.0f * r, 2.0f * r, 0.25f);
        }

        // Bevelled edges: lit on the upper left outside, shaded on the inside lip.
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.35f), centre.x - outerRadius,
                                                 centre.y - outerRadius, juce::Colours::black.withAlpha (0.45f),
                                                 centre.x + outerRadius, centre.y + outerRadius, false));
        // Drawn 0.3 inside the rim with a width of 0.6, so the line ends exactly at outerRadius.
        g.drawEllipse (centre.x - outerRadius + 0.3f, centre.y - outerRadius + 0.3f, 2.0f * outerRadius - 0.6f,
                       2.0f * outerRadius - 0.6f, 0.6f);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.drawEllipse (centre.x - innerRadius, centre.y - innerRadius, 2.0f * innerRadius, 2.0f * innerRadius, 0.5f);
    }

    // The angle is in radians and turns the cross; the shadow and highlights ignore it, so the
    // light stays put whichever way the screw stands.
    void screw (juce::Graphics& g, juce::Point<float> centre, float radius, float angle)
    {
        juce::Path head;
        head.addEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
        softShadow (g, head, juce::Colours::black.withAlpha (0.7f), 2, 0.5f, 0.9f);

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff9a9794), centre.x - 0.6f * radius,
                                                 centre.y - 0.7f * radius, juce::Colour (0xff2c2a28),
                                                 centre.x + 0.7f * radius, centre.y + 0.8f * radius, true));
        g.fillPath (head);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.strokePath (head, juce::PathStrokeType (0.35f));

        const auto t = 0.62f * radius;
        for (int i = 0; i < 2; ++i)
        {
            // The second pass is a quarter turn further, so the two bars form the cross.
            const auto a = angle + (float) i * juce::MathConstants<float>::halfPi;
            const juce::Line<float> slot (centre.x - std::cos (a) * t, centre.y - std::sin (a) * t,
                                          centre.x + std::cos (a) * t, centre.y + std::sin (a) * t);
            g.setColour (juce::Colours::black.withAlpha (0.8f));
            g.drawLine (slot, 0.26f * radius);
            g.setColour (juce::Colours::white.withAlpha (0.22f));
            // The pale line is shifted right and down, onto the slot edge that faces light from
            // the upper left.
            const auto lit = juce::AffineTransform::translation (0.12f * radius, 0.16f * radius);
            g.drawLine (juce::Line<float> (slot.getStart().transformedBy (lit), slot.getEnd().transformedBy (lit)),
                        0.08f * radius);
        }

        g.setColour (juce::Colours::white.withAlpha (0.35f));
        g.fillEllipse (centre.x - 0.55f * radius, centre.y - 0.65f * radius, 0.45f * radius, 0.3f * radius);
    }

    // Works in place and writes opaque pixels, so an alpha channel would be lost. The graphics
    // context that drew the image should be finished before this runs.
    void photographicFinish (juce::Image& image, juce::uint32 seed, float vignette, float grainAmount)
    {
        juce::Random random ((juce::int64) seed);
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
        const auto w = (float) image.getWidth();
        const auto h = (float) image.getHeight();

        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                // The light falls from the upper left: the vignette's centre sits a little
                // towards that side.
                const auto dx = ((float) x - 0.46f * w) / (0.62f * w);
                const auto dy = ((float) y - 0.42f * h) / (0.66f * h);
                const auto d2 = dx * dx + dy * dy;
                // Brightness is untouched at the light's centre and falls off steeply outwards. In
                // the lower right corner d2 is about 1.53, so a vignette of 0.32 leaves a gain of
                // about 0.20.
                const auto gain = 1.0f - vignette * d2 * d2 * 0.9f - vignette * d2 * 0.25f;
                // Adding two random numbers makes small deviations more frequent than large ones.
                // One value serves the three channels, so grain changes lightness and not hue.
                const auto noise = (random.nextFloat() + random.nextFloat() - 1.0f) * grainAmount;

                // Warm light from the lamp side, cooler shade away from it.
                const auto warmth = 0.035f * (1.0f - juce::jlimit (0.0f, 2.0f, d2));
                const auto c = pixels.getPixelColour (x, y);
                auto channel = [&] (juce::uint8 v, float tint) {
                    // Clamped before the narrowing cast, since a value above 255 or below 0 would
                    // wrap round. The noise is added after the gain, so dark corners keep their
                    // full grain.
                    return (juce::uint8) juce::jlimit (
                        0, 255, juce::roundToInt ((float) v * gain * (1.0f + tint) + noise * 255.0f));
                };
                pixels.setPixelColour (x, y,
                                       juce::Colour (channel (c.getRed(), warmth), channel (c.getGreen(), 0.0f),
                                                     channel (c.getBlue(), -warmth)));
            }
        }
    }
}
