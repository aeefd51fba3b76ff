#pragma once

#include "update/CheckPolicy.h"
#include "update/UpdateFeed.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace bwupdate
{
    /** The process-wide update checker: fetches the maker's feed on a background thread
        when a check is due, caches it in "feed.json" so that other running copies and later
        runs can use it, remembers skipped versions in "state.json", and tells its listeners
        on the message thread when a check has finished. Failures are kept in the last
        error text and never shown.

        The message thread never touches the state files: the cache and the skipped versions
        are read and parsed on the check's thread, and a skip is written on a thread of its
        own, so that a slow disk or another process holding the state lock cannot stall a
        window. */
    class Service : public juce::AsyncUpdater
    {
    public:
        struct Listener
        {
            virtual ~Listener() = default;

            /** Called on the message thread after every completed fetch, good or bad. */
            virtual void updateStateChanged() = 0;
        };

        /** The thread that reads the state files and, when asked or due, downloads and parses
            one feed. */
        class Fetcher : public juce::Thread
        {
        public:
            /** What the thread does after reading the state files. */
            enum class Then
            {
                nothing,
                fetchIfDue,
                fetch
            };

            Fetcher (Service& ownerToNotify, juce::String urlToFetch, Then thenWhat);
            ~Fetcher() override;

            void run() override;

        private:
            Service& owner;
            const juce::String feedUrl;
            const Then then;

            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Fetcher)
        };

        /** The one Service of this process, made when none is alive. Every holder keeps it alive. */
        static std::shared_ptr<Service> getShared();

        Service();
        ~Service() override;

        /** Whether this program checks at all: not in a build without the checker, nor while
            the user has turned checks off (the program's own setting, handed over with
            allowChecks). While off, no check starts and no update is offered. */
        static bool checksAllowed();

        /** The user's choice, for this process. The live service, if any, acts on a change at
            once: its listeners hear of it, and turning checks on checks if one is due. */
        static void allowChecks (bool allowed);

        void addListener (Listener* listener);
        void removeListener (Listener* listener);

        /** Picks up a feed another copy fetched (on the check's thread), then fetches if the
            throttle allows. Whether a fetch is due is decided here when the state lock is free
            at this moment, else on the check's thread: this never waits for another process.
            Listeners hear when it has finished. */
        void checkIfDue();

        /** Starts a fetch now unless a check is already running. */
        void startCheck();

        /** True while a check runs or its result waits for the message thread. */
        bool isBusy() const noexcept { return busy.load(); }

        /** The update to offer for this product, or the empty record. */
        UpdateInfo findUpdate (const juce::String& productKey, const juce::String& currentVersion) const;

        /** Adopts the cached feed when it is newer than the one in memory, and the skipped
            versions of the state file. Reads files: not for the message thread. */
        void loadCachedFeed();

        /** Hides this version and older ones from now on: at once in this process, in the
            state file shortly after, on a thread of its own. */
        void skip (const juce::String& productKey, const juce::String& version);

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
            as now: a clock that was set back must not stop checks until that date. Whether a
            fetch is then due is isDue's to say (update/CheckPolicy.h). */
        static CheckTimes readCheckTimes (juce::int64 now);

        /** Stores an attempt at this time, and a success too when it succeeded. */
        static void recordCheck (juce::int64 now, bool succeeded);

        /** Larger state files are not read, and are never written. */
        static constexpr juce::int64 maxStateFileBytes = juce::int64 { 2 } * 1024 * 1024;

        static juce::var readJsonFile (const juce::File& file);

        /** Writes the value compactly into a temporary file beside the target, checks every
            write, then renames it into place; false when it is too large to be read back or a
            write failed, and the old file then stays as it was. */
        static bool writeJsonFile (const juce::File& file, const juce::var& value);
        static juce::var getOrCreateObject (juce::var& object, const juce::Identifier& name);

        static juce::File getStateDirectory();
        static juce::File getFeedFile();
        static juce::File getStateFile();

        /** The feed to fetch: BRIMWOLD_UPDATE_FEED when set, else the maker's. Empty when the
            override is set but refused, which means no check at all. */
        static juce::String getFeedUrl();

        /** Serialises access to the state files among this user's processes and this process's
            threads, through a lock on a file in the state folder (so another user cannot hold
            it). Waits at most timeoutMs; the work goes on either way. */
        class StateLock
        {
        public:
            explicit StateLock (int timeoutMs = 10000);
            ~StateLock();

            StateLock (const StateLock&) = delete;
            StateLock& operator= (const StateLock&) = delete;

            bool isHeld() const noexcept { return held; }

        private:
            bool entered = false, held = false;
            int fd = -1;
        };

    private:
        mutable juce::CriticalSection lock;
        juce::var feed;
        juce::int64 feedTime = 0;
        juce::String lastError;
        juce::var pendingFeed;
        juce::String pendingError;
        juce::int64 pendingTime = 0;
        bool hasPending = false;

        juce::var skipped; // productKey -> version, as the state file had it plus this process's skips

        std::atomic<bool> checking { false }, busy { false };
        std::unique_ptr<Fetcher> fetcher;
        juce::ThreadPool skipWriter { 1 };
        juce::ListenerList<Listener> listeners;

        void startFetcher (const juce::String& url, Fetcher::Then then);
        static bool isDueNow();
        static void sayFeedRefused();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Service)
    };
}
