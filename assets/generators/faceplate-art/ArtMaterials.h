#pragma once

#include <juce_graphics/juce_graphics.h>

// Surface materials for the faceplate artwork. The artwork is drawn in design units under a
// scale of two, while textures are generated per image pixel; every generator takes a fixed
// seed so the picture is the same on every run.
namespace ArtMaterials
{
    // Image pixels per design unit.
    inline constexpr float pixelsPerUnit = 2.0f;

    // Horizontal brushed-metal streaks covering the design-unit area, as light and dark
    // translucent pixels (strength is the largest alpha, 0..1).
    juce::Image brushedStreaks (juce::Rectangle<float> area, juce::uint32 seed, float strength, int streakLength);

    // Fine isotropic grain (paper, moulded plastic) over the design-unit area.
    juce::Image grain (juce::Rectangle<float> area, juce::uint32 seed, float strength);

    // Draws an overlay texture made by the generators above over its area, clipped to the path.
    void overlay (juce::Graphics& g, const juce::Image& texture, juce::Rectangle<float> area, const juce::Path& clip);

    // A blurred shadow of the path, offset by (dx, dy) design units.
    void softShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, int radius, float dx, float dy);

    // Shadow cast inwards from the edge of a recess, heavier at the top where the lip blocks
    // the light.
    void innerShadow (juce::Graphics& g, const juce::Path& recess, juce::Colour colour, float depth, int radius);

    // A ring of spun metal between two radii: concentric hairlines and the two opposite
    // highlights such a surface shows under light from the upper left.
    void spunMetalRing (juce::Graphics& g, juce::Point<float> centre, float innerRadius, float outerRadius,
                        juce::Colour base, juce::uint32 seed);

    // Phillips screw head seen from the front, lit from the upper left.
    void screw (juce::Graphics& g, juce::Point<float> centre, float radius, float angle);

    // Per-pixel finish over the whole picture: lens vignette and a faint photographic grain.
    void photographicFinish (juce::Image& image, juce::uint32 seed, float vignette, float grainAmount);
}
