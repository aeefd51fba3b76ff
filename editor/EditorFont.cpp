#include "editor/EditorFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{
    // JUCE's Linux loader dereferences the FreeType face without checking that it opened,
    // so font data FreeType rejects would crash inside createSystemTypefaceFor: ask FreeType
    // first.
    bool freeTypeCanOpen (const void* data, size_t size)
    {
        FT_Library library = nullptr;
        if (FT_Init_FreeType (&library) != 0)
            return false;

        FT_Face face = nullptr;
        const auto opened = FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), (FT_Long) size, 0, &face) == 0;
        if (opened)
            FT_Done_Face (face);

        FT_Done_FreeType (library);
        return opened;
    }
}

juce::Font makeEditorFont (const void* typefaceData, size_t typefaceDataSize)
{
    juce::Font font (16.0f);

    if (typefaceData == nullptr || typefaceDataSize == 0 || ! freeTypeCanOpen (typefaceData, typefaceDataSize))
        return font;

    if (auto typeface = juce::Typeface::createSystemTypefaceFor (typefaceData, typefaceDataSize);
        typeface != nullptr && typeface->getName().isNotEmpty())
        font = juce::Font (typeface).withHeight (14.0f);

    return font;
}
