#include "editor/EditorFont.h"

#include "kit/BwJuceCompat.h"

juce::Font makeEditorFont (const void* typefaceData, size_t typefaceDataSize)
{
    auto font = bwcompat::makeFont (bwcompat::FontOptions (16.0f));

    if (auto typeface = bwcompat::typefaceFromMemory (typefaceData, typefaceDataSize))
        font = bwcompat::makeFont (bwcompat::FontOptions (14.0f).withTypeface (typeface));

    return font;
}
