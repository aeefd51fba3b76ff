/*
 * Keeps one update checker shared by the whole process, decides when it may fetch a feed, and
 * works out what to offer from the feed and the skipped versions it holds. checkIfDue and
 * startCheck both go through startFetcher, which marks the service busy and runs a Fetcher thread.
 * handleAsyncUpdate later adopts the pending result, clears the busy mark and tells the listeners,
 * which can then ask findUpdate again. The member lock guards the feed, skips, error text and
 * pending result, while the files on disk have StateLock for themselves.
 */
#include "update/UpdateService.h"

#include "update/BuildSettings.h"
#include "update/CheckPolicy.h"
#include "update/JsonCheck.h"

#include <iostream>

namespace bwupdate
{
    //==============================================================================
    namespace
    {
        juce::SpinLock creationLock;
        // Weak, so the holders alone decide how long the service lives; once the last one lets go,
        // the next getShared makes a new one.
        std::weak_ptr<Service> currentService;
        // Kept outside the service, so the user's choice outlasts any one instance.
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

        // The lock covers only the copying of the pointer: a SpinLock is not re-entrant, so a
        // listener calling getShared under it would hang. The copy also keeps the service alive
        // during the calls below.
        std::shared_ptr<Service> live;
        {
            const juce::SpinLock::ScopedLockType sl (creationLock);
            live = currentService.lock();
        }

        if (live == nullptr)
            return;

        if (allowed)
            live->checkIfDue();

        // Called when checks are turned off too: findUpdate then returns the empty record, so a
        // pill hides at once.
        live->listeners.call ([] (Listener& l) { l.updateStateChanged(); });
    }

    Service::Service() = default;

    Service::~Service()
    {
        // Stop the fetch first: its thread may still hand over a result.
        fetcher.reset();
        // Only after the thread is gone, or it could trigger another update after this cancel.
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
        // One reading of the clock serves both calls: readCheckTimes caps stored times at now, so
        // isDue never sees a time later than the now it compares with.
        return isDue (readCheckTimes (now), now);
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

            // isDueNow takes StateLock again further down; on the same thread that only raises its
            // depth, so it does not wait. If the lock is not held, fetchIfDue stands and the
            // thread decides.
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

    // Does not ask isDueNow, so the throttle does not hold it back here. With a refused address no
    // thread starts, so no listener is called either.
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
            // No thread runs, so no result will come to clear busy; left set, it would turn away
            // every later check.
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

        // The job holds copies of the strings and calls a static method, so it needs nothing from
        // this object. The pool has one thread, so skips reach the file in order: 1.2.0 and then
        // 1.3.0 leaves 1.3.0 stored.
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

            // An empty error means a successful fetch. With an error text or "-", the feed already
            // held stays.
            if (pendingError.isEmpty() && isValidFeed (pendingFeed))
            {
                feed = pendingFeed;
                feedTime = pendingTime;
            }

            pendingFeed = juce::var();
        }

        // Cleared before the listeners run, so that one of them can start a new check without
        // being turned away as busy.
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

        // Taken only after StateLock is released, so findUpdate on the message thread never waits
        // here for a file. Skips are merged before the feed is judged, so they count even when the
        // cache is unusable.
        const juce::ScopedLock sl (lock);

        // The file's skips, and this process's that may not have reached it yet.
        skipped = mergeSkips (state["skipped"], skipped);

        if (! isValidFeed (cachedFeed))
            return;

        // Only ever move forward: an equal or older cache never replaces what we hold.
        if (feedTime < fetchedAt)
        {
            // With feedTime at 2000, a cache from 1500 or 2000 is ignored and one from 2500 is
            // adopted.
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

        return shouldOffer (info, currentVersion, skippedVersions, productKey) ? info : UpdateInfo {};
    }

    juce::String Service::getFeedUrl()
    {
        const auto overrideUrl = juce::SystemStats::getEnvironmentVariable ("BRIMWOLD_UPDATE_FEED", {}).trim();

        if (overrideUrl.isEmpty())
            return defaultFeedUrl;

        // An empty result makes the callers refuse to fetch; it must not fall back to the default
        // feed.
        return isAcceptedUrl (overrideUrl) ? overrideUrl : juce::String();
    }
}
