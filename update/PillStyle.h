#pragma once

#include <juce_graphics/juce_graphics.h>

namespace bwupdate
{
    /** The look of the update pill and its details overlay; the host fills it from its palette. */
    struct PillStyle
    {
        juce::Colour pillColour { 0xffe8702a };
        juce::Colour pillTextColour { 0xffffffff };
        juce::Colour panelColour { 0xff1c1a18 };
        juce::Colour panelTextColour { 0xffede6d8 };
        juce::Colour dimTextColour { 0xff9a9186 };
        juce::Colour accentColour { 0xffe8702a };
        juce::Font font { 11.0f, juce::Font::bold };
        float cornerRadius = 4.0f;
        juce::String label { "UPDATE" };
    };
}
