/*
 * Turns font bytes into a typeface once they pass a trial opening, which on Linux and BSD is done
 * with FreeType and elsewhere accepts everything. A typeface without a name counts as a failure
 * too.
 */
#include "kit/BwJuceCompat.h"

#if JUCE_LINUX || JUCE_BSD
#include <ft2build.h>
#include FT_FREETYPE_H
#endif

namespace BwCompat
{
    namespace
    {
        bool canOpenFont (const void* data, size_t size)
        {
#if JUCE_LINUX || JUCE_BSD
            FT_Library library = nullptr;

            if (FT_Init_FreeType (&library) != 0)
                return false;

            FT_Face face = nullptr;
            // A face without a character map cannot turn characters into glyphs, so it is refused.
            const auto ok =
                FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), (FT_Long) size, 0, &face) == 0 &&
                face != nullptr && face->num_charmaps > 0;

            // The face goes first: closing the library also frees its faces.
            if (face != nullptr)
                FT_Done_Face (face);

            FT_Done_FreeType (library);
            return ok;
#else
            juce::ignoreUnused (data, size);
            return true;
#endif
        }
    } // namespace

    juce::Typeface::Ptr typefaceFromMemory (const void* data, size_t size)
    {
        if (data == nullptr || size == 0 || ! canOpenFont (data, size))
            return nullptr;

        auto typeface = juce::Typeface::createSystemTypefaceFor (data, size);

        if (typeface == nullptr || typeface->getName().isEmpty())
            return nullptr;

        return typeface;
    }
} // namespace BwCompat
