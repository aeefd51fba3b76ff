#include "UpdateService.h"

#include "BuildSettings.h"
#include "Versions.h"

namespace bwupdate
{
    namespace
    {
        constexpr juce::int64 successInterval = 20 * 60 * 60 * 1000;   // one fetch a day, roughly
        constexpr juce::int64 attemptInterval = 60 * 60 * 1000;        // do not hammer a failing server
        constexpr int connectionTimeoutMs = 8000;
        constexpr int maxRedirects = 3;
        constexpr size_t maxFeedBytes = 1024 * 1024;
        constexpr int readChunkBytes = 8192;
    }

    //==============================================================================
    std::shared_ptr<Service> Service::getShared()
    {
        static juce::SpinLock creationLock;
        static std::weak_ptr<Service> current;

        const juce::SpinLock::ScopedLockType sl (creationLock);

        if (auto existing = current.lock())
            return existing;

        auto created = std::make_shared<Service>();
        current = created;
        return created;
    }

    Service::Service()
    {
        loadCachedFeed();
    }

    Service::~Service()
    {
        // Stop the fetch first: its thread may still hand over a result.
        fetcher.reset();
        cancelPendingUpdate();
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
    void Service::checkIfDue()
    {
        loadCachedFeed();

        if (checking.load() || ! isCheckingEnabled())
            return;

        juce::var cache;

        {
            const juce::InterProcessLock::ScopedLockType sl (getStateLock());
            cache = readJsonFile (getFeedFile());
        }

        // Signed differences: a time stamp in the future never counts as elapsed.
        const auto now = juce::Time::currentTimeMillis();

        if (now - (juce::int64) cache.getProperty ("fetchedAt", 0) < successInterval)
            return;

        if (now - (juce::int64) cache.getProperty ("attemptedAt", 0) < attemptInterval)
            return;

        startCheck();
    }

    void Service::startCheck()
    {
        if (fetcher != nullptr && fetcher->isThreadRunning())
            return;

        fetcher.reset();
        checking = true;
        fetcher = std::make_unique<Fetcher> (*this);

        if (! fetcher->startThread (juce::Thread::Priority::low))
        {
            checking = false;
            const juce::ScopedLock sl (lock);
            lastError = "Could not start the update check.";
        }
    }

    void Service::handleAsyncUpdate()
    {
        {
            const juce::ScopedLock sl (lock);

            if (! hasPending)
                return;

            hasPending = false;
            lastError = pendingError;

            if (pendingError.isEmpty() && isValidFeed (pendingFeed))
            {
                feed = pendingFeed;
                feedTime = pendingTime;
            }

            pendingFeed = juce::var();
        }

        checking = false;
        listeners.call ([] (Listener& l) { l.updateStateChanged(); });
    }

    void Service::loadCachedFeed()
    {
        juce::var cachedFeed;
        juce::int64 fetchedAt = 0;

        {
            const juce::InterProcessLock::ScopedLockType sl (getStateLock());
            const auto cache = readJsonFile (getFeedFile());
            cachedFeed = cache["feed"];
            fetchedAt = (juce::int64) cache.getProperty ("fetchedAt", 0);
        }

        if (! isValidFeed (cachedFeed))
            return;

        // Only ever move forward: an equal or older cache never replaces what we hold.
        const juce::ScopedLock sl (lock);

        if (feedTime < fetchedAt)
        {
            feed = cachedFeed;
            feedTime = fetchedAt;
        }
    }

    UpdateInfo Service::findUpdate (const juce::String& productKey, const juce::String& currentVersion) const
    {
        UpdateInfo info;

        {
            const juce::ScopedLock sl (lock);
            info = parseFeed (feed, productKey, platformKey);
        }

        if (! info.isValid() || compareVersions (info.version, currentVersion) <= 0)
            return {};

        // A critical update is offered even when the user skipped it.
        if (! info.critical && isVersionSkipped (productKey, info.version))
            return {};

        return info;
    }

    juce::String Service::getFeedUrl()
    {
        const auto overrideUrl = juce::SystemStats::getEnvironmentVariable ("BRIMWOLD_UPDATE_FEED", {}).trim();

        if (overrideUrl.isNotEmpty() && isAcceptedUrl (overrideUrl))
            return overrideUrl;

        return defaultFeedUrl;
    }

    //==============================================================================
    Service::Fetcher::Fetcher (Service& ownerToNotify)
        : juce::Thread ("Brimwold update check"),
          owner (ownerToNotify)
    {
    }

    Service::Fetcher::~Fetcher()
    {
        signalThreadShouldExit();

        {
            // Unblocks a connect or read that is waiting on the network.
            const juce::ScopedLock sl (streamLock);

            if (stream != nullptr)
                stream->cancel();
        }

        stopThread (10000);
    }

    void Service::Fetcher::run()
    {
        auto request = std::make_unique<juce::WebInputStream> (juce::URL (getFeedUrl()), false);
        request->withConnectionTimeout (connectionTimeoutMs)
                .withNumRedirectsToFollow (maxRedirects)
                .withExtraHeaders ("Accept: application/json\r\nCache-Control: no-cache\r\n");

        {
            const juce::ScopedLock sl (streamLock);
            stream = request.get();
        }

        juce::String error;
        juce::MemoryBlock body;
        bool bodyRead = false;

        if (! threadShouldExit())
        {
            const auto connected = request->connect (nullptr);
            const auto status = request->getStatusCode();

            // The curl backend reports an unreachable host as connected with no status.
            if (! connected || status <= 0)
            {
                if (! threadShouldExit())
                    error = "Could not reach " + juce::URL (siteBaseUrl).getDomain()
                          + ". Check your internet connection.";
            }
            else if (status != 200)
            {
                error = "The update server answered " + juce::String (status) + ".";
            }
            else
            {
                bodyRead = true;
                juce::HeapBlock<char> chunk (readChunkBytes);

                while (! threadShouldExit() && ! request->isExhausted())
                {
                    const auto numRead = request->read (chunk.get(), readChunkBytes);

                    if (numRead <= 0)
                        break;

                    body.append (chunk.get(), (size_t) numRead);

                    if (body.getSize() > maxFeedBytes)
                    {
                        error = "The update feed is unexpectedly large.";
                        break;
                    }
                }
            }
        }

        {
            const juce::ScopedLock sl (streamLock);
            stream = nullptr;
        }

        request.reset();

        // Shutting down: leave the files and the service exactly as they were.
        if (threadShouldExit())
            return;

        const auto now = juce::Time::currentTimeMillis();
        juce::var parsed;

        if (error.isEmpty() && bodyRead)
        {
            parsed = juce::JSON::parse (body.toString());

            if (! isValidFeed (parsed))
                error = "The update feed could not be read.";
        }

        {
            const juce::InterProcessLock::ScopedLockType sl (getStateLock());
            const auto file = getFeedFile();
            auto cache = readJsonFile (file);

            if (! isJsonObject (cache))
                cache = new juce::DynamicObject();

            // Failures count as attempts too, so a failing server is asked at most hourly.
            cache.getDynamicObject()->setProperty ("attemptedAt", now);

            if (error.isEmpty())
            {
                cache.getDynamicObject()->setProperty ("fetchedAt", now);
                cache.getDynamicObject()->setProperty ("feed", parsed);
            }

            writeJsonFile (file, cache);
        }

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
