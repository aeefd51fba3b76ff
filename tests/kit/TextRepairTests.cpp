/*
 * Checks three BwDraw helpers by comparing outputs with fixed expectations: repairing UTF-8 text
 * that was decoded one byte per character, closing up letter-spaced words, and measuring a
 * colour's brightness. The text cases run mostly from tables, whose loops carry on after a
 * mismatch and print the failing row. Many rows expect the input back unchanged, so they guard
 * against changing text that was already right.
 */
#include "tests/kit/KitTestHelpers.h"

#include "kit/BwDraw.h"

#include <gtest/gtest.h>

namespace
{
    // Decodes the bytes explicitly, because juce::String's plain const char* constructor is meant
    // for ASCII.
    juce::String utf8 (const char* s)
    {
        return juce::String::fromUTF8 (s);
    }

    struct RepairCase
    {
        const char* name;
        juce::String input;
        juce::String expected;
    };

    TEST (RepairText, TableOfCases)
    {
        // A repair reads each character as one byte and decodes the result: U+00C3 U+00A9 become
        // C3 A9, which is U+00E9. A lone E9, or F1 followed by 'o', lacks continuation bytes, E2
        // 80 lacks its third, and U+20AC does not fit in a byte.
        const RepairCase cases[] = {
            { "plain ascii stays", "CASSETTE EMULATOR", "CASSETTE EMULATOR" },
            { "empty stays", "", "" },
            { "misread e-acute is repaired", juce::String::charToString (0xc3) + juce::String::charToString (0xa9),
              utf8 ("\xc3\xa9") },
            { "misread phrase is repaired", KitTestHelpers::misread ("Caf\xc3\xa9 \xe2\x80\x94 d\xc3\xa9j\xc3\xa0 vu"),
              utf8 ("Caf\xc3\xa9 \xe2\x80\x94 d\xc3\xa9j\xc3\xa0 vu") },
            { "lone e-acute is not valid utf-8 and stays", utf8 ("\xc3\xa9"), utf8 ("\xc3\xa9") },
            { "latin-1 word that is not utf-8 stays", utf8 ("Se\xc3\xb1or"), utf8 ("Se\xc3\xb1or") },
            { "anything above U+00FF leaves the text alone",
              juce::String::charToString (0xc3) + juce::String::charToString (0xa9) + utf8 ("\xe2\x82\xac"),
              juce::String::charToString (0xc3) + juce::String::charToString (0xa9) + utf8 ("\xe2\x82\xac") },
            { "truncated sequence stays", juce::String::charToString (0xe2) + juce::String::charToString (0x80),
              juce::String::charToString (0xe2) + juce::String::charToString (0x80) },
        };

        for (const auto& c : cases)
            EXPECT_EQ (BwDraw::repairText (c.input), c.expected) << c.name;
    }

    TEST (RepairText, RepairedTextIsStableWhenRepairedAgain)
    {
        const auto once = BwDraw::repairText (KitTestHelpers::misread ("Vitesse \xc3\xa9lev\xc3\xa9"));
        EXPECT_EQ (once, utf8 ("Vitesse \xc3\xa9lev\xc3\xa9"));
        // The repaired text holds E9 before 'l' and at the end, neither of which decodes as UTF-8.
        EXPECT_EQ (BwDraw::repairText (once), once);
    }

    TEST (CollapseLetterSpacing, TableOfCases)
    {
        // The rows need at least four tokens, with at most one longer than a character.
        const std::pair<const char*, const char*> cases[] = {
            { "V E L M O R", "VELMOR" },
            { "A B C D", "ABCD" },
            { "A B C", "A B C" },         // three letters are too few to tell
            { "A B C DE", "ABCDE" },      // one longer token is allowed
            { "A B CD EF", "A B CD EF" }, // two are not
            { "CASSETTE EMULATOR", "CASSETTE EMULATOR" },
            { " V  E L M ", "VELM" }, // runs of spaces are not tokens
            { "Velmor", "Velmor" },
            { "", "" },
            { "a tape is a tape", "a tape is a tape" },
        };

        for (const auto& [input, expected] : cases)
            EXPECT_EQ (BwDraw::collapseLetterSpacing (input), juce::String (expected)) << input;
    }

    // Counted in bytes, all four tokens would look longer than one letter and stay spaced.
    TEST (CollapseLetterSpacing, CountsCharactersNotBytes)
    {
        // Accented letters are one character each, though two bytes in UTF-8.
        EXPECT_EQ (BwDraw::collapseLetterSpacing (utf8 ("\xc3\xa9 \xc3\xa0 \xc3\xbc \xc3\xb6")),
                   utf8 ("\xc3\xa9\xc3\xa0\xc3\xbc\xc3\xb6"));
    }

    TEST (PerceivedBrightness, FollowsTheWeightedFormula)
    {
        EXPECT_FLOAT_EQ (BwDraw::perceivedBrightness (juce::Colours::black), 0.0f);
        EXPECT_NEAR (BwDraw::perceivedBrightness (juce::Colours::white), 1.0f, 1.0e-6f);
        // Full green alone leaves just its weight, 0.691, under the root, about 0.831.
        EXPECT_NEAR (BwDraw::perceivedBrightness (juce::Colour (0xff00ff00)), std::sqrt (0.691f), 1.0e-6f);
        EXPECT_LT (BwDraw::perceivedBrightness (juce::Colour (0xff1d1614)), 0.55f);
        EXPECT_GT (BwDraw::perceivedBrightness (juce::Colour (0xffd8d4cc)), 0.55f);
    }
} // namespace
