/*
 * Performs one blocking GET with libcurl and reports the status, the body and any Location.
 * httpGet() passes a single Transfer to the callbacks as their user pointer; while
 * curl_easy_perform() runs they collect headers and body in it, or end the transfer when the body
 * grows too big or the caller wants to stop. Redirects are left to the caller.
 */
#include "update/HttpGet.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace bwupdate
{
    namespace
    {
        struct Transfer
        {
            HttpResponse response;
            juce::StringArray headerLines;
            size_t maxBodyBytes = 0;
            // Points at the caller's function, which outlives the transfer because httpGet()
            // blocks. It must hold a callable, as onProgress() calls it unchecked.
            const std::function<bool()>* shouldStop = nullptr;
        };

        // The data has no terminating null, so the length is passed along. Returning any other
        // count than the one received would make curl abort.
        size_t onHeader (char* data, size_t size, size_t count, void* user)
        {
            auto& t = *static_cast<Transfer*> (user);
            const auto line = juce::String::fromUTF8 (data, (int) (size * count)).trimEnd();

            // Each response (an interim 100 Continue, say) starts with its status line.
            if (line.startsWithIgnoreCase ("HTTP/"))
                t.headerLines.clear();
            else if (line.isNotEmpty())
                t.headerLines.add (line);

            return size * count;
        }

        size_t onBody (char* data, size_t size, size_t count, void* user)
        {
            auto& t = *static_cast<Transfer*> (user);
            const auto bytes = size * count;

            // A chunk that would cross the limit is dropped whole: with a limit of 1000 and 900
            // stored, 200 more leave the body at 900. Reaching the limit exactly is allowed.
            if (t.response.body.getSize() + bytes > t.maxBodyBytes)
            {
                t.response.tooLarge = true;
                return 0; // ends the transfer
            }

            t.response.body.append (data, bytes);
            return bytes;
        }

        int onProgress (void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
        {
            const auto& t = *static_cast<Transfer*> (user);
            return (*t.shouldStop)() ? 1 : 0;
        }
    }

    HttpResponse httpGet (const juce::String& url, const juce::StringArray& requestHeaders, int connectTimeoutMs,
                          size_t maxBodyBytes, const std::function<bool()>& shouldStop)
    {
        static std::once_flag initialised;
        // Global setup has to finish before any handle is made; call_once makes threads that
        // arrive together wait for it.
        std::call_once (initialised, [] { curl_global_init (CURL_GLOBAL_DEFAULT); });

        Transfer transfer;
        transfer.maxBodyBytes = maxBodyBytes;
        transfer.shouldStop = &shouldStop;

        CURL* curl = curl_easy_init();

        if (curl == nullptr)
            return transfer.response;

        curl_slist* headers = nullptr;
        for (const auto& header : requestHeaders)
            headers = curl_slist_append (headers, header.toRawUTF8());

        curl_easy_setopt (curl, CURLOPT_URL, url.toRawUTF8());
        curl_easy_setopt (curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt (curl, CURLOPT_FOLLOWLOCATION, 0L);
        // Keeps curl from using signals for its timeouts, which matters when requests run off the
        // main thread.
        curl_easy_setopt (curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt (curl, CURLOPT_CONNECTTIMEOUT_MS, (long) connectTimeoutMs);

        // A server that accepts and then stays silent ends the request after as long.
        curl_easy_setopt (curl, CURLOPT_LOW_SPEED_LIMIT, 100L);
        // Rounded up to whole seconds, so 1500 ms becomes 2. The minimum of 1 matters because 0
        // would switch the check off.
        curl_easy_setopt (curl, CURLOPT_LOW_SPEED_TIME, (long) std::max (1, (connectTimeoutMs + 999) / 1000));
        curl_easy_setopt (curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt (curl, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt (curl, CURLOPT_HEADERDATA, &transfer);
        curl_easy_setopt (curl, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt (curl, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt (curl, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt (curl, CURLOPT_XFERINFODATA, &transfer);
        // Progress reporting is off by default, and without this onProgress() would never be
        // called.
        curl_easy_setopt (curl, CURLOPT_NOPROGRESS, 0L);

        curl_easy_perform (curl);

        long status = 0;
        curl_easy_getinfo (curl, CURLINFO_RESPONSE_CODE, &status);
        transfer.response.status = (int) status;
        // No status line means the code stays 0. A transfer ended by onBody() already has its
        // status and still counts as reached.
        transfer.response.reached = status > 0;

        // Curl uses the header list without copying it, so it is freed only after the transfer.
        curl_slist_free_all (headers);
        curl_easy_cleanup (curl);

        for (const auto& line : transfer.headerLines)
        {
            if (line.upToFirstOccurrenceOf (":", false, false).trim().equalsIgnoreCase ("Location"))
            {
                transfer.response.hasLocation = true;
                // Splitting at the first colon keeps later ones, such as those in an absolute URL.
                // If the header is repeated, the last one wins.
                transfer.response.location = line.fromFirstOccurrenceOf (":", false, false).trim();
            }
        }

        return transfer.response;
    }
}
