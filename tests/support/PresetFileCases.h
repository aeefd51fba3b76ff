#pragma once

// Cases every product's tests run through their own way of reading presets and naming them
// (the state module, the application's preset manager, the renderer), so that all read one
// file alike and take or refuse one name alike. Plain C++: the framework-free suites use it.

#include <string>

namespace PresetFileCases
{
    // A "value" attribute as a preset file may hold it, and the plain value the parameter then
    // takes: numbers brought onto the parameter's steps and range, anything that is not a
    // decimal number counting as no value (the default).
    struct OddValue
    {
        const char* label;
        const char* id;
        const char* text; // the attribute's text; null for no "value" attribute at all
        float expected;
    };

    inline constexpr OddValue oddValues[] = {
        { "tape between two types", "tape", "0.6", 1.0f },
        { "tape far above the last type", "tape", "7", 2.0f },
        { "tape below the first type", "tape", "-3", 0.0f },
        { "hexadecimal", "wobble", "0x32", 25.0f },
        { "hexadecimal float", "wear", "0x1p5", 30.0f },
        { "empty", "mix", "", 100.0f },
        { "no value attribute", "drive", nullptr, 0.0f },
        { "between two steps", "wobble", "12.34", 12.3f },
        { "exponent", "wear", "2e1", 20.0f },
        { "past the maximum", "mix", "1e3", 100.0f },
        { "below the minimum", "drive", "-5", 0.0f },
        { "white space around", "wobble", " 40 ", 40.0f },
        { "leading plus", "wear", "+45", 45.0f },
        { "unit after the number", "mix", "50%", 100.0f },
        { "comma as the point", "drive", "12,5", 0.0f },
        { "not a number", "wobble", "nan", 25.0f },
        { "infinite", "wear", "inf", 30.0f },
        { "beyond a float", "mix", "1e39", 100.0f },
        { "words", "drive", "ten", 0.0f },
    };

    // A name offered for a user preset, and a piece of the reason it is refused (null when it
    // is taken). One case per kind of character the rule refuses or must let through.
    struct Name
    {
        const char* label;
        const char* name;
        const char* refusal;
    };

    // 63 characters, within the 64 allowed, but 252 bytes of UTF-8: with ".xml" past 255.
    inline const std::string sixtyThreeNotes = []
    {
        std::string notes;
        for (int i = 0; i < 63; ++i)
            notes += "\xf0\x9f\x8e\xb5"; // U+1F3B5
        return notes;
    }();

    inline const Name names[] = {
        { "empty", "", "empty" },
        { "only spaces", "   ", "empty" },
        { "leading space", " Spaced", "starts or ends" },
        { "trailing tab", "Tab\t", "starts or ends" },
        { "leading no-break space", "\xc2\xa0Name", "starts or ends" },
        { "trailing ideographic space", "Name\xe3\x80\x80", "starts or ends" },
        { "leading dot", ".hidden", "dot" },
        { "dot dot", "..", "dot" },
        { "slash", "a/b", "slash" },
        { "backslash", "a\\b", "slash" },
        { "C0 control", "tab\there", "control character" },
        { "delete", "chrome\x7f", "control character" },
        { "C1 control",
          "a\xc2\x9b"
          "b",
          "control character" },
        { "line separator",
          "a\xe2\x80\xa8"
          "b",
          "line or paragraph separator" },
        { "paragraph separator",
          "a\xe2\x80\xa9"
          "b",
          "line or paragraph separator" },
        { "right-to-left override",
          "abc\xe2\x80\xae"
          "gpj.exe",
          "text-direction" },
        { "left-to-right isolate",
          "a\xe2\x81\xa6"
          "b",
          "text-direction" },
        { "zero-width space",
          "a\xe2\x80\x8b"
          "b",
          "invisible" },
        { "zero-width joiner",
          "a\xe2\x80\x8d"
          "b",
          "invisible" },
        { "byte order mark", "\xef\xbb\xbfName", "invisible" },
        { "soft hyphen",
          "a\xc2\xad"
          "b",
          "invisible" },
        { "Hangul filler",
          "a\xe3\x85\xa4"
          "b",
          "invisible" },
        { "not UTF-8", "bad\xff", "UTF-8" },
        { "overlong UTF-8", "a\xc0\xaf", "UTF-8" },
        { "65 characters", "01234567890123456789012345678901234567890123456789012345678901234", "longer than 64" },
        { "63 four-byte characters", sixtyThreeNotes.c_str(), "too long for a file name" },
        { "a factory preset in another case", "lo-fi HAZE", "factory preset" },
        { "default", "default", "factory preset" },
        { "a tilde alone", "~", nullptr },
        { "a tilde first", "~z", nullptr },
        { "dots inside", "a..b", nullptr },
        { "a dash first", "-v", nullptr },
        { "spaces inside", "Night  Drive", nullptr },
        { "accents and a dash", "Tape \xe2\x80\x94 \xc3\xbcn\xc3\xaf 2", nullptr },
        { "a four-byte character", "\xf0\x9f\x8e\xb5 Tape", nullptr },
        { "64 characters", "0123456789012345678901234567890123456789012345678901234567890123", nullptr },
    };
}
