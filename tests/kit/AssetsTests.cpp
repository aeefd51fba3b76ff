/*
 * Checks the fonts, embedded resources and generated images that BwAssets hands out, and the
 * fallback when font data can't be read. Besides names and sizes, the tests compare typeface and
 * pixel-data pointers, which shows that repeated calls share one object instead of building it
 * again. The images are checked by sampled pixels: colour balance and seams for the wood, a
 * recomputed row for the noise.
 */
#include "tests/kit/KitTestHelpers.h"

#include "kit/BwAssets.h"
#include "kit/BwJuceCompat.h"

#include <gtest/gtest.h>

namespace
{
    TEST (BwAssets, EveryFontComesFromItsEmbeddedFile)
    {
        const std::pair<juce::Font, const char*> fonts[] = {
            { BwAssets::oswald (11.0f), "Oswald" },
            { BwAssets::bebasNeue (30.0f), "Bebas Neue" },
            { BwAssets::righteous (13.0f), "Righteous" },
            { BwAssets::spaceMonoBold (11.0f), "Space Mono" },
        };

        // The family name is read from the typeface itself, so a font that silently fell back to a
        // system face would fail.
        for (const auto& [font, family] : fonts)
        {
            EXPECT_EQ (font.getTypefacePtr()->getName(), juce::String (family));
        }

        EXPECT_FLOAT_EQ (BwAssets::oswald (11.0f).getHeight(), 11.0f);
        EXPECT_FLOAT_EQ (BwAssets::bebasNeue (23.5f).getHeight(), 23.5f);
        EXPECT_EQ (BwAssets::spaceMonoBold (9.0f).getTypefacePtr()->getStyle(), "Bold");
    }

    TEST (BwAssets, TypefacesAreMadeOnceAndShared)
    {
        // Two heights, one typeface pointer: a size change must not parse the font data again.
        EXPECT_EQ (BwAssets::righteous (10.0f).getTypefacePtr().get(),
                   BwAssets::righteous (20.0f).getTypefacePtr().get());
    }

    TEST (BwAssets, UnreadableFontDataFallsBackToBoldDefaultFaces)
    {
        const char garbage[] = "this is not a font file at all, not even close";
        const auto typeface = BwCompat::typefaceFromMemory (garbage, sizeof (garbage));
        EXPECT_EQ (typeface, nullptr);
        EXPECT_EQ (BwCompat::typefaceFromMemory (nullptr, 0), nullptr);

        // typeface is null at this point, so fontFrom has to choose a default face; its third
        // argument, used below, selects the monospaced one.
        const auto sans = BwAssets::fontFrom (typeface, 17.0f);
        EXPECT_TRUE (sans.isBold());
        EXPECT_FLOAT_EQ (sans.getHeight(), 17.0f);
        EXPECT_EQ (sans.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());

        const auto mono = BwAssets::fontFrom (nullptr, 11.0f, true);
        EXPECT_TRUE (mono.isBold());
        EXPECT_EQ (mono.getTypefaceName(), juce::Font::getDefaultMonospacedFontName());

        // And text still draws with it.
        const auto image =
            KitTestHelpers::paintInto (80, 24, 1.0f,
                                       [&] (juce::Graphics& g)
                                       {
                                           g.setColour (juce::Colours::white);
                                           g.setFont (sans);
                                           g.drawText ("VELMOR", 0, 0, 80, 24, juce::Justification::centred, false);
                                       });
        // More than 40 touched pixels shows that glyphs were drawn, without tying the test to the
        // shape of the system's font.
        EXPECT_GT (KitTestHelpers::countDifferent (image, image.getBounds(), juce::Colours::transparentBlack), 40);
    }

    TEST (BwAssets, ResourcesAreFoundByFileName)
    {
        for (const auto* name : { "Oswald.ttf", "BebasNeue.ttf", "Righteous.ttf", "SpaceMonoBold.ttf", "fx_wood.png" })
        {
            int size = 0;
            EXPECT_NE (BwAssets::getResource (name, size), nullptr) << name;
            EXPECT_GT (size, 1000) << name;
        }

        // Starting from 42 shows that a failed lookup writes 0 to size rather than leaving it
        // alone.
        int size = 42;
        EXPECT_EQ (BwAssets::getResource ("missing.png", size), nullptr);
        EXPECT_EQ (size, 0);
    }

    TEST (BwAssets, WoodTextureIsA480SquareWarmBrownThatTiles)
    {
        const auto wood = BwAssets::woodTexture();
        ASSERT_TRUE (wood.isValid());
        EXPECT_EQ (wood.getWidth(), 480);
        EXPECT_EQ (wood.getHeight(), 480);

        double r = 0, g = 0, b = 0, edgeJump = 0, innerJump = 0;

        for (int i = 0; i < 480; ++i)
        {
            // 37 and 91 share no factor with 480, so the 480 samples visit each column and each
            // row exactly once. For i = 13 the point is (1, 223).
            const auto c = wood.getPixelAt ((i * 37) % 480, (i * 91) % 480);
            r += c.getRed();
            g += c.getGreen();
            b += c.getBlue();

            // Seamless: the step across the wrap is no bigger than an ordinary step inside.
            auto step = [] (juce::Colour a, juce::Colour z)
            { return std::abs (a.getBrightness() - z.getBrightness()); };
            // Sums the brightness steps over both seams, right to left edge and bottom to top
            // edge.
            edgeJump += step (wood.getPixelAt (479, i), wood.getPixelAt (0, i)) +
                        step (wood.getPixelAt (i, 479), wood.getPixelAt (i, 0));
            // The same two sums across the middle of the image serve as the yardstick.
            innerJump += step (wood.getPixelAt (239, i), wood.getPixelAt (240, i)) +
                         step (wood.getPixelAt (i, 239), wood.getPixelAt (i, 240));
        }

        EXPECT_GT (r, g);
        EXPECT_GT (g, b);
        // The factor and the constant leave room for ordinary grain: an inner sum of 10 allows an
        // edge sum below 16.
        EXPECT_LT (edgeJump, innerJump * 1.5 + 1.0);
        EXPECT_EQ (BwAssets::woodTexture().getPixelData(), wood.getPixelData());
    }

    TEST (BwAssets, NoiseTileIsFixedAndShared)
    {
        const auto tile = BwAssets::noiseTile();
        ASSERT_EQ (tile.getWidth(), 128);
        ASSERT_EQ (tile.getHeight(), 128);
        EXPECT_EQ (tile.getPixelData(), BwAssets::noiseTile().getPixelData());

        // Recompute the first pixels from the fixed seed.
        juce::Random random (388829);
        for (int x = 0; x < 128; ++x)
        {
            // One number is drawn per pixel, from left to right. An extra or missing draw would
            // put all later pixels out of step with the tile.
            const auto v = random.nextFloat();
            // Distance from the middle value sets the opacity: v = 0.75 gives 0.25 * 2 * 255 =
            // 127.5, cut to 127.
            const auto alpha = (int) (std::abs (v - 0.5f) * 2.0f * 255.0f);
            const auto pixel = tile.getPixelAt (x, 0);
            EXPECT_EQ (pixel.getAlpha(), alpha) << x;

            // JUCE stores ARGB pixels premultiplied, so a faint pixel keeps too little of its
            // colour to tell light from dark.
            if (alpha > 40)
            {
                EXPECT_EQ (pixel.getRed() > 128, v > 0.5f) << x;
            }
        }
    }
} // namespace
