#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace bwupdate
{
    /** What one HTTP request brought back. */
    struct HttpResponse
    {
        bool reached = false; // a response came, whatever its status
        int status = 0;
        bool hasLocation = false;
        juce::String location; // the Location header, wherever it stood among the headers
        juce::MemoryBlock body;
        bool tooLarge = false; // the body went past the limit and was cut off there
    };

    /** One GET of an http or https URL through libcurl, following no redirect. The headers
        are read as they arrive, every line of them (the framework's network layer drops
        the first). shouldStop is asked often, also while connecting, and ends the request. */
    HttpResponse httpGet (const juce::String& url, const juce::StringArray& requestHeaders, int connectTimeoutMs,
                          size_t maxBodyBytes, const std::function<bool()>& shouldStop);
}
