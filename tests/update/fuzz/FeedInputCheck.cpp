/*
 * Feeds one input through the update checker's JSON and feed readers and tests the results against
 * rules computed here. Each of the two passes first parses the text under its own depth limit,
 * then tries to make an offer from it. The helpers return an empty string for "no fault", and run
 * stops at the first fault, putting the name of the pass in front. Input that is refused is a
 * normal outcome: it parses to a void value, which passes the remaining checks as an empty
 * document.
 */
#include "tests/update/fuzz/FeedInputCheck.h"

#include <algorithm>

#include "update/BuildSettings.h"
#include "update/JsonCheck.h"
#include "update/UpdateFeed.h"
#include "update/Versions.h"

namespace
{
    // The most members of one object or array, and (in total) all of them.
    int largestMemberCount (const juce::var& value, int& total)
    {
        int largest = 0;

        if (auto* object = value.getDynamicObject())
        {
            largest = object->getProperties().size();
            // total is shared by the whole recursion while largest belongs to one subtree:
            // {"a":[1,2]} adds 1 and then 2, giving a total of 3 and a largest count of 2.
            total += largest;
            for (const auto& member : object->getProperties())
                largest = std::max (largest, largestMemberCount (member.value, total));
        }
        else if (auto* array = value.getArray())
        {
            largest = array->size();
            total += largest;
            for (const auto& element : *array)
                largest = std::max (largest, largestMemberCount (element, total));
        }

        return largest;
    }

    juce::String checkParse (const juce::String& text, int maxDepth, juce::var& parsed)
    {
        // Handed back through the reference even when a fault is returned, but run uses it only
        // after an empty result.
        parsed = bwupdate::parseCheckedJson (text, maxDepth);

        // Measured on the parsed value, so it does not rely on the scan that it tests.
        if (jsonDepthOf (parsed) > maxDepth)
            return "the depth scan let a deeper document through";

        int total = 0;
        if (largestMemberCount (parsed, total) > bwupdate::maxJsonMembers || total > bwupdate::maxJsonMembersInTotal)
            return "the member scan let a larger document through";

        // The checker stores what it parsed; its own reader must take that back.
        if (! parsed.isVoid() && ! bwupdate::passesJsonCheck (juce::JSON::toString (parsed, true), maxDepth))
            return "the stored form of a parsed document is refused";

        return {};
    }

    juce::String checkOffer (const juce::var& feed)
    {
        const auto info = bwupdate::parseFeed (feed, "velmor", bwupdate::platformKey);

        if (! info.isValid())
        {
            // Callers may look at single fields, so an invalid result must not keep a key,
            // version, URL or notes from a half-read entry.
            if (info.key.isNotEmpty() || info.version.isNotEmpty() || info.url.isNotEmpty() || ! info.notes.isEmpty())
                return "an unusable entry was not the empty record";

            return {};
        }

        // A version that compares equal to "0", such as one with no digits, could never be newer
        // than an installed one and must not be offered.
        if (! bwupdate::isAcceptedUrl (info.url) || bwupdate::compareVersions (info.version, "0") <= 0)
            return "an offer with a refused URL or no version";

        if (info.page.isNotEmpty() && ! bwupdate::isAcceptedUrl (info.page))
            return "an offer with a refused product page";

        for (auto& note : info.notes)
            if (note.isEmpty() || note != note.trim())
                return "an offer with an untrimmed or empty note";

        return {};
    }
}

juce::String FeedInputCheck::run (const std::uint8_t* data, std::size_t size)
{
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);

    // As a fetched body.
    juce::var feed;

    if (auto fault = checkParse (text, bwupdate::maxFeedDepth, feed); fault.isNotEmpty())
        return "feed: " + fault;

    if (auto fault = checkOffer (feed); fault.isNotEmpty())
        return "feed: " + fault;

    // As a cached "feed.json".
    juce::var cache;

    // The cache file wraps the feed in an outer object beside its time stamps, so it has a depth
    // limit of its own.
    if (auto fault = checkParse (text, bwupdate::maxStateFileDepth, cache); fault.isNotEmpty())
        return "cache: " + fault;

    // If the document is not an object or has no such member, this is a void value, and checkOffer
    // must then get the empty record.
    if (auto fault = checkOffer (cache["feed"]); fault.isNotEmpty())
        return "cache: " + fault;

    // The results are dropped: the calls only put members of whatever type through the conversion,
    // for the sanitizers to watch.
    bwupdate::toInt64Safely (cache["fetchedAt"]);
    bwupdate::toInt64Safely (cache["attemptedAt"]);
    return {};
}

int jsonDepthOf (const juce::var& value)
{
    // An empty array or object still counts as a level: "[]" gives 1, and {"a":[5]} gives 2.
    int deepest = 0;

    if (auto* items = value.getArray())
        for (auto& item : *items)
            deepest = juce::jmax (deepest, jsonDepthOf (item));
    else if (auto* object = value.getDynamicObject())
        for (auto& member : object->getProperties())
            deepest = juce::jmax (deepest, jsonDepthOf (member.value));
    else
        return 0;

    return deepest + 1;
}
