/*
 * Looks up embedded bytes by original file name and turns them into fonts and images. The
 * typefaces, the wood image and the grain tile sit in function-local statics, so a load that fails
 * is remembered as well and is not tried again. The font getters go from getResource through
 * loadTypeface to fontFrom, where a missing typeface becomes a bold default font instead of an
 * error.
 */
#include "kit/BwAssets.h"

#include "kit/BwJuceCompat.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "BinaryData.h"

namespace BwAssets
{
    namespace
    {
        // An unknown name leaves data null and size 0, which typefaceFromMemory turns into a null
        // typeface.
        juce::Typeface::Ptr loadTypeface (const char* fileName)
        {
            int size = 0;
            const auto* data = getResource (fileName, size);
            return BwCompat::typefaceFromMemory (data, (size_t) size);
        }

        juce::Image makeNoiseTile()
        {
            juce::Image tile (juce::Image::ARGB, 128, 128, true, juce::NativeImageType());
            juce::Random random (388829);

            // One random draw per pixel, row by row: changing the loop order changes the grain.
            for (int y = 0; y < 128; ++y)
            {
                for (int x = 0; x < 128; ++x)
                {
                    const auto v = random.nextFloat();
                    // Alpha grows with the distance from 0.5: 0.75 gives white at alpha 127, 0.25
                    // black at 127, and 0.5 is fully transparent.
                    const auto alpha = (juce::uint8) (int) (std::abs (v - 0.5f) * 2.0f * 255.0f);
                    const auto base = v > 0.5f ? juce::Colours::white : juce::Colours::black;
                    tile.setPixelAt (x, y, base.withAlpha (alpha));
                }
            }

            return tile;
        }
    } // namespace

    const char* getResource (const char* fileName, int& sizeInBytes)
    {
        sizeInBytes = 0;

        // The two name lists run in parallel: the index found by file name picks the identifier
        // that getNamedResource expects.
        for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
            if (std::strcmp (BinaryData::originalFilenames[i], fileName) == 0)
                return BinaryData::getNamedResource (BinaryData::namedResourceList[i], sizeInBytes);

        return nullptr;
    }

    juce::Font fontFrom (const juce::Typeface::Ptr& typeface, float height, bool monospacedFallback)
    {
        if (typeface != nullptr)
            return BwCompat::makeFont (BwCompat::FontOptions().withTypeface (typeface).withHeight (height));

        return monospacedFallback ? BwCompat::defaultMonospacedFont (height, juce::Font::bold)
                                  : BwCompat::defaultSansFont (height, juce::Font::bold);
    }

    namespace
    {
        // One holder for both oswald() and useKitTypefaceByDefault(), so the two share a single
        // typeface object.
        const juce::Typeface::Ptr& oswaldTypeface()
        {
            static const auto typeface = loadTypeface ("Oswald.ttf");
            return typeface;
        }
    } // namespace

    juce::Font oswald (float height)
    {
        return fontFrom (oswaldTypeface(), height);
    }

    void useKitTypefaceByDefault()
    {
        // The framework asks the default look-and-feel for every font's typeface; it clears its
        // typeface cache when this changes.
        if (const auto& typeface = oswaldTypeface())
            juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (typeface);
    }

    juce::Font bebasNeue (float height)
    {
        static const auto typeface = loadTypeface ("BebasNeue.ttf");
        return fontFrom (typeface, height);
    }

    juce::Font righteous (float height)
    {
        static const auto typeface = loadTypeface ("Righteous.ttf");
        return fontFrom (typeface, height);
    }

    juce::Font spaceMonoBold (float height)
    {
        static const auto typeface = loadTypeface ("SpaceMonoBold.ttf");
        return fontFrom (typeface, height, true);
    }

    juce::Image woodTexture()
    {
        static const auto image = []
        {
            int size = 0;
            const auto* data = getResource ("fx_wood.png", size);
            return data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
        }();
        return image;
    }

    // Copies of a juce::Image share their pixels, so drawing into the returned image would alter
    // the tile for later callers.
    juce::Image noiseTile()
    {
        static const auto tile = makeNoiseTile();
        return tile;
    }
} // namespace BwAssets
