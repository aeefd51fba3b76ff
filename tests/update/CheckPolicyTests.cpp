// The checker's policy as pure functions: when a fetch is due, which skips hide which offers,
// how this process's skips meet the state file's.

#include "update/CheckPolicy.h"

#include <gtest/gtest.h>

// A namespace of its own: the suite's files are compiled in batches.
namespace CheckPolicyTests
{
    using namespace bwupdate;
    constexpr juce::int64 hour = juce::int64 { 60 } * 60 * 1000;

    UpdateInfo offer (const char* version, bool critical = false)
    {
        UpdateInfo info;
        info.key = "velmor";
        info.version = version;
        info.url = "https://example.org/velmor.deb";
        info.critical = critical;
        return info;
    }

    juce::var skips (const char* json)
    {
        return juce::JSON::parse (json);
    }

    // The two intervals' edges, a millisecond either side.
    TEST (Throttle, FetchesTwentyHoursAfterASuccessAndAnHourAfterAnAttempt)
    {
        constexpr juce::int64 now = 1767225600000;

        const struct
        {
            const char* what;
            juce::int64 fetchedAgo, attemptedAgo;
            bool due;
        } cases[] = {
            { "success just under 20 h ago", 20 * hour - 1, 2 * hour, false },
            { "success 20 h ago", 20 * hour, 2 * hour, true },
            { "success just over 20 h ago", 20 * hour + 1, 2 * hour, true },
            { "attempt just under an hour ago", 21 * hour, hour - 1, false },
            { "attempt an hour ago", 21 * hour, hour, true },
            { "attempt just over an hour ago", 21 * hour, hour + 1, true },
            { "both at their edge", 20 * hour, hour, true },
        };

        for (const auto& c : cases)
            EXPECT_EQ (isDue ({ now - c.fetchedAgo, now - c.attemptedAgo }, now), c.due) << c.what;
    }

    TEST (OfferPolicy, OnlyNewerUsableOffersAndNotSkippedUnlessCritical)
    {
        const auto skipped = skips (R"({ "velmor": "1.2.0", "other": "9.0" })");

        const struct
        {
            const char* what;
            UpdateInfo offered;
            bool shown;
        } cases[] = {
            { "newer than the running one", offer ("1.3.0"), true },
            { "the skipped version", offer ("1.2.0"), false },
            { "the skipped version, written shorter", offer ("1.2"), false },
            { "older than the skipped one", offer ("1.1.5"), false },
            { "the skipped version, critical", offer ("1.2.0", true), true },
            { "the running version", offer ("1.0.0"), false },
            { "older than the running one, critical", offer ("0.9.0", true), false },
            { "no download address",
              []
              {
                  auto o = offer ("2.0.0");
                  o.url = {};
                  return o;
              }(),
              false },
        };

        for (const auto& c : cases)
            EXPECT_EQ (shouldOffer (c.offered, "1.0.0", skipped, "velmor"), c.shown) << c.what;

        // Another product's skip is its own; no product, no skip.
        EXPECT_TRUE (shouldOffer (offer ("1.2.0"), "1.0.0", skips (R"({ "other": "1.2.0" })"), "velmor"));
        EXPECT_FALSE (isVersionSkipped (skipped, {}, "1.0.0"));
    }

    TEST (OfferPolicy, SkipsMergeToTheNewerOfTheFilesAndThisProcesss)
    {
        const auto merged = mergeSkips (skips (R"({ "velmor": "1.2.0", "other": "3.0" })"),
                                        skips (R"({ "velmor": "1.4.0", "third": "0.5" })"));
        EXPECT_EQ (merged["velmor"], juce::var ("1.4.0"));
        EXPECT_EQ (merged["other"], juce::var ("3.0"));
        EXPECT_EQ (merged["third"], juce::var ("0.5"));

        // An older skip of this process does not undo a newer one another copy wrote; a file
        // whose skips are not an object counts as none.
        EXPECT_EQ (mergeSkips (skips (R"({ "velmor": "2.0" })"), skips (R"({ "velmor": "1.0" })"))["velmor"],
                   juce::var ("2.0"));
        EXPECT_EQ (mergeSkips (juce::var ("everything"), skips (R"({ "velmor": "1.0" })"))["velmor"],
                   juce::var ("1.0"));
    }
} // namespace CheckPolicyTests
