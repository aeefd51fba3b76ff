#pragma once

#include <juce_graphics/juce_graphics.h>

// The application icon: a cassette in the kit's colours on a dark rounded tile.
namespace AppIcon
{
    // The bitmap sizes installed into the icon theme, in pixels; the scalable icon beside them
    // is the full drawing as SVG.
    inline constexpr int sizes[] = { 16, 24, 32, 48, 64, 128, 256, 512 };

    // The icon drawn for one pixel size: the title on the label only where it stays legible,
    // screws, capstan holes and spindle teeth only where they are more than a smudge.
    juce::Image render (int size);

    // The scalable icon, with every detail, on a 256-unit canvas.
    juce::String renderSvg();
}
