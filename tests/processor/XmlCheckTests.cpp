/*
 * Feeds texts to findXmlProblem, which returns an empty string for an acceptable text and
 * otherwise the reason for refusing it. The accepted texts include what the framework itself
 * writes, so the check must not turn away its own settings. The refused ones cover nesting, broken
 * syntax, constructs that are not allowed and malformed UTF-8. Texts go in as a pointer and a byte
 * count, through xmlProblem when they start as a juce::String and directly when the exact bytes
 * matter.
 */
#include "model/XmlCheck.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace
{
    std::string xmlProblem (const juce::String& text, int maximumDepth = maximumXmlDepth)
    {
        return findXmlProblem (text.toRawUTF8(), text.getNumBytesAsUTF8(), nullptr, maximumDepth);
    }

    juce::String nested (int depth, const juce::String& inner = {})
    {
        // The result is exactly as many levels deep as the number given, and inner sits inside the
        // deepest element.
        return juce::String::repeatedString ("<a>", depth) + inner + juce::String::repeatedString ("</a>", depth);
    }
}

TEST (XmlCheck, AcceptsWhatTheFrameworkWrites)
{
    juce::XmlElement settings ("PROPERTIES");
    auto* value = settings.createNewChildElement ("VALUE");
    value->setAttribute ("name", "audioSetup");
    auto* setup = value->createNewChildElement ("DEVICESETUP");
    setup->setAttribute ("deviceType", "JACK & \"friends\" <1> 'x'\ttab\nline");
    setup->createNewChildElement ("MIDIINPUT")
        ->setAttribute ("name", juce::CharPointer_UTF8 ("Ger\xc3\xa4t \xe2\x99\xab"));
    value->addTextElement ("text & <more>");

    // Both layouts are tried because toString breaks lines and indents by default, while
    // singleLine does not.
    for (const auto& text : { settings.toString(), settings.toString (juce::XmlElement::TextFormat().singleLine()) })
        EXPECT_EQ (xmlProblem (text), "") << text;

    EXPECT_EQ (xmlProblem (R"(<?xml version="1.0" encoding="UTF-8"?><!-- c <a><a> --><r x='1'><![CDATA[<a><a>]]>)"
                           R"(&#10;&#x1F3B5;&amp;</r><!-- after -->)"),
               "");
    // sizeof counts the literal's closing zero, so one is taken off to pass the text alone.
    const char withByteOrderMark[] = "\xef\xbb\xbf<r/>";
    EXPECT_EQ (findXmlProblem (withByteOrderMark, sizeof (withByteOrderMark) - 1), "");

    // The framework's parser reads no further than a zero byte.
    const char withZero[] = "<r></r>\0<a><a><a>";
    EXPECT_EQ (findXmlProblem (withZero, sizeof (withZero), nullptr, 1), "");
}

TEST (XmlCheck, RefusesNestingDeeperThan32Levels)
{
    EXPECT_EQ (xmlProblem (nested (32)), "");
    EXPECT_EQ (xmlProblem (nested (33)), "nested too deep");
    EXPECT_EQ (xmlProblem (nested (50000)), "nested too deep");
    // The 10000 children sit side by side at level 2, so a limit of 2 must let them pass: depth
    // counts, not the number of elements. The "/>" inside the attribute value must not be taken
    // for the end of a tag.
    EXPECT_EQ (xmlProblem ("<r>" + juce::String::repeatedString ("<a x=\"/>\"/><b></b>", 5000) + "</r>", 2), "");
    // An empty element counts as a level too: the root is level 1 and its child is level 2, one
    // more than allowed.
    EXPECT_EQ (xmlProblem ("<r><a/></r>", 1), "nested too deep");
}

TEST (XmlCheck, RefusesWhatTheFrameworkWouldReadItsOwnWay)
{
    // The full message is compared, so a change of wording fails the row. Document types and
    // processing instructions have messages of their own, without the "not well-formed XML"
    // prefix. In the row with 100 nested elements after the root, the junk is reported and not the
    // depth.
    const std::tuple<const char*, juce::String, std::string> cases[] = {
        { "empty", "", "not well-formed XML (no element found)" },
        { "text before the root", "x<r/>", "not well-formed XML (not well-formed (invalid token))" },
        { "unclosed", "<r><a>", "not well-formed XML (no element found)" },
        { "close tag first", "</r>", "not well-formed XML (not well-formed (invalid token))" },
        { "close tag of another element", "<r><a></b></r>", "not well-formed XML (mismatched tag)" },
        { "anything after the root", "<r/>" + nested (100), "not well-formed XML (junk after document element)" },
        { "document type", "<!DOCTYPE r [<!ENTITY e \"<a><a>\">]><r>&e;</r>", "declares a document type" },
        { "processing instruction before text", "<r><?pi x?>text</r>", "holds a processing instruction" },
        { "unknown entity", "<r>&e;</r>", "not well-formed XML (undefined entity)" },
        { "predefined entity in capitals", "<r>&AMP;</r>", "not well-formed XML (undefined entity)" },
        { "unknown entity in a value", "<r><a x=\"&z\"/>;\"></r>",
          "not well-formed XML (not well-formed (invalid token))" },
        { "character reference too large", "<r>&#1234567890123;</r>",
          "not well-formed XML (reference to invalid character number)" },
        { "character reference without digits", "<r>&#x;</r>",
          "not well-formed XML (not well-formed (invalid token))" },
        { "unterminated comment", "<r><!-- </r>", "not well-formed XML (unclosed token)" },
        { "unterminated CDATA", "<r><![CDATA[ </r>", "not well-formed XML (unclosed CDATA section)" },
        { "unquoted attribute", "<r x=1/>", "not well-formed XML (not well-formed (invalid token))" },
        { "unclosed quote", "<r x=\"1/>", "not well-formed XML (unclosed token)" },
        { "attribute named twice", "<r x=\"1\" x=\"2\"/>", "not well-formed XML (duplicate attribute)" },
        { "wide space before a value", juce::String::fromUTF8 ("<r><a x=\xe2\x80\x83\"</a>\">") + "</r>",
          "not well-formed XML (not well-formed (invalid token))" },
        { "space after the opening bracket", "< r/>", "not well-formed XML (not well-formed (invalid token))" },
        { "attribute without value", "<r x/>", "not well-formed XML (not well-formed (invalid token))" },
    };

    for (const auto& [name, text, problem] : cases)
        EXPECT_EQ (xmlProblem (text), problem) << name;
}

TEST (XmlCheck, RefusesMalformedUtf8)
{
    // Bytes the framework's decoder would read past or decode to a different text.
    const std::pair<const char*, std::string> cases[] = {
        { "overlong", "<r>\xc0\xaf</r>" },
        { "surrogate", "<r a=\"\xed\xa0\x80\"/>" },
        { "beyond U+10FFFF", "<r>\xf4\x90\x80\x80</r>" },
        { "stray continuation byte", "<r>\x80</r>" },
        { "cut short inside an element", "<r>\xe2\x99</r>" },
        { "cut short at the end", "<r/>\xe2\x99" },
        { "in a comment after the root", "<r/><!-- \xff -->" },
    };

    // The bytes go in directly, without passing through a juce::String. Searching backwards from
    // position 0 can match only at the start, so a result of 0 means the message begins with this
    // prefix; the reason after it is left open.
    for (const auto& [name, text] : cases)
        EXPECT_EQ (findXmlProblem (text.data(), text.size()).rfind ("not well-formed XML (", 0), 0u) << name;
}
