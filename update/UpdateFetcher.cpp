// The update check's thread: the cached feed and the skips read first, then, when asked or
// due, one fetch of the feed (fetchFeed), which is cached for every running copy and handed
// to the service on the message thread.

#include "update/UpdateService.h"

#include "update/CheckPolicy.h"
#include "update/FeedFetch.h"
#include "update/JsonCheck.h"

namespace bwupdate
{
    Service::Fetcher::Fetcher (Service& ownerToNotify, juce::String urlToFetch, Then thenWhat)
        : juce::Thread ("Brimwold update check"),
          owner (ownerToNotify),
          feedUrl (std::move (urlToFetch)),
          then (thenWhat)
    {
    }

    Service::Fetcher::~Fetcher()
    {
        // The request asks threadShouldExit() while it connects and reads, so it ends soon.
        signalThreadShouldExit();
        stopThread (10000);
    }

    void Service::Fetcher::run()
    {
        owner.loadCachedFeed();

        if (threadShouldExit())
            return;

        const bool fetching = then == Then::fetch || (then == Then::fetchIfDue && isDueNow());
        const bool refused = fetching && feedUrl.isEmpty();

        if (refused)
            sayFeedRefused();

        if (! fetching || refused)
        {
            const juce::ScopedLock sl (owner.lock);
            owner.pendingFeed = juce::var();
            owner.pendingError = refused ? "The update feed address is not accepted." : "-";
            owner.hasPending = true;
            owner.triggerAsyncUpdate();
            return;
        }

        owner.checking = true;

        // Recorded before anything can go wrong, so that whatever happens to this fetch, the
        // next start does not simply try again.
        recordCheck (juce::Time::currentTimeMillis(), false);

        auto fetched = fetchFeed (feedUrl, [this] { return threadShouldExit(); });
        auto& error = fetched.error;

        // Shutting down: leave the files and the service exactly as they were.
        if (threadShouldExit())
            return;

        const auto now = juce::Time::currentTimeMillis();
        juce::var parsed;

        if (error.isEmpty() && fetched.bodyRead)
        {
            parsed = parseCheckedJson (fetched.body.toString(), maxFeedDepth);

            if (! isValidFeed (parsed))
                error = "The update feed could not be read.";
        }

        {
            const StateLock sl;
            const auto file = getFeedFile();
            auto cache = readJsonFile (file);

            if (! isJsonObject (cache))
                cache = new juce::DynamicObject();

            auto* members = cache.getDynamicObject();

            // Failures count as attempts too, so a failing server is asked at most hourly.
            members->setProperty ("attemptedAt", now);

            if (error.isEmpty())
            {
                // Copies: the members change below.
                const auto previousFeed = cache["feed"];      // NOLINT(performance-unnecessary-copy-initialization)
                const auto previousTime = cache["fetchedAt"]; // NOLINT(performance-unnecessary-copy-initialization)
                const auto hadFeed = cache.hasProperty ("feed");
                const auto hadTime = cache.hasProperty ("fetchedAt");

                members->setProperty ("fetchedAt", now);
                members->setProperty ("feed", parsed);

                // Escaping can make the stored text larger than the body; a feed that cannot
                // be cached in a file the next start can read is not used at all.
                const auto stored = juce::JSON::toString (cache, true);

                if ((juce::int64) stored.getNumBytesAsUTF8() > maxStateFileBytes ||
                    ! passesJsonCheck (stored, maxStateFileDepth))
                {
                    error = "The update feed is unexpectedly large.";
                    parsed = juce::var();

                    if (hadFeed)
                        members->setProperty ("feed", previousFeed);
                    else
                        members->removeProperty ("feed");
                    if (hadTime)
                        members->setProperty ("fetchedAt", previousTime);
                    else
                        members->removeProperty ("fetchedAt");
                }
            }

            writeJsonFile (file, cache);
        }

        recordCheck (now, error.isEmpty());

        {
            const juce::ScopedLock sl (owner.lock);
            owner.pendingFeed = parsed;
            owner.pendingError = error;
            owner.pendingTime = now;
            owner.hasPending = true;
        }

        owner.triggerAsyncUpdate();
    }
}
