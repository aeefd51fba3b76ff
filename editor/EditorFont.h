#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's lettering for the logo, the meters and the tape buttons: the embedded
// Oswald at height 14, or the default typeface at height 16 when that does not load.
juce::Font makeEditorFont (const void* typefaceData, size_t typefaceDataSize);
