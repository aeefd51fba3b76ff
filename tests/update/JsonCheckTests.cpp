#include <gtest/gtest.h>

#include "tests/update/UpdateTestSupport.h"
#include "tests/update/fuzz/FeedInputCheck.h"

#include "update/JsonCheck.h"

#include <limits>

namespace
{
    TEST (JsonCheck, CountsTheNestingTheParserWouldSee)
    {
        struct Case
        {
            const char* what;
            juce::String text;
            int maxDepth;
            bool accepted;
        };

        const Case cases[] = {
            { "at the limit", nestedArrays (16), 16, true },
            { "one past the limit", nestedArrays (17), 16, false },
            { "a million brackets", juce::String::repeatedString ("[", 1000000), 16, false },
            { "objects count too", R"({"a":{"b":[{}]}})", 3, false },
            { "objects within the limit", R"({"a":{"b":[{}]}})", 4, true },
            { "brackets inside a string", "[\"" + juce::String::repeatedString ("[{", 5000) + "\"]", 1, true },
            { "an escaped quote does not end a string", R"(["\"[[[[", []])", 2, true },
            { "a single-quoted string holds a double quote", R"(['"', [[[]]], '"'])", 3, false },
            { "a double-quoted string holds a single quote", R"(["'", [[]]])", 3, true },
            { "unicode escapes", R"(["\u005b\u005B", []])", 2, true },
            { "a minus before a bracket, which the parser reads as a digit",
              "[" + juce::String::repeatedString ("[-],", 2000) + "1]", 16, false },
            { "numbers, words and white space of standard JSON", "[ -1.5e+3,\t0,\r\n2E-2, true, false, null ]", 1,
              true },
            { "a character beyond the basic plane, raw and escaped",
              juce::String::fromUTF8 ("[\"\xf0\x9f\x8e\xb5\", \"\\ud83c\\udfb5\"]"), 1, true },
            { "an unterminated string", R"(["abc)", 1, false },
            { "a broken unicode escape", R"(["\u12"])", 1, false },
            { "a lone surrogate", R"(["\ud800"])", 1, false },
            { "a surrogate code point in the text",
              "[\"" + juce::String::charToString ((juce::juce_wchar) 0xd800) + "\"]", 1, false },
            { "a number without digits", "[-]", 1, false },
            { "a number too large for a double", "[1e999]", 1, false },
            { "a value that is not one", "[nul]", 1, false },
            { "a scalar at the top", "\"text\"", 1, false },
            { "control characters, as the parser takes them", "[\f\"\x01\t\"\v]", 1, true },
            { "a key without quotes", "{a: 1}", 1, false },
            // What the framework's parser takes beyond the standard.
            { "single quotes", "['a']", 1, false },
            { "trailing commas", R"([1, {"a": 2,},])", 2, false },
            { "text after the outermost value", "[]" + juce::String::repeatedString ("[", 100), 1, false },
            { "empty text", "", 1, false },
            // The framework writes U+0007 back as "\a", which is not JSON.
            { "a bell character", R"(["\u0007"])", 1, false },
            { "an unescaped bell character", "[\"\a\"]", 1, false },
            { "a bell character in a key", R"({"\u0007": 1})", 1, false },
        };

        for (auto& c : cases)
        {
            EXPECT_EQ (bwupdate::passesJsonCheck (c.text, c.maxDepth), c.accepted) << c.what;

            if (c.accepted)
            {
                // The framework reads it no deeper, and what it writes back passes again.
                const auto parsed = juce::JSON::parse (c.text);
                EXPECT_LE (jsonDepthOf (parsed), c.maxDepth) << c.what;
                EXPECT_TRUE (bwupdate::passesJsonCheck (juce::JSON::toString (parsed, true), c.maxDepth)) << c.what;
            }
            else
                EXPECT_TRUE (bwupdate::parseCheckedJson (c.text, c.maxDepth).isVoid()) << c.what;
        }
    }

    TEST (JsonCheck, ParsesWhatItAccepts)
    {
        const auto value = bwupdate::parseCheckedJson (R"({ "schema": 1, "notes": [ "a", "b" ] })", 2);
        EXPECT_EQ (value["schema"], juce::var (1));
        EXPECT_EQ (value["notes"][1], juce::var ("b"));
    }

    // The one reading builds the tree the framework's parser builds from the same text:
    // control characters inside strings kept, white space ones between tokens skipped,
    // numbers of the same kinds, a repeated member's last value in its first place.
    TEST (JsonCheck, BuildsTheTreeTheFrameworksParserWould)
    {
        const juce::String texts[] = {
            R"({ "schema": 1, "products": { "velmor": { "version": "1.2.3", "size": 5000000000 } } })",
            "{\t\"notes\":\r\n[ \"line one\nline two\", \"tab\there\" ]\f}",
            R"([ 0, -0, 2147483647, 2147483648, -2147483649, 1.5, -2.5e3, true, false, null ])",
            R"({ "a": 1, "b": 2, "a": 3, "\u00e9t\u00e9": "caf\u00e9 \"quoted\" \\ \/" })",
            R"([ [], {}, [ [ { "deep": [ 1 ] } ] ] ])",
        };

        for (const auto& text : texts)
        {
            SCOPED_TRACE (text);
            const auto ours = bwupdate::parseCheckedJson (text, 8);
            const auto theirs = juce::JSON::parse (text);
            ASSERT_FALSE (ours.isVoid());
            EXPECT_EQ (juce::JSON::toString (ours, true), juce::JSON::toString (theirs, true));
        }

        const auto numbers = bwupdate::parseCheckedJson (texts[2], 8);
        EXPECT_TRUE (numbers[2].isInt());
        EXPECT_TRUE (numbers[3].isInt64());
        EXPECT_TRUE (numbers[5].isDouble());
        EXPECT_EQ (bwupdate::parseCheckedJson (texts[1], 8)["notes"][0], juce::var ("line one\nline two"));

        // What the framework's parser refuses, the reading refuses too.
        for (const char* refused : { R"({ "": 1 })", "[ \"a\\u0000b\" ]", "[ 1,\x01 2 ]" })
            EXPECT_TRUE (bwupdate::parseCheckedJson (refused, 8).isVoid()) << refused;
    }

    TEST (ToInt64Safely, NumbersOutOfRangeGiveZero)
    {
        EXPECT_EQ (bwupdate::toInt64Safely (juce::JSON::parse ("[1e999]")[0]), 0);
        EXPECT_EQ (bwupdate::toInt64Safely (juce::JSON::parse ("[-9.3e18]")[0]), 0);
        EXPECT_EQ (bwupdate::toInt64Safely (std::numeric_limits<double>::quiet_NaN()), 0);
        EXPECT_EQ (bwupdate::toInt64Safely (1.9), 1);
        EXPECT_EQ (bwupdate::toInt64Safely ((juce::int64) 1767225600000), 1767225600000);
        EXPECT_EQ (bwupdate::toInt64Safely ("42"), 42);
    }
}

namespace bwupdate
{
    TEST (JsonCheck, MemberCountsAreCappedBeforeParsing)
    {
        auto objectOf = [] (int members)
        {
            juce::StringArray keys;
            for (int i = 0; i < members; ++i)
                keys.add ("\"k" + juce::String (i) + "\":0");
            return "{" + keys.joinIntoString (",") + "}";
        };
        auto arrayOf = [] (int elements, const juce::String& element)
        {
            juce::StringArray all;
            for (int i = 0; i < elements; ++i)
                all.add (element);
            return "[" + all.joinIntoString (",") + "]";
        };

        EXPECT_TRUE (passesJsonCheck (objectOf (maxJsonMembers), maxFeedDepth));
        EXPECT_FALSE (passesJsonCheck (objectOf (maxJsonMembers + 1), maxFeedDepth));
        EXPECT_TRUE (passesJsonCheck (arrayOf (maxJsonMembers, "1"), maxFeedDepth));
        EXPECT_FALSE (passesJsonCheck (arrayOf (maxJsonMembers + 1, "{}"), maxFeedDepth));

        // Many small objects, each under the cap, add up past the total.
        const auto many = arrayOf (maxJsonMembersInTotal / 100, objectOf (100));
        EXPECT_FALSE (passesJsonCheck (many, maxFeedDepth));

        // A feed of 124,000 products (seconds of parsing) is refused before the parser sees it.
        EXPECT_TRUE (parseCheckedJson ("{\"schema\":1,\"products\":" + objectOf (124000) + "}", maxFeedDepth).isVoid());
    }
}
