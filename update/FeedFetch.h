#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace bwupdate
{
    /** What fetching the feed brought back. */
    struct FeedFetch
    {
        juce::String error;     // empty when the body is the feed's
        juce::MemoryBlock body; // the last answer's body, when one came with status 200
        bool bodyRead = false;
    };

    /** The feed at this URL through httpGet, following up to three redirects here rather than
        in the network layer, so that every hop has to pass the same URL rule as the first
        (isAcceptedUrl). shouldStop is asked while connecting and reading. */
    FeedFetch fetchFeed (const juce::String& url, const std::function<bool()>& shouldStop);

    /** A Location header made absolute against the URL that answered with it. */
    juce::String resolveRedirect (const juce::String& from, const juce::String& location);
}
