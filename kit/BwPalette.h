#pragma once

#include <juce_graphics/juce_graphics.h>

// The kit's constant colours: dark and warm, with one orange accent.
namespace BwPalette
{
    inline const juce::Colour accent { 0xfff56b0f };
    inline const juce::Colour windowBackground { 0xff191613 };
    inline const juce::Colour primaryText { 0xffe9e8e6 };
    inline const juce::Colour secondaryText { 0xffb9b9bd };
    inline const juce::Colour muted { 0xff706b63 }; // slider outlines, scroll thumbs
    inline const juce::Colour white { 0xffffffff };
    inline const juce::Colour black { 0xff000000 };
    inline const juce::Colour transparent { 0x00000000 };
} // namespace BwPalette
