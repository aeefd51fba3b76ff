/*
 * Decides from plain values when to fetch and which offers to show. shouldOffer() rules out
 * unusable and not-newer versions before it asks isVersionSkipped(), and mergeSkips() combines two
 * sets of skips by the same compareVersions() ordering.
 */
#include "update/CheckPolicy.h"

#include "update/UpdateFeed.h"
#include "update/Versions.h"

namespace bwupdate
{
    namespace
    {
        constexpr juce::int64 successInterval = juce::int64 { 20 } * 60 * 60 * 1000; // one fetch a day, roughly
        constexpr juce::int64 attemptInterval = juce::int64 { 60 } * 60 * 1000;      // do not hammer a failing server
    }

    // Both intervals must have passed: a success 21 hours ago with a failed attempt 30 minutes ago
    // gives false.
    bool isDue (const CheckTimes& times, juce::int64 now)
    {
        return now - times.fetchedAt >= successInterval && now - times.attemptedAt >= attemptInterval;
    }

    bool isVersionSkipped (const juce::var& skippedVersions, const juce::String& productKey,
                           const juce::String& version)
    {
        if (productKey.isEmpty())
            return false;

        const auto skipped = skippedVersions[juce::Identifier (productKey)].toString();
        return skipped.isNotEmpty() && compareVersions (skipped, version) >= 0;
    }

    juce::var mergeSkips (const juce::var& fromFile, const juce::var& ours)
    {
        juce::var merged (new juce::DynamicObject());

        if (auto* file = fromFile.getDynamicObject())
            for (const auto& member : file->getProperties())
                merged.getDynamicObject()->setProperty (member.name, member.value);

        // Ours must compare strictly higher to replace the file's entry, so a tie keeps the file's
        // value.
        if (auto* mine = ours.getDynamicObject())
            for (const auto& member : mine->getProperties())
                if (compareVersions (member.value.toString(), merged[member.name].toString()) > 0)
                    merged.getDynamicObject()->setProperty (member.name, member.value);

        return merged;
    }

    bool shouldOffer (const UpdateInfo& offer, const juce::String& currentVersion, const juce::var& skippedVersions,
                      const juce::String& productKey)
    {
        // This comes before the critical flag is read, so even a critical offer cannot propose the
        // running version again.
        if (! offer.isValid() || compareVersions (offer.version, currentVersion) <= 0)
            return false;

        return offer.critical || ! isVersionSkipped (skippedVersions, productKey, offer.version);
    }
}
