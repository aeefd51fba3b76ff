/*
 * Answers HTTP requests on one background thread: run() polls the listening socket and hands each
 * accepted connection to serve(), which reads the request head, looks its path up in the response
 * table and writes the reply before the next client is accepted. The table, the request count and
 * the last head are shared with the test's thread and guarded by the lock. The port needs no lock,
 * since it is settled before the thread starts.
 */
#include "tests/update/LoopbackServer.h"

#include <csignal>

LoopbackServer::LoopbackServer()
    : juce::Thread ("Loopback HTTP server")
{
    // Writing to a client that hung up must fail, not kill the test binary.
    std::signal (SIGPIPE, SIG_IGN);

    // Port 0 lets the system choose a free port, so the number must be read back from the socket.
    if (listener.createListener (0, "127.0.0.1"))
        port = listener.getBoundPort();

    jassert (port > 0);
    startThread();
}

LoopbackServer::~LoopbackServer()
{
    // The thread goes first because run() still uses the listener. Its waits last 50 ms each, so
    // it sees the exit flag soon.
    stopThread (5000);
    listener.close();
}

juce::String LoopbackServer::url (const juce::String& path) const
{
    return "http://127.0.0.1:" + juce::String (port) + path;
}

void LoopbackServer::setResponse (const juce::String& path, Response response)
{
    const juce::ScopedLock sl (lock);
    responses[path] = std::move (response);
}

void LoopbackServer::setRedirectChain (const juce::String& path, int hops, const juce::String& target)
{
    // With 3 hops from "/three" to "/feed": /three/1 leads to /three/2, that to /three/3, and the
    // last to /feed, so following it all takes 4 requests.
    for (int i = 1; i <= hops; ++i)
        setResponse (path + "/" + juce::String (i),
                     Response::redirectTo (i < hops ? url (path + "/" + juce::String (i + 1)) : url (target)));
}

int LoopbackServer::getRequestCount() const
{
    const juce::ScopedLock sl (lock);
    return requestCount;
}

juce::String LoopbackServer::getLastRequestHead() const
{
    const juce::ScopedLock sl (lock);
    return lastRequestHead;
}

bool LoopbackServer::waitForRequests (int count, int timeoutMs) const
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (getRequestCount() < count)
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::Thread::sleep (5);
    }

    return true;
}

int LoopbackServer::findRefusingPort()
{
    juce::StreamingSocket probe;
    probe.createListener (0, "127.0.0.1");
    const auto freePort = probe.getBoundPort();
    probe.close();
    return freePort;
}

void LoopbackServer::run()
{
    while (! threadShouldExit())
    {
        if (listener.waitUntilReady (true, 50) <= 0)
            continue;

        std::unique_ptr<juce::StreamingSocket> connection (listener.waitForNextConnection());

        if (connection != nullptr)
            serve (*connection);
    }
}

void LoopbackServer::serve (juce::StreamingSocket& connection)
{
    juce::MemoryBlock head;
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;

    while (! head.toString().contains ("\r\n\r\n"))
    {
        if (threadShouldExit() || juce::Time::getMillisecondCounter() > deadline)
            return;

        if (connection.waitUntilReady (true, 50) <= 0)
            continue;

        char c;

        // Reading single bytes stops exactly at the blank line that ends the head.
        if (connection.read (&c, 1, true) != 1)
            return;

        head.append (&c, 1);
    }

    const auto request = head.toString();
    // "GET /feed HTTP/1.1" gives "/feed"; a query string would stay part of the key.
    const auto path = request.upToFirstOccurrenceOf ("\r\n", false, false)
                          .fromFirstOccurrenceOf (" ", false, false)
                          .upToFirstOccurrenceOf (" ", false, false);
    Response response;
    response.status = 404;
    response.body = "not here";

    {
        // The request counts once its head is complete, before any reply. The response is copied
        // so that the slow write happens without the lock.
        const juce::ScopedLock sl (lock);
        ++requestCount;
        lastRequestHead = request;

        auto found = responses.find (path);

        if (found != responses.end())
            response = found->second;
    }

    if (response.neverAnswer)
    {
        // Hold the connection open until the client gives up or the server stops.
        while (! threadShouldExit())
        {
            char c;

            // Readable but without data means the client has closed its end.
            if (connection.waitUntilReady (true, 50) > 0 && connection.read (&c, 1, false) <= 0)
                return;
        }

        return;
    }

    // Content-Length counts UTF-8 bytes, so the size is taken after the conversion, not from the
    // character count.
    const auto body = response.body.toStdString();
    juce::String reply;
    reply << "HTTP/1.1 " << response.status << (response.status == 200 ? " OK" : " Other") << "\r\n";

    // First among the headers, where a reader that takes the first line for the status line
    // would lose it.
    if (response.location.isNotEmpty() || response.emptyLocation)
        reply << "Location:" << (response.emptyLocation ? "" : " " + response.location) << "\r\n";

    reply << "Content-Type: application/json\r\n"
          << "Content-Length: " << (int) body.size() << "\r\n"
          << "Connection: close\r\n";

    reply << "\r\n";

    const auto data = reply.toStdString() + body;
    size_t sent = 0;

    while (sent < data.size() && ! threadShouldExit())
    {
        // A write may take only part of the data, hence the running offset.
        const auto n = connection.write (data.data() + sent, (int) juce::jmin<size_t> (65536, data.size() - sent));

        if (n <= 0)
            break;

        sent += (size_t) n;
    }
}
