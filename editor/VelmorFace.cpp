#include "editor/VelmorFace.h"

#include "kit/BwDraw.h"
#include "kit/BwJuceCompat.h"

namespace
{
    const juce::Colour bareFace { 0xff17110c };
}

VelmorFace::VelmorFace()
{
    // The picture, or the flat fallback, always covers the whole face.
    setOpaque (true);
}

juce::Rectangle<float> VelmorFace::logoPlate (float scale)
{
    constexpr auto plate = FaceplateLayout::logoPlate;
    return { plate.x * scale, plate.y * scale, plate.w * scale, plate.h * scale };
}

void VelmorFace::mouseUp (const juce::MouseEvent& e)
{
    constexpr auto plate = FaceplateLayout::logoPlate;
    const auto s = designScale();
    const auto p = e.position;

    // Only the release position counts: left and top edges inside, right and bottom outside.
    if (p.x >= plate.x * s && p.y >= plate.y * s && p.x < plate.right() * s && p.y < plate.bottom() * s && onLogoClick)
        onLogoClick();
}

void VelmorFace::paint (juce::Graphics& g)
{
    // The editor sets the picture and the font directly; either change invalidates the cache.
    if (image != cachedImage || font != cachedFont)
    {
        cache = {};
        cachedImage = image;
        cachedFont = font;
    }

    BwDraw::paintCached (g, getLocalBounds(), true, cache, cacheScale, [this] (juce::Graphics& cg) { paintFace (cg); });
}

void VelmorFace::paintFace (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    const auto s = designScale();

    if (image.isValid())
    {
        // Resampling looks at a few neighbouring pixels only, so a picture shrunk by more
        // than half would alias: halve it first (a 2 x 2 average) while it is twice too big.
        auto picture = image;
        const auto targetWidth = area.getWidth() * BwCompat::physicalPixelScale (g);
        while ((float) picture.getWidth() >= 2.0f * targetWidth && picture.getWidth() >= 2)
            picture = picture.rescaled (picture.getWidth() / 2, picture.getHeight() / 2,
                                        juce::Graphics::highResamplingQuality);

        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (picture, area, juce::RectanglePlacement::stretchToFit);
    }
    else
        g.fillAll (bareFace);

    const auto plate = logoPlate (s);
    g.setGradientFill (
        juce::ColourGradient (juce::Colour (0xff2b211a), plate.getTopLeft(), bareFace, plate.getBottomRight(), false));
    g.fillRect (plate.expanded (0.5f));

    g.setColour (juce::Colour (0xebf2e8d5));
    g.setFont (font.withHeight (42.0f * s));
    g.drawText ("Velmor", juce::Rectangle<float> (856.0f * s, 486.0f * s, (985.0f - 856.0f) * s, 50.0f * s),
                juce::Justification::centredRight, false);

    g.setColour (juce::Colour (0xe6b08a5a));
    g.setFont (font.withHeight (14.5f * s).withExtraKerningFactor (0.18f));
    g.drawText ("CASSETTE  EMULATOR", juce::Rectangle<float> (796.0f * s, 548.0f * s, (985.0f - 796.0f) * s, 22.0f * s),
                juce::Justification::centredRight, false);
}
