// The one name rule, the one way names compare, and finding a preset by name.

#include "tests/state/StateTestSupport.h"
#include "state/PresetNames.h"
#include "tests/support/PresetFileCases.h"

#include <gtest/gtest.h>

using StateTest::contains;

TEST (PresetNames, EveryKindOfCharacterIsTakenOrRefusedWithItsReason)
{
    // The same table is run through the preset folder's tests, so the name rule and saving are
    // held to the same cases.
    for (const auto& c : PresetFileCases::names)
    {
        SCOPED_TRACE (c.label);
        const auto problem = presetNameProblem (c.name);

        // A taken name must give an exactly empty reason. For a refused one the table holds only a
        // piece, so "dot" matches whatever wording stands around it.
        if (c.refusal == nullptr)
            EXPECT_EQ (problem, "");
        else
            EXPECT_TRUE (contains (problem, c.refusal)) << problem;
    }
}

TEST (PresetNames, CaseAndNumbersOrderTheListing)
{
    EXPECT_TRUE (sameNameIgnoringCase ("Night Drive", "NIGHT drive"));
    EXPECT_TRUE (sameNameIgnoringCase ("\xc3\x84rger", "\xc3\xa4rger"));                         // Ä, ä
    EXPECT_TRUE (sameNameIgnoringCase ("\xd0\x9b\xd0\xb5\xd1\x82", "\xd0\xbb\xd0\x95\xd0\xa2")); // Cyrillic
    // Only case is folded: a trailing space still makes a different name.
    EXPECT_FALSE (sameNameIgnoringCase ("Take 1", "Take 1 "));

    // Plain byte order would put "Take 10b" before "Take 2" and both before "take 10". Here the
    // digits count as the numbers 2 and 10, and case does not separate the names.
    const char* ordered[] = { "Take 2", "take 10", "Take 10b", "Tape" };

    for (std::size_t i = 0; i + 1 < std::size (ordered); ++i)
    {
        EXPECT_TRUE (presetNameBefore (ordered[i], ordered[i + 1])) << ordered[i] << " before " << ordered[i + 1];
        EXPECT_FALSE (presetNameBefore (ordered[i + 1], ordered[i]));
    }
}

TEST (PresetNames, TheExactNameFirstThenTheOneTwinTwinsRefusedSlipsAnswered)
{
    // "Foo" and "foo" are twins on purpose: each is found by its exact spelling, at 1 and 2, while
    // "FOO" fits both equally and gets no index.
    const std::vector<std::string> names { "Worn Portable", "Foo", "foo", "Bar", "Lo-Fi Haze" };

    const struct
    {
        const char* wanted;
        int index;
        const char* problem; // a piece of it, when there is no match
    } cases[] = {
        { "Foo", 1, nullptr },
        { "foo", 2, nullptr },
        { "bar", 3, nullptr },
        { "FOO", -1, "'Foo' and 'foo' differ from it in case only" },
        { "worn", -1, "did you mean 'Worn Portable'?" },
        { "Lofi Haze", -1, "did you mean 'Lo-Fi Haze'?" },
        { "Zebra", -1, "no preset named 'Zebra'" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.wanted);
        const auto match = findPresetName (names, c.wanted);
        EXPECT_EQ (match.index, c.index);

        if (c.problem != nullptr)
        {
            EXPECT_TRUE (contains (match.problem, c.problem)) << match.problem;
        }
    }

    // The table can only show that a piece is present, so the missing suggestion is checked here.
    EXPECT_FALSE (contains (findPresetName (names, "Zebra").problem, "did you mean"));
}

TEST (PresetNames, OutsideNamesAreShownSafelyInOneLine)
{
    const struct
    {
        const char* text;
        const char* shown;
    } cases[] = {
        { "Tape \xe2\x80\x94 \xc3\xbcn\xc3\xaf", "Tape \xe2\x80\x94 \xc3\xbcn\xc3\xaf" },
        { "abc\xe2\x80\xae"
          "gpj.exe",
          "abc\\u202egpj.exe" },
        { "two\nlines\x1b[2J", "two\\nlines\\x1b[2J" },
        { "bad\xff\xc0\xaf", "bad\\xff\\xc0\\xaf" },
        { "a\\b", "a\\\\b" },
        { "zero\xe2\x80\x8bwidth", "zero\\u200bwidth" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (printableName (c.text), c.shown);
}
