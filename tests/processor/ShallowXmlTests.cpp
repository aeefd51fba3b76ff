/*
 * Tests isShallowXml, which tells whether a text can be handed to the framework's XML parser
 * without nesting deeper than a limit. shallow() passes a string to it and nested() builds texts
 * of a chosen depth. The tests cover text that must pass, the exact depth limit and input that
 * must be refused.
 */
#include "processor/ShallowXml.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace
{
    bool shallow (const juce::String& text, int maximumDepth = maximumXmlDepth)
    {
        // The length is in bytes, which exceeds the character count as soon as the text holds
        // non-ASCII characters.
        return isShallowXml (text.toRawUTF8(), text.getNumBytesAsUTF8(), maximumDepth);
    }

    juce::String nested (int depth, const juce::String& inner = {})
    {
        return juce::String::repeatedString ("<a>", depth) + inner + juce::String::repeatedString ("</a>", depth);
    }
}

TEST (ShallowXml, AcceptsWhatTheFrameworkWrites)
{
    juce::XmlElement settings ("PROPERTIES");
    auto* value = settings.createNewChildElement ("VALUE");
    value->setAttribute ("name", "audioSetup");
    auto* setup = value->createNewChildElement ("DEVICESETUP");
    // Quotes, brackets, an ampersand, a tab and a newline make the framework write escapes, which
    // the scan must then accept.
    setup->setAttribute ("deviceType", "JACK & \"friends\" <1> 'x'\ttab\nline");
    setup->createNewChildElement ("MIDIINPUT")
        ->setAttribute ("name", juce::CharPointer_UTF8 ("Ger\xc3\xa4t \xe2\x99\xab"));
    value->addTextElement ("text & <more>");

    for (const auto& text : { settings.toString(), settings.toString (juce::XmlElement::TextFormat().singleLine()) })
        EXPECT_TRUE (shallow (text)) << text;

    // The tags inside the comment, the processing instruction and the CDATA section are never
    // closed, so a scan that counted them would find the document unfinished.
    EXPECT_TRUE (shallow (
        R"(<?xml version="1.0"?><!-- c <a><a> --><r x='1'><?pi <b>?><![CDATA[<a><a>]]>&#10;&#x1F3B5;&AMP;</r>)"));
    const char withByteOrderMark[] = "\xef\xbb\xbf<r/>";
    EXPECT_TRUE (isShallowXml (withByteOrderMark, sizeof (withByteOrderMark) - 1));
}

TEST (ShallowXml, CountsDepthTheWayTheParserRecurses)
{
    EXPECT_TRUE (shallow (nested (maximumXmlDepth)));
    EXPECT_FALSE (shallow (nested (maximumXmlDepth + 1)));
    // 10000 siblings at depth 2 pass a limit of 2 only if both closing forms give their level
    // back. The "/>" inside the quoted value must not end the tag.
    EXPECT_TRUE (shallow ("<r>" + juce::String::repeatedString ("<a x=\"/>\"/><b></b>", 5000) + "</r>", 2));
    EXPECT_FALSE (shallow (nested (50000)));

    // The parser reads no further than the root element, nor past a zero byte.
    EXPECT_TRUE (shallow ("<r/>" + nested (100)));
    // sizeof counts the inner zero and the terminator, so the open tags behind the zero lie within
    // the given length and would break the limit of 1 if they were read.
    const char withZero[] = "<r></r>\0<a><a><a>";
    EXPECT_TRUE (isShallowXml (withZero, sizeof (withZero), 1));
}

TEST (ShallowXml, RefusesWhatItCannotReadForSure)
{
    // Each would let the parser open elements this scan does not see, or is no document.
    const std::pair<const char*, juce::String> cases[] = {
        { "empty", "" },
        { "text before the root", "x<r/>" },
        { "unclosed", "<r><a>" },
        { "close tag first", "</r>" },
        { "document type", "<!DOCTYPE r><r/>" },
        { "unknown entity", "<r>&e;</r>" },
        { "unknown entity in a value", "<r><a x=\"&z\"/>;\"></r>" },
        { "character reference too long", "<r>&#1234567890123;</r>" },
        { "character reference without digits", "<r>&#x;</r>" },
        { "unterminated comment", "<r><!-- </r>" },
        { "unterminated CDATA", "<r><![CDATA[ </r>" },
        { "unterminated processing instruction", "<r><? </r>" },
        { "unquoted attribute", "<r x=1/>" },
        { "unclosed quote", "<r x=\"1/>" },
        { "wide space before a value", juce::String::fromUTF8 ("<r><a x=\xe2\x80\x83\"</a>\">") + "</r>" },
        { "space after the opening bracket", "< r/>" },
        { "attribute without value", "<r x/>" },
    };

    for (const auto& [name, text] : cases)
        EXPECT_FALSE (shallow (text)) << name;
}
