#pragma once

#include <juce_core/juce_core.h>

namespace bwupdate
{
    /** The deepest nesting of arrays and objects read from a feed. A feed needs four levels;
        the framework's parser recurses once per level, so a deep document would overflow the stack. */
    constexpr int maxFeedDepth = 16;

    /** The state files hold a feed one level down. */
    constexpr int maxStateFileDepth = maxFeedDepth + 1;

    /** The most members one object or array may have, and all of them together. The framework's
        parser inserts each member of an object after a search through the ones before it, so a
        feed of many thousand keys would cost seconds. A feed needs a few dozen. */
    constexpr int maxJsonMembers = 1000;
    constexpr int maxJsonMembersInTotal = 20000;

    /** True when the text is one standard JSON array or object (RFC 8259, read by nlohmann-json
        without recursion; unescaped control characters allowed) with no array or object nested
        deeper than maxDepth and none with more members than the limits above. The framework's
        parser reads such a text to the same tree; what else it takes (single quotes, trailing
        commas, numbers beyond a double's range, text after the outermost value) is refused, so
        the check never has to follow its grammar. */
    bool passesJsonCheck (const juce::String& text, int maxDepth);

    /** The tree the framework's JSON::parse gives for the text, built in the same one reading
        as the check (the text is parsed once), or a void var when it does not pass the check. */
    juce::var parseCheckedJson (const juce::String& text, int maxDepth);

    /** A number from outside data as a 64-bit integer: non-finite or out-of-range values give 0
        (a plain cast of such a double is undefined). */
    juce::int64 toInt64Safely (const juce::var& value);
}
