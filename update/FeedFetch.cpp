/*
 * Fetches the update feed, taking redirects one request at a time. fetchFeed() repeats fetchOnce()
 * for as long as it returns a further URL that isAcceptedUrl() allows; an empty return ends the
 * loop. All requests write into one FeedFetch, so it ends up describing the last answer.
 * resolveRedirect() turns a Location into the absolute URL that is then checked.
 */
#include "update/FeedFetch.h"

#include "update/BuildSettings.h"
#include "update/HttpGet.h"
#include "update/UpdateFeed.h"

namespace bwupdate
{
    namespace
    {
        constexpr int connectionTimeoutMs = 8000;
        // Allows four requests in all, the first one and three hops.
        constexpr int maxRedirects = 3;
        constexpr size_t maxFeedBytes = size_t { 1024 } * 1024;

        bool isRedirect (int status)
        {
            return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
        }

        // One request without following redirects. On a redirect the URL it may go on to is
        // returned, and the error holds what to report if it may not.
        juce::String fetchOnce (const juce::String& url, FeedFetch& result, const std::function<bool()>& shouldStop)
        {
            const auto response = httpGet (url, { "Accept: application/json", "Cache-Control: no-cache" },
                                           connectionTimeoutMs, maxFeedBytes, shouldStop);

            // Stopping here leaves both error and body unset, so the caller has to tell this from
            // a success by bodyRead.
            if (shouldStop())
                return {};

            if (! response.reached)
            {
                result.error =
                    "Could not reach " + juce::URL (siteBaseUrl).getDomain() + ". Check your internet connection.";
                return {};
            }

            if (response.status != 200)
            {
                result.error = "The update server answered " + juce::String (response.status) + ".";

                if (! isRedirect (response.status))
                    return {};

                // A redirect to nowhere is an answer of its own, not a reason to ask again.
                if (response.location.isEmpty())
                {
                    result.error =
                        "The update server answered " + juce::String (response.status) + " without a Location.";
                    return {};
                }

                return resolveRedirect (url, response.location);
            }

            // Set even for an oversized answer, whose body is then cut short, so the error has to
            // be looked at before the body is used.
            result.bodyRead = true;
            result.body = response.body;

            if (response.tooLarge)
                result.error = "The update feed is unexpectedly large.";

            return {};
        }
    }

    // Expects from to be absolute, with "://" in it. With the path /dl/updates.json, a Location of
    // v2.json gives /dl/v2.json on the same origin, and ?b=1 gives /dl/updates.json?b=1.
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

        // A target with its own scheme is returned unchanged. The text before the first colon may
        // hold scheme characters only, so a relative path such as a/b:c is not mistaken for one.
        if (target.upToFirstOccurrenceOf (":", false, false)
                .containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+.-") &&
            target.containsChar (':') && ! target.startsWithChar (':'))
            return target;

        // Has to come before the single-slash test, which would match these targets too and glue a
        // host onto the old origin.
        if (target.startsWith ("//"))
            return scheme + ":" + target;

        if (target.startsWithChar ('/'))
            return origin + target;

        if (target.startsWithChar ('?') || target.isEmpty())
            return origin + path + target;

        return origin + path.upToLastOccurrenceOf ("/", true, false) + (path.isEmpty() ? "/" : "") + target;
    }

    FeedFetch fetchFeed (const juce::String& feedUrl, const std::function<bool()>& shouldStop)
    {
        FeedFetch result;
        auto url = feedUrl;

        for (int redirects = 0;; ++redirects)
        {
            const auto next = fetchOnce (url, result, shouldStop);

            // Breaking here keeps the error fetchOnce() stored, so a refused or surplus redirect
            // is reported by its status.
            if (next.isEmpty() || redirects >= maxRedirects || ! isAcceptedUrl (next) || shouldStop())
                break;

            // Without this, a later 200 would still carry the redirect's error.
            result.error = {};
            url = next;
        }

        return result;
    }
}
