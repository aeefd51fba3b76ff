#pragma once

#include <juce_graphics/juce_graphics.h>

// Colours and style of the rack frame a kit editor sits in. A product passes its own values
// to BwEditorBase; the rack keeps a copy.
struct RackTheme
{
    juce::Colour panelTop { 0xff1d1614 };       // top of the face gradient; its brightness picks light or dark shading
    juce::Colour panelBottom { 0xff120e0c };    // bottom of the face gradient
    juce::Colour earMetal { 0xff1a1310 };       // base colour of the metal rack ears
    juce::Colour earTextColour { 0xff8e7f72 };  // printing on the ears
    juce::Colour subtitleColour { 0xff9d9587 }; // header subtitle and its divider
    juce::Colour titleColour { 0xffc8892f };    // header title
    float grainOpacity = 0.05f;                 // strength of the grain laid over the face
    bool brushed = true;                        // brushed-metal streaks on the face
    bool woodSides = false;                     // 22 px wood cheeks instead of 30 px metal ears
};
