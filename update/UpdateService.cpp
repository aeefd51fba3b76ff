#include "update/UpdateService.h"

#include "update/BuildSettings.h"
#include "update/HttpGet.h"
#include "update/JsonCheck.h"
#include "update/Versions.h"

#include <iostream>

namespace bwupdate
{
    namespace
    {
        constexpr juce::int64 successInterval = juce::int64 { 20 } * 60 * 60 * 1000; // one fetch a day, roughly
        constexpr juce::int64 attemptInterval = juce::int64 { 60 } * 60 * 1000;      // do not hammer a failing server
        constexpr int connectionTimeoutMs = 8000;
        constexpr int maxRedirects = 3;
        constexpr size_t maxFeedBytes = size_t { 1024 } * 1024;

        bool isRedirect (int status)
        {
            return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
        }

        // A Location header made absolute against the URL that answered with it.
        juce::String resolveRedirect (const juce::String& from, const juce::String& location)
        {
            auto target = location.trim();
            const auto schemeEnd = from.indexOf ("://");
            const auto scheme = from.substring (0, schemeEnd);
            const auto afterScheme = from.substring (schemeEnd + 3);
            auto pathStart = afterScheme.indexOfAnyOf ("/?#");

            if (pathStart < 0)
                pathStart = afterScheme.length();

            const auto origin = from.substring (0, schemeEnd + 3 + pathStart);
            const auto path = afterScheme.substring (pathStart)
                                  .upToFirstOccurrenceOf ("?", false, false)
                                  .upToFirstOccurrenceOf ("#", false, false);

            if (target.upToFirstOccurrenceOf (":", false, false)
                    .containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+.-") &&
                target.containsChar (':') && ! target.startsWithChar (':'))
                return target;

            if (target.startsWith ("//"))
                return scheme + ":" + target;

            if (target.startsWithChar ('/'))
                return origin + target;

            if (target.startsWithChar ('?') || target.isEmpty())
                return origin + path + target;

            return origin + path.upToLastOccurrenceOf ("/", true, false) + (path.isEmpty() ? "/" : "") + target;
        }
    }

    //==============================================================================
    namespace
    {
        juce::SpinLock creationLock;
        std::weak_ptr<Service> currentService;
        std::atomic<bool> userAllowsChecks { true };
    }

    std::shared_ptr<Service> Service::getShared()
    {
        const juce::SpinLock::ScopedLockType sl (creationLock);

        if (auto existing = currentService.lock())
            return existing;

        auto created = std::make_shared<Service>();
        currentService = created;
        return created;
    }

    bool Service::checksAllowed()
    {
        return checksBuiltIn && userAllowsChecks.load();
    }

    void Service::allowChecks (bool allowed)
    {
        if (userAllowsChecks.exchange (allowed) == allowed)
            return;

        std::shared_ptr<Service> live;
        {
            const juce::SpinLock::ScopedLockType sl (creationLock);
            live = currentService.lock();
        }

        if (live == nullptr)
            return;

        if (allowed)
            live->checkIfDue();

        live->listeners.call ([] (Listener& l) { l.updateStateChanged(); });
    }

    Service::Service() = default;

    Service::~Service()
    {
        // Stop the fetch first: its thread may still hand over a result.
        fetcher.reset();
        cancelPendingUpdate();

        // A skip the user asked for is written before the process goes.
        for (int waited = 0; skipWriter.getNumJobs() > 0 && waited < 10000; waited += 10)
            juce::Thread::sleep (10);
    }

    void Service::addListener (Listener* listener)
    {
        listeners.add (listener);
    }

    void Service::removeListener (Listener* listener)
    {
        listeners.remove (listener);
    }

    juce::String Service::getLastError() const
    {
        const juce::ScopedLock sl (lock);
        return lastError;
    }

    //==============================================================================
    bool Service::isDueNow()
    {
        if (! isCheckingEnabled())
            return false;

        const auto now = juce::Time::currentTimeMillis();
        return isDue (readCheckTimes (now), now);
    }

    bool Service::isDue (const CheckTimes& times, juce::int64 now)
    {
        return now - times.fetchedAt >= successInterval && now - times.attemptedAt >= attemptInterval;
    }

    void Service::sayFeedRefused()
    {
        // Someone pointed the checker elsewhere on purpose: quietly asking the real feed
        // instead would be a surprise, so ask nobody and say why.
        std::cerr << "Brimwold update check: BRIMWOLD_UPDATE_FEED is not an https URL or an http URL on 127.0.0.1 "
                     "or localhost; no update check is made."
                  << std::endl;
    }

    void Service::checkIfDue()
    {
        if (busy.load() || ! checksAllowed())
            return;

        const auto url = getFeedUrl();
        auto then = Fetcher::Then::fetchIfDue;

        {
            // Decided here only when no other process holds the state files right now.
            const StateLock sl (0);

            if (sl.isHeld())
                then = isDueNow() ? Fetcher::Then::fetch : Fetcher::Then::nothing;
        }

        if (then == Fetcher::Then::fetch && url.isEmpty())
        {
            sayFeedRefused();
            {
                const juce::ScopedLock sl (lock);
                lastError = "The update feed address is not accepted.";
            }
            then = Fetcher::Then::nothing;
        }

        // The cache is read and parsed on the check's thread in any case.
        startFetcher (url, then);
    }

    void Service::startCheck()
    {
        if (busy.load() || ! checksAllowed())
            return;

        const auto url = getFeedUrl();

        if (url.isEmpty())
        {
            sayFeedRefused();
            const juce::ScopedLock sl (lock);
            lastError = "The update feed address is not accepted.";
            return;
        }

        startFetcher (url, Fetcher::Then::fetch);
    }

    void Service::startFetcher (const juce::String& url, Fetcher::Then then)
    {
        fetcher.reset();
        busy = true;
        checking = then == Fetcher::Then::fetch;
        fetcher = std::make_unique<Fetcher> (*this, url, then);

        if (! fetcher->startThread (juce::Thread::Priority::low))
        {
            busy = false;
            checking = false;
            const juce::ScopedLock sl (lock);
            lastError = "Could not start the update check.";
        }
    }

    void Service::skip (const juce::String& productKey, const juce::String& version)
    {
        if (productKey.isEmpty())
            return;

        {
            const juce::ScopedLock sl (lock);

            if (! isJsonObject (skipped))
                skipped = new juce::DynamicObject();

            skipped.getDynamicObject()->setProperty (productKey, version);
        }

        skipWriter.addJob ([productKey, version] { skipVersion (productKey, version); });
    }

    void Service::handleAsyncUpdate()
    {
        {
            const juce::ScopedLock sl (lock);

            if (! hasPending)
                return;

            hasPending = false;

            // A run that only read the files hands over no error of its own.
            if (pendingError != "-")
                lastError = pendingError;

            if (pendingError.isEmpty() && isValidFeed (pendingFeed))
            {
                feed = pendingFeed;
                feedTime = pendingTime;
            }

            pendingFeed = juce::var();
        }

        checking = false;
        busy = false;
        listeners.call ([] (Listener& l) { l.updateStateChanged(); });
    }

    void Service::loadCachedFeed()
    {
        juce::var cachedFeed, state;
        juce::int64 fetchedAt = 0;

        {
            const StateLock sl;
            const auto cache = readJsonFile (getFeedFile());
            cachedFeed = cache["feed"];
            state = readJsonFile (getStateFile());

            // A time in the future would keep every later cache out until that date.
            fetchedAt = juce::jmin (toInt64Safely (cache["fetchedAt"]), juce::Time::currentTimeMillis());
        }

        const juce::ScopedLock sl (lock);

        // The file's skips, and this process's that may not have reached it yet.
        const auto ours = skipped;
        skipped = isJsonObject (state["skipped"]) ? state["skipped"] : juce::var (new juce::DynamicObject());

        if (auto* mine = ours.getDynamicObject())
            for (const auto& member : mine->getProperties())
                if (compareVersions (member.value.toString(), skipped[member.name].toString()) > 0)
                    skipped.getDynamicObject()->setProperty (member.name, member.value);

        if (! isValidFeed (cachedFeed))
            return;

        // Only ever move forward: an equal or older cache never replaces what we hold.
        if (feedTime < fetchedAt)
        {
            feed = cachedFeed;
            feedTime = fetchedAt;
        }
    }

    UpdateInfo Service::findUpdate (const juce::String& productKey, const juce::String& currentVersion) const
    {
        UpdateInfo info;
        juce::var skippedVersions;

        if (! checksAllowed())
            return info;

        {
            const juce::ScopedLock sl (lock);
            info = parseFeed (feed, productKey, platformKey);
            skippedVersions = skipped;
        }

        if (! info.isValid() || compareVersions (info.version, currentVersion) <= 0)
            return {};

        // A critical update is offered even when the user skipped it.
        if (! info.critical && isVersionSkipped (skippedVersions, productKey, info.version))
            return {};

        return info;
    }

    juce::String Service::getFeedUrl()
    {
        const auto overrideUrl = juce::SystemStats::getEnvironmentVariable ("BRIMWOLD_UPDATE_FEED", {}).trim();

        if (overrideUrl.isEmpty())
            return defaultFeedUrl;

        return isAcceptedUrl (overrideUrl) ? overrideUrl : juce::String();
    }

    //==============================================================================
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

    juce::String Service::Fetcher::fetchOnce (const juce::String& url, juce::String& error, juce::MemoryBlock& body,
                                              bool& bodyRead)
    {
        // Redirects are followed here rather than by the network layer, so that every hop
        // has to pass the same URL rule as the first.
        const auto response = httpGet (url, { "Accept: application/json", "Cache-Control: no-cache" },
                                       connectionTimeoutMs, maxFeedBytes, [this] { return threadShouldExit(); });

        if (threadShouldExit())
            return {};

        if (! response.reached)
        {
            error = "Could not reach " + juce::URL (siteBaseUrl).getDomain() + ". Check your internet connection.";
            return {};
        }

        if (response.status != 200)
        {
            error = "The update server answered " + juce::String (response.status) + ".";

            if (! isRedirect (response.status))
                return {};

            // A redirect to nowhere is an answer of its own, not a reason to ask again.
            if (response.location.isEmpty())
            {
                error = "The update server answered " + juce::String (response.status) + " without a Location.";
                return {};
            }

            return resolveRedirect (url, response.location);
        }

        bodyRead = true;
        body = response.body;

        if (response.tooLarge)
            error = "The update feed is unexpectedly large.";

        return {};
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

        juce::String error;
        juce::MemoryBlock body;
        bool bodyRead = false;
        auto url = feedUrl;

        for (int redirects = 0;; ++redirects)
        {
            const auto next = fetchOnce (url, error, body, bodyRead);

            if (next.isEmpty() || redirects >= maxRedirects || ! isAcceptedUrl (next) || threadShouldExit())
                break;

            error = {};
            url = next;
        }

        // Shutting down: leave the files and the service exactly as they were.
        if (threadShouldExit())
            return;

        const auto now = juce::Time::currentTimeMillis();
        juce::var parsed;

        if (error.isEmpty() && bodyRead)
        {
            parsed = parseCheckedJson (body.toString(), maxFeedDepth);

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
