#pragma once

#include <juce_graphics/juce_graphics.h>

// The faceplate picture: a dark cassette deck, 2000 x 1280 RGB, drawn in design units
// (1000 across the face) so its knob bodies, meter windows, captions and button outlines
// sit under the editor's control rectangles.
namespace FaceplateArtwork
{
    inline constexpr int imageWidth = 2000;
    inline constexpr int imageHeight = 1280;

    // Renders the picture. captionTypeface is the printed lettering's face; null means the
    // default sans-serif.
    juce::Image render (const juce::Typeface::Ptr& captionTypeface);
}
