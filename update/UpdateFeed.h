#pragma once

#include "update/UpdateInfo.h"

namespace bwupdate
{
    /** A JSON object (JUCE also calls arrays objects, which the feed and state files must not be). */
    inline bool isJsonObject (const juce::var& value)
    {
        return value.getDynamicObject() != nullptr;
    }

    /** True for an object with "schema" 1 and an object of "products". */
    bool isValidFeed (const juce::var& feed);

    /** The offer for one product on one platform, or the empty record when the feed
        has none that can be used. Never fails on malformed input. */
    UpdateInfo parseFeed (const juce::var& feed, const juce::String& productKey, const juce::String& platform);

    /** Makes a site-relative path ("/...") absolute on the maker's site. */
    juce::String resolveSiteUrl (const juce::String& text);

    /** Any https URL, and plain http only to this machine (for local testing). */
    bool isAcceptedUrl (const juce::String& url);

    /** The URL with blanks, control characters and the characters a shell acts on inside
        double quotes percent-encoded. On Linux the system browser is started through a shell
        command line, so a download URL from the feed must not be able to run commands. */
    juce::String escapeForBrowser (const juce::String& url);
}
