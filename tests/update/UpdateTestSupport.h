#pragma once

#include "update/UpdateService.h"

#include <functional>

/** Gives each test its own state directory and a feed URL on this machine, through the
    same environment variables the program reads, and removes both afterwards. */
struct ScopedUpdateEnvironment
{
    explicit ScopedUpdateEnvironment (const juce::String& feedUrl = "http://127.0.0.1:1/updates.json");
    ~ScopedUpdateEnvironment();

    void setFeedUrl (const juce::String& feedUrl);

    juce::File feedFile() const { return dir.getChildFile ("feed.json"); }
    juce::File stateFile() const { return dir.getChildFile ("state.json"); }
    juce::var readFeedFile() const { return juce::JSON::parse (feedFile()); }

    /** Writes "feed.json" as if a fetch had succeeded at fetchedAt. */
    void writeCachedFeed (const juce::String& feedJson, juce::int64 fetchedAt, juce::int64 attemptedAt) const;

    juce::File dir;

private:
    juce::String previousDir, previousFeed;
};

/** A feed offering one version of "velmor" for this platform. */
juce::String makeFeedJson (const juce::String& version, bool critical = false, const juce::StringArray& notes = {},
                           const juce::String& date = {});

/** JSON arrays nested depth deep around inside: "[[[inside]]]". */
juce::String nestedArrays (int depth, const juce::String& inside = {});

/** A feed already cached and fresh, so a service or pill created meanwhile starts no fetch. */
struct CachedOffer
{
    explicit CachedOffer (const juce::String& feedJson);

    ScopedUpdateEnvironment env;
};

/** Runs the message loop until the condition holds or the time is up. */
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs);

/** Runs the message loop until the shared update service has read its files (on its own
    thread) and told its pills. */
bool waitForUpdateCheck();

struct CountingListener : bwupdate::Service::Listener
{
    void updateStateChanged() override { ++calls; }
    int calls = 0;
};
