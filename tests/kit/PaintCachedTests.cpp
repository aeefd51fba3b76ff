/*
 * Checks when BwDraw::paintCached runs its drawing callback again and what image it leaves in the
 * caller's cache. CachedPainter keeps the image, its scale and a build counter between calls, so a
 * test paints several times through one instance and reads the counter to tell a reuse from a
 * rebuild. The callback fills two flat halves, which lets single pixels show that the picture
 * reached the target. The last test calls paintCached directly, with the opaque flag off and a
 * fixed 4 x 4 target.
 */
#include "tests/kit/KitTestHelpers.h"

#include "kit/BwDraw.h"

#include <gtest/gtest.h>

namespace
{
    struct CachedPainter
    {
        // paintCached updates this image and the scale below, so both must outlive a single paint;
        // starting from a null image makes the first paint build.
        juce::Image cache;
        float cacheScale = 0.0f;
        int builds = 0;

        // Paints a w x h area at a pixel scale through the cache; returns the target image.
        juce::Image paint (int w, int h, float scale)
        {
            return KitTestHelpers::paintInto (w, h, scale,
                                              [&] (juce::Graphics& g)
                                              {
                                                  BwDraw::paintCached (g, { 0, 0, w, h }, true, cache, cacheScale,
                                                                       [&] (juce::Graphics& cg)
                                                                       {
                                                                           ++builds;
                                                                           cg.fillAll (juce::Colour (0xff204060));
                                                                           cg.setColour (juce::Colour (0xffff8000));
                                                                           // The split is in logical units: for w = 40 it falls
                                                                           // at column 20 at 1x and at physical column 40 at
                                                                           // 2x.
                                                                           cg.fillRect (0, 0, w / 2, h);
                                                                       });
                                              });
        }
    };

    TEST (PaintCached, BuildsOnceAndReusesAtTheSamePixelSize)
    {
        CachedPainter p;
        const auto first = p.paint (40, 20, 1.0f);
        const auto second = p.paint (40, 20, 1.0f);

        EXPECT_EQ (p.builds, 1);
        EXPECT_EQ (p.cache.getWidth(), 40);
        EXPECT_EQ (p.cache.getHeight(), 20);
        EXPECT_EQ (p.cache.getFormat(), juce::Image::RGB);
        EXPECT_TRUE (KitTestHelpers::sameImages (first, second));
        EXPECT_EQ (second.getPixelAt (5, 5), juce::Colour (0xffff8000));
        EXPECT_EQ (second.getPixelAt (35, 5), juce::Colour (0xff204060));
    }

    TEST (PaintCached, RebuildsAtPhysicalResolutionWhenTheScaleChanges)
    {
        CachedPainter p;
        p.paint (40, 20, 1.0f);
        const auto big = p.paint (40, 20, 2.0f);

        EXPECT_EQ (p.builds, 2);
        EXPECT_EQ (p.cache.getWidth(), 80);
        EXPECT_EQ (p.cache.getHeight(), 40);
        EXPECT_FLOAT_EQ (p.cacheScale, 2.0f);
        // Drawn at full resolution: the edge between the halves is sharp at 2x.
        EXPECT_EQ (big.getPixelAt (39, 10), juce::Colour (0xffff8000));
        EXPECT_EQ (big.getPixelAt (40, 10), juce::Colour (0xff204060));

        p.paint (40, 20, 2.0f);
        EXPECT_EQ (p.builds, 2);
    }

    TEST (PaintCached, ToleratesScaleJitterOfAThousandth)
    {
        CachedPainter p;
        // 1000 x 4 at 1.25 is 1250 x 5 px. The test shifts the stored scale, not the painted one,
        // so the pixel size stays equal and only the scale comparison can force a rebuild.
        p.paint (1000, 4, 1.25f);
        ASSERT_EQ (p.builds, 1);

        // Same pixel size, scale within 0.001: reused.
        p.cacheScale += 0.0009f;
        p.paint (1000, 4, 1.25f);
        EXPECT_EQ (p.builds, 1);

        // Same pixel size, scale off by more: rebuilt.
        p.cacheScale += 0.0015f;
        // Whether or not the reuse above reset the stored scale, it is now off by at least 0.0015.
        p.paint (1000, 4, 1.25f);
        EXPECT_EQ (p.builds, 2);
    }

    TEST (PaintCached, RebuildsWhenTheAreaSizeChanges)
    {
        CachedPainter p;
        p.paint (40, 20, 1.0f);
        p.paint (41, 20, 1.0f);
        EXPECT_EQ (p.builds, 2);
        EXPECT_EQ (p.cache.getWidth(), 41);
    }

    TEST (PaintCached, TinyAndEmptyAreasStillGetAOnePixelImage)
    {
        // The scaled sizes are 0.25 x 0.25, 0 x 0 and 0 x 10, so without a minimum of one pixel a
        // side could become zero and the image invalid.
        for (const auto& [w, h, scale] :
             { std::tuple { 1, 1, 0.25f }, std::tuple { 0, 0, 1.0f }, std::tuple { 0, 5, 2.0f } })
        {
            juce::Image cache;
            float cacheScale = 0.0f;
            juce::Image target (juce::Image::ARGB, 4, 4, true);
            juce::Graphics g (target);
            g.addTransform (juce::AffineTransform::scale (scale));
            BwDraw::paintCached (g, { 0, 0, w, h }, false, cache, cacheScale,
                                 [] (juce::Graphics& cg) { cg.fillAll (juce::Colours::red); });

            ASSERT_TRUE (cache.isValid());
            EXPECT_GE (cache.getWidth(), 1);
            EXPECT_GE (cache.getHeight(), 1);
            EXPECT_EQ (cache.getFormat(), juce::Image::ARGB);
        }
    }
} // namespace
