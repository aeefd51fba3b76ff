#pragma once

#include "kit/RackTheme.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

// The kit's drawing primitives: hardware-style faces, ears, cheeks, screws, engraved text
// and shadows. Stateless; everything random uses a fixed seed, so a frame looks the same
// on every run and on every rebuild of a cache.
namespace BwDraw
{
    // 0..1; the kit treats ear metal as light above 0.6.
    float perceivedBrightness (juce::Colour colour);

    // Whether a panel whose face starts at this colour (RackTheme::panelTop) is light: above a
    // brightness of 0.55 its face, header and separator take their light shading.
    bool isLightPanel (juce::Colour panelTop);

    // Undoes UTF-8 text that was decoded as Latin-1 upstream ("Ã©" back to "é").
    juce::String repairText (const juce::String& text);

    // "V E L M O R" -> "VELMOR"; ordinary phrases stay as typed.
    juce::String collapseLetterSpacing (const juce::String& text);

    // Draws through an image cache kept at the physical pixel size of `area` in g, rebuilding
    // it (by calling draw) only when that size or the pixel scale changes.
    void paintCached (juce::Graphics& g, juce::Rectangle<int> area, bool opaque, juce::Image& cache, float& cacheScale,
                      const std::function<void (juce::Graphics&)>& draw);

    void panelFace (juce::Graphics& g, juce::Rectangle<float> bounds, const RackTheme& theme, float cornerRadius);

    void rackEar (juce::Graphics& g, juce::Rectangle<float> bounds, const RackTheme& theme, bool left,
                  const juce::String& text, bool brandStyle);

    void woodCheek (juce::Graphics& g, juce::Rectangle<float> bounds, bool left);

    void screw (juce::Graphics& g, juce::Point<float> centre, float radius, float angle);

    void engravedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> bounds, juce::Colour colour,
                       const juce::Font& font, juce::Justification justification, bool onLightBackground,
                       float tracking);

    void softShadow (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerRadius, float strength, float spread,
                     float offsetY);

    void innerShadow (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerRadius, float strength,
                      int blurRadius, int offsetY);
} // namespace BwDraw
