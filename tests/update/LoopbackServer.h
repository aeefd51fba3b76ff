#pragma once

#include <juce_core/juce_core.h>

#include <map>

/** A small HTTP/1.1 server on 127.0.0.1 for the update checker's tests. Each path answers
    with a fixed response; unknown paths get 404. Connections are served one at a time. */
class LoopbackServer : private juce::Thread
{
public:
    struct Response
    {
        int status = 200;
        juce::String body;
        juce::String location;      // for redirects
        bool emptyLocation = false; // a redirect whose Location header is empty
        bool neverAnswer = false;   // accept, read the request, then stay silent

        static Response withBody (juce::String text)
        {
            Response r;
            r.body = std::move (text);
            return r;
        }
        static Response silent()
        {
            Response r;
            r.neverAnswer = true;
            return r;
        }
        static Response redirectTo (juce::String where)
        {
            Response r;
            r.status = 302;
            r.location = std::move (where);
            r.emptyLocation = r.location.isEmpty();
            return r;
        }
    };

    LoopbackServer();
    ~LoopbackServer() override;

    int getPort() const noexcept { return port; }
    juce::String url (const juce::String& path) const;

    void setResponse (const juce::String& path, Response response);

    /** A chain of redirects: path/1 -> path/2 -> ... -> target. */
    void setRedirectChain (const juce::String& path, int hops, const juce::String& target);

    int getRequestCount() const;
    juce::String getLastRequestHead() const;

    /** Waits until at least this many requests have arrived. */
    bool waitForRequests (int count, int timeoutMs) const;

    /** A port on which nothing listens (bound once, then closed). */
    static int findRefusingPort();

private:
    void run() override;
    void serve (juce::StreamingSocket& connection);

    juce::StreamingSocket listener;
    int port = 0;

    mutable juce::CriticalSection lock;
    std::map<juce::String, Response> responses;
    int requestCount = 0;
    juce::String lastRequestHead;
};
