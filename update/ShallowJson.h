#pragma once

#include <juce_core/juce_core.h>

namespace bwupdate
{
    /** The deepest nesting of arrays and objects read from a feed. A feed needs four levels;
        the parser recurses once per level, so a deep document would overflow the stack. */
    constexpr int maxFeedDepth = 16;

    /** The state files hold a feed one level down. */
    constexpr int maxStateFileDepth = maxFeedDepth + 1;

    /** The most members one object or array may have, and all of them together. The parser
        inserts each member of an object after a search through the ones before it, so a
        feed of many thousand keys would cost seconds. A feed needs a few dozen. */
    constexpr int maxJsonMembers = 1000;
    constexpr int maxJsonMembersInTotal = 20000;

    /** True when JUCE's JSON parser would read the text with no array or object nested deeper
        than maxDepth, and none with more members than the limits above. A linear scan without recursion that follows the parser's own grammar;
        whatever it does not recognise (non-standard numbers, unusual white space) is refused,
        so its depth count can never fall behind the parser's. */
    bool isShallowJson (const juce::String& text, int maxDepth);

    /** JSON::parse of the text, or a void var when it is nested too deeply or cannot be read. */
    juce::var parseShallowJson (const juce::String& text, int maxDepth);

    /** A number from outside data as a 64-bit integer: non-finite or out-of-range values give 0
        (a plain cast of such a double is undefined). */
    juce::int64 toInt64Safely (const juce::var& value);
}
