#include <gtest/gtest.h>

#include "LoopbackServer.h"
#include "UpdateTestSupport.h"

#include <update/BuildSettings.h>
#include <update/UpdatePill.h>

namespace
{
    using bwupdate::Service;

    constexpr juce::int64 hour = 60 * 60 * 1000;

    juce::String siteHost()
    {
        return juce::String (bwupdate::siteBaseUrl).fromFirstOccurrenceOf ("://", false, false);
    }

    class ServiceFetch : public ::testing::Test
    {
    protected:
        ServiceFetch()
        {
            server.setResponse ("/feed", LoopbackServer::Response::withBody (makeFeedJson ("1.0.2")));
            server.setResponse ("/garbage", LoopbackServer::Response::withBody ("{ \"schema\": 1, \"products\": "));
            server.setResponse ("/not-a-feed", LoopbackServer::Response::withBody (R"({ "schema": 1, "products": [ "velmor" ] })"));
            server.setResponse ("/big", LoopbackServer::Response::withBody ("{ \"schema\": 1, \"products\": {}, \"pad\": \"" + juce::String::repeatedString ("x", 1100000) + "\" }"));
            server.setResponse ("/silent", LoopbackServer::Response::silent());
            server.setRedirectChain ("/three", 3, "/feed");
            server.setRedirectChain ("/four", 4, "/feed");
        }

        LoopbackServer server;
    };

    TEST_F (ServiceFetch, EachOutcomeLeavesFilesAndErrorAsExpected)
    {
        struct Case
        {
            juce::String feedUrl;
            juce::String expectedError;
        };

        const auto refused = "http://127.0.0.1:" + juce::String (LoopbackServer::findRefusingPort()) + "/feed";

        const Case cases[] = {
            { server.url ("/feed"), {} },
            { server.url ("/three/1"), {} },
            { server.url ("/four/1"), "The update server answered 302." },
            { server.url ("/missing"), "The update server answered 404." },
            { refused, "Could not reach " + siteHost() + ". Check your internet connection." },
            { server.url ("/big"), "The update feed is unexpectedly large." },
            { server.url ("/garbage"), "The update feed could not be read." },
            { server.url ("/not-a-feed"), "The update feed could not be read." },
        };

        for (auto& c : cases)
        {
            SCOPED_TRACE (c.feedUrl.toStdString());

            ScopedUpdateEnvironment env (c.feedUrl);
            const auto now = juce::Time::currentTimeMillis();
            const auto seededFetch = now - 25 * hour;
            env.writeCachedFeed (makeFeedJson ("1.0.1"), seededFetch, now - 2 * hour);

            Service service;
            CountingListener listener;
            service.addListener (&listener);
            service.addListener (&listener);   // twice has no effect

            ASSERT_EQ (service.findUpdate ("velmor", "1.0.0").version, "1.0.1");

            service.checkIfDue();
            EXPECT_TRUE (service.isChecking());
            ASSERT_TRUE (pumpUntil ([&] { return listener.calls > 0; }, 20000));
            pumpUntil ([] { return false; }, 50);

            EXPECT_EQ (listener.calls, 1);
            EXPECT_FALSE (service.isChecking());
            EXPECT_EQ (service.getLastError(), c.expectedError);

            const auto cache = env.readFeedFile();
            EXPECT_GE ((juce::int64) cache["attemptedAt"], now);

            const auto succeeded = c.expectedError.isEmpty();
            const auto offered = succeeded ? "1.0.2" : "1.0.1";
            EXPECT_EQ (service.findUpdate ("velmor", "1.0.0").version, offered);
            EXPECT_EQ (bwupdate::parseFeed (cache["feed"], "velmor", bwupdate::platformKey).version, offered);

            if (succeeded)
            {
                EXPECT_GE ((juce::int64) cache["fetchedAt"], now);
            }
            else
            {
                EXPECT_EQ ((juce::int64) cache["fetchedAt"], seededFetch);
            }

            service.removeListener (&listener);
        }
    }

    TEST_F (ServiceFetch, SendsJsonAndNoCacheHeaders)
    {
        ScopedUpdateEnvironment env (server.url ("/feed"));
        Service service;
        CountingListener listener;
        service.addListener (&listener);
        service.startCheck();
        ASSERT_TRUE (pumpUntil ([&] { return listener.calls > 0; }, 20000));

        const auto head = server.getLastRequestHead();
        EXPECT_TRUE (head.startsWith ("GET /feed "));
        EXPECT_TRUE (head.contains ("\r\nAccept: application/json\r\n"));
        EXPECT_TRUE (head.contains ("\r\nCache-Control: no-cache\r\n"));
        service.removeListener (&listener);
    }

    TEST_F (ServiceFetch, FirstRunCreatesTheDirectoryAndChecksAtOnce)
    {
        ScopedUpdateEnvironment env (server.url ("/feed"));
        ASSERT_FALSE (env.dir.getParentDirectory().exists());   // two levels are missing

        Service service;   // loading the (absent) cache already creates the directory
        EXPECT_TRUE (env.dir.isDirectory());

        CountingListener listener;
        service.addListener (&listener);
        service.checkIfDue();
        service.checkIfDue();   // a second request while one runs starts nothing
        ASSERT_TRUE (pumpUntil ([&] { return listener.calls > 0; }, 20000));
        EXPECT_EQ (server.getRequestCount(), 1);

        const auto cache = env.readFeedFile();
        EXPECT_TRUE (cache.hasProperty ("attemptedAt"));
        EXPECT_EQ (cache["attemptedAt"], cache["fetchedAt"]);
        EXPECT_TRUE (bwupdate::isValidFeed (cache["feed"]));
        EXPECT_EQ (service.findUpdate ("velmor", "1.0.0").version, "1.0.2");

        // Right after a success nothing is due, in this process or any other.
        service.checkIfDue();
        EXPECT_FALSE (service.isChecking());
        service.removeListener (&listener);
    }

    TEST_F (ServiceFetch, AServerThatNeverAnswersTimesOutAsUnreachable)
    {
        ScopedUpdateEnvironment env (server.url ("/silent"));
        Service service;
        CountingListener listener;
        service.addListener (&listener);

        const auto start = juce::Time::getMillisecondCounter();
        service.startCheck();
        ASSERT_TRUE (pumpUntil ([&] { return listener.calls > 0; }, 30000));
        const auto elapsed = juce::Time::getMillisecondCounter() - start;

        EXPECT_EQ (service.getLastError(), "Could not reach " + siteHost() + ". Check your internet connection.");
        EXPECT_GE (elapsed, 7000u);   // the 8 s connection time-out, not an early give-up
        EXPECT_TRUE (env.readFeedFile().hasProperty ("attemptedAt"));
        EXPECT_FALSE (env.readFeedFile().hasProperty ("fetchedAt"));
        service.removeListener (&listener);
    }

    TEST_F (ServiceFetch, ShutdownDuringAFetchCancelsAndTouchesNothing)
    {
        ScopedUpdateEnvironment env (server.url ("/silent"));
        CountingListener listener;

        {
            auto service = std::make_unique<Service>();
            service->addListener (&listener);
            service->startCheck();
            ASSERT_TRUE (server.waitForRequests (1, 10000));

            const auto start = juce::Time::getMillisecondCounter();
            service.reset();
            EXPECT_LT (juce::Time::getMillisecondCounter() - start, 10000u);
        }

        pumpUntil ([] { return false; }, 200);
        EXPECT_EQ (listener.calls, 0);
        EXPECT_FALSE (env.feedFile().exists());
    }

    TEST_F (ServiceFetch, TheLastPillGoingAwayStopsAFetch)
    {
        ScopedUpdateEnvironment env (server.url ("/silent"));
        CountingListener listener;

        auto pill = std::make_unique<bwupdate::UpdatePill> ("velmor", "1.0.0", bwupdate::PillStyle {});
        std::weak_ptr<Service> watch;

        {
            auto service = Service::getShared();
            EXPECT_TRUE (service->isChecking());
            service->addListener (&listener);
            watch = service;
        }

        ASSERT_TRUE (server.waitForRequests (1, 10000));

        const auto start = juce::Time::getMillisecondCounter();
        pill.reset();
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, 10000u);
        EXPECT_TRUE (watch.expired());

        pumpUntil ([] { return false; }, 200);
        EXPECT_EQ (listener.calls, 0);
        EXPECT_FALSE (env.feedFile().exists());
    }

    TEST_F (ServiceFetch, ThrottleFollowsTheLastSuccessAndTheLastAttempt)
    {
        struct Case
        {
            const char* what;
            bool hasFile;
            juce::int64 fetchedAgo, attemptedAgo;   // negative: in the future
            bool expectCheck;
        };

        const Case cases[] = {
            { "no cache file", false, 0, 0, true },
            { "success 19 h ago, attempt 2 h ago", true, 19 * hour, 2 * hour, false },
            { "success 21 h ago, attempt 30 min ago", true, 21 * hour, hour / 2, false },
            { "success 21 h ago, attempt 2 h ago", true, 21 * hour, 2 * hour, true },
            { "success in the future", true, -hour, 2 * hour, false },
            { "attempt in the future", true, 21 * hour, -hour, false },
        };

        for (auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            ScopedUpdateEnvironment env (server.url ("/feed"));
            const auto now = juce::Time::currentTimeMillis();

            if (c.hasFile)
                env.writeCachedFeed (makeFeedJson ("1.0.1"), now - c.fetchedAgo, now - c.attemptedAgo);

            Service service;
            CountingListener listener;
            service.addListener (&listener);
            service.checkIfDue();
            EXPECT_EQ (service.isChecking(), c.expectCheck);

            if (c.expectCheck)
            {
                EXPECT_TRUE (pumpUntil ([&] { return listener.calls > 0; }, 20000));
            }

            service.removeListener (&listener);
        }
    }

    TEST_F (ServiceFetch, DisabledChecksNeverFetchButStillUseTheCache)
    {
        ScopedUpdateEnvironment env (server.url ("/feed"));
        env.writeCachedFeed (makeFeedJson ("1.0.1"), 1, 1);
        env.stateFile().replaceWithText (R"({ "enabled": false })");

        Service service;
        service.checkIfDue();
        EXPECT_FALSE (service.isChecking());
        EXPECT_EQ (service.findUpdate ("velmor", "1.0.0").version, "1.0.1");
        EXPECT_EQ (server.getRequestCount(), 0);
    }
}
