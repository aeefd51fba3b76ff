#pragma once

#include "UpdateFeed.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace bwupdate
{
    /** The process-wide update checker: fetches the maker's feed on a background thread
        when a check is due, caches it in "feed.json" so that other running copies and later
        runs can use it, remembers skipped versions in "state.json", and tells its listeners
        on the message thread when a check has finished. Failures are kept in the last
        error text and never shown. */
    class Service : public juce::AsyncUpdater
    {
    public:
        struct Listener
        {
            virtual ~Listener() = default;

            /** Called on the message thread after every completed fetch, good or bad. */
            virtual void updateStateChanged() = 0;
        };

        /** The thread that downloads and parses one feed. */
        class Fetcher : public juce::Thread
        {
        public:
            Fetcher (Service& ownerToNotify, juce::String urlToFetch);
            ~Fetcher() override;

            void run() override;

        private:
            /** One request without following redirects. On a redirect the URL may go on to
                is returned, and the error holds what to report if it may not. */
            juce::String fetchOnce (const juce::String& url, juce::String& error, juce::MemoryBlock& body,
                                    bool& bodyRead);

            Service& owner;
            const juce::String feedUrl;
            juce::CriticalSection streamLock;
            juce::WebInputStream* stream = nullptr;

            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Fetcher)
        };

        /** The one Service of this process, made when none is alive. Every holder keeps it alive. */
        static std::shared_ptr<Service> getShared();

        Service();
        ~Service() override;

        void addListener (Listener* listener);
        void removeListener (Listener* listener);

        /** Picks up a feed another copy fetched, then fetches if the throttle allows. */
        void checkIfDue();

        /** Starts a fetch now unless one is already running. */
        void startCheck();

        /** The update to offer for this product, or the empty record. */
        UpdateInfo findUpdate (const juce::String& productKey, const juce::String& currentVersion) const;

        /** Adopts the cached feed when it is newer than the one in memory. */
        void loadCachedFeed();

        void handleAsyncUpdate() override;

        /** Text of the last failed check; empty after a successful one. */
        juce::String getLastError() const;
        bool isChecking() const noexcept { return checking.load(); }

        //==============================================================================
        // The state files, shared by every running copy.
        static juce::var readState();
        static bool isCheckingEnabled();
        static bool isVersionSkipped (const juce::String& productKey, const juce::String& version);
        static void skipVersion (const juce::String& productKey, const juce::String& version);

        /** When the feed was last fetched and last tried, kept in "state.json" (read from
            "feed.json" when the state file has none), so that a cache that cannot be read does
            not bring a fetch at every start. A time in the future counts as now, and is stored
            as now: a clock that was set back must not stop checks until that date. */
        struct CheckTimes
        {
            juce::int64 fetchedAt = 0, attemptedAt = 0;
        };

        static CheckTimes readCheckTimes (juce::int64 now);

        /** Stores an attempt at this time, and a success too when it succeeded. */
        static void recordCheck (juce::int64 now, bool succeeded);

        /** Larger state files are not read, and are never written. */
        static constexpr juce::int64 maxStateFileBytes = 2 * 1024 * 1024;

        static juce::var readJsonFile (const juce::File& file);

        /** Writes the value compactly; false when it is too large to be read back (nothing is
            written then) or the write failed. */
        static bool writeJsonFile (const juce::File& file, const juce::var& value);
        static juce::var getOrCreateObject (juce::var& object, const juce::Identifier& name);

        static juce::File getStateDirectory();
        static juce::File getFeedFile();
        static juce::File getStateFile();

        /** The feed to fetch: BRIMWOLD_UPDATE_FEED when set, else the maker's. Empty when the
            override is set but refused, which means no check at all. */
        static juce::String getFeedUrl();

        /** Serialises access to the state files across processes. */
        static juce::InterProcessLock& getStateLock();

    private:
        mutable juce::CriticalSection lock;
        juce::var feed;
        juce::int64 feedTime = 0;
        juce::String lastError;
        juce::var pendingFeed;
        juce::String pendingError;
        juce::int64 pendingTime = 0;
        bool hasPending = false;

        std::atomic<bool> checking { false };
        std::unique_ptr<Fetcher> fetcher;
        juce::ListenerList<Listener> listeners;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Service)
    };
}
