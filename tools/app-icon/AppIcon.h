#pragma once

#include <juce_graphics/juce_graphics.h>

// The application icon: a cassette in the kit's colours on a dark rounded tile.
namespace AppIcon
{
    // The sizes installed into the icon theme, in pixels.
    inline constexpr int sizes[] = { 32, 48, 64, 128, 256, 512 };

    // The icon drawn for one pixel size (the title on the label only where it stays legible).
    juce::Image render (int size);
}
