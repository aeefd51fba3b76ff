/*
 * Makes the fallback font first, so a typeface that fails to load from memory leaves a usable font
 * to return.
 */
#include "editor/EditorFont.h"

#include "kit/BwJuceCompat.h"

juce::Font makeEditorFont (const void* typefaceData, size_t typefaceDataSize)
{
    auto font = BwCompat::makeFont (BwCompat::FontOptions (16.0f));

    if (auto typeface = BwCompat::typefaceFromMemory (typefaceData, typefaceDataSize))
        font = BwCompat::makeFont (BwCompat::FontOptions (14.0f).withTypeface (typeface));

    return font;
}
