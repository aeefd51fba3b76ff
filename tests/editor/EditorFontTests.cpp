/*
 * Checks that makeEditorFont turns font bytes into a usable font at height 14, and gives the
 * default sans serif at 16 for bytes it cannot load.
 */
#include "editor/EditorFont.h"

#include <gtest/gtest.h>

TEST (EditorFont, FallsBackToTheDefaultTypefaceAt16WhenTheFontDoesNotLoad)
{
    const char garbage[] = "this is not a font file at all";
    // The empty case, a null pointer with size 0, has to take the same fallback as the garbage
    // bytes.
    for (const auto& [data, size] :
         { std::pair<const void*, size_t> (garbage, sizeof (garbage)), std::pair<const void*, size_t> (nullptr, 0) })
    {
        const auto font = makeEditorFont (data, size);
        EXPECT_FLOAT_EQ (font.getHeight(), 16.0f);
        EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
        EXPECT_FALSE (font.isBold());
    }
}

TEST (EditorFont, UsesTheGivenTypefaceAt14)
{
    juce::MemoryBlock data;
    const juce::File dejaVu ("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    if (! dejaVu.loadFileAsData (data))
        GTEST_SKIP() << "no test font";

    const auto font = makeEditorFont (data.getData(), data.getSize());
    EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);
    EXPECT_EQ (font.getTypefacePtr()->getName(), "DejaVu Sans Mono");
}
