#pragma once

#include "update/UpdateInfo.h"

#include <juce_core/juce_core.h>

// When the checker asks the server and what it offers: pure functions of their inputs, with no
// files, threads or clock of their own.
namespace bwupdate
{
    /** When the feed was last fetched and last tried, in milliseconds since 1970. */
    struct CheckTimes
    {
        juce::int64 fetchedAt = 0, attemptedAt = 0;
    };

    /** True when a fetch is due at this time: 20 hours after the last success, and an hour
        after the last attempt, so a failing server is asked at most hourly. */
    bool isDue (const CheckTimes& times, juce::int64 now);

    /** Whether a skip of this product's version (skippedVersions maps product keys to the
        version skipped) hides this version: skipping one hides it and every older one, a
        newer one comes back. */
    bool isVersionSkipped (const juce::var& skippedVersions, const juce::String& productKey,
                           const juce::String& version);

    /** The skips of a state file with this process's own, which may not have reached the file
        yet: for each product the newer of the two. */
    juce::var mergeSkips (const juce::var& fromFile, const juce::var& ours);

    /** Whether the feed's offer is one to show: a usable offer of a newer version than the
        running one, and not skipped, unless it is critical (offered even when skipped). */
    bool shouldOffer (const UpdateInfo& offer, const juce::String& currentVersion, const juce::var& skippedVersions,
                      const juce::String& productKey);
}
