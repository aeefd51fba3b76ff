/*
 * Runs the update service against a real HTTP server on this machine and checks what each outcome
 * leaves behind: the offer, the error text, the cache and state files and the number of requests.
 * The fixture registers a path for each kind of answer, and a test points the feed URL at one of
 * them. Tests then usually load the cache, start a check and pump the message loop until the
 * listener is called, since results are delivered through that loop. The request count tells a
 * throttled or refused check from one that went out.
 */
#include <gtest/gtest.h>

#include "tests/update/LoopbackServer.h"
#include "tests/update/UpdateTestSupport.h"

#include "update/BuildSettings.h"
#include "update/UpdatePill.h"

namespace
{
    using bwupdate::Service;

    // 64-bit from the first factor on, because the products below outgrow 32 bits: ten years are
    // 315,360,000,000 ms.
    constexpr juce::int64 hour = juce::int64 { 60 } * 60 * 1000;

    juce::String siteHost()
    {
        // The "could not reach" message names this host even when the feed URL points at the
        // loopback server, so the tests build their expected text from it.
        return juce::String (bwupdate::siteBaseUrl).fromFirstOccurrenceOf ("://", false, false);
    }

    // A small feed offering 1.0.2 whose entry carries the given notes value, as raw JSON.
    juce::String feedWithNotes (const juce::String& notesJson)
    {
        // The notes are pasted in unquoted, so the caller must pass a complete JSON value; this is
        // what lets tests nest arrays there.
        return "{ \"schema\": 1, \"products\": { \"velmor\": { \"notes\": " + notesJson + ", \"" +
               juce::String (bwupdate::platformKey) +
               "\": { \"version\": \"1.0.2\", \"url\": \"https://example.org/v.zip\" } } } }";
    }

    class ServiceFetch : public ::testing::Test
    {
    protected:
        ServiceFetch()
        {
            // Offers 1.0.2 while seeded caches offer 1.0.1, so the version found shows whether the
            // fetched or the cached feed is in use.
            server.setResponse ("/feed", LoopbackServer::Response::withBody (makeFeedJson ("1.0.2")));
            // Cut off in the middle, so it is not JSON at all. The next one is valid JSON, but its
            // products are an array instead of an object.
            server.setResponse ("/garbage", LoopbackServer::Response::withBody ("{ \"schema\": 1, \"products\": "));
            server.setResponse ("/not-a-feed",
                                LoopbackServer::Response::withBody (R"({ "schema": 1, "products": [ "velmor" ] })"));
            // Well-formed, so only its size of more than 1.1 million bytes can get it refused.
            server.setResponse (
                "/big", LoopbackServer::Response::withBody ("{ \"schema\": 1, \"products\": {}, \"pad\": \"" +
                                                            juce::String::repeatedString ("x", 1100000) + "\" }"));
            server.setResponse ("/silent", LoopbackServer::Response::silent());
            // Three redirects are the most the client follows. /three/1 reaches the feed with its
            // 4th request; /four/1 also takes 4 requests, but the last answer is one more
            // redirect, which is reported as an error.
            server.setRedirectChain ("/three", 3, "/feed");
            server.setRedirectChain ("/four", 4, "/feed");

            // Hostile or careless feeds: nesting that would exhaust the parser's stack, and a
            // small feed whose stored form escapes to more than the cache may hold.
            server.setResponse ("/deep",
                                LoopbackServer::Response::withBody (juce::String::repeatedString ("[", 1000000)));
            server.setResponse ("/deep-notes",
                                LoopbackServer::Response::withBody (feedWithNotes (nestedArrays (20000, "\"x\""))));
            server.setResponse ("/escapes", LoopbackServer::Response::withBody (feedWithNotes (
                                                "[ \"" + juce::String::repeatedString ("\x01", 400000) + "\" ]")));

            // Redirects: every hop must pass the same URL rule as the first.
            const auto otherHost = "127.0.0.2:" + juce::String (server.getPort()) + "/feed";
            server.setResponse ("/elsewhere", LoopbackServer::Response::redirectTo ("http://" + otherHost));
            server.setResponse ("/userinfo", LoopbackServer::Response::redirectTo ("http://127.0.0.1:@" + otherHost));
            server.setResponse ("/relative", LoopbackServer::Response::redirectTo ("/feed"));
            // A relative target replaces the last part of the current path, so "next" seen from
            // /dir/hop means /dir/next.
            server.setResponse ("/dir/hop", LoopbackServer::Response::redirectTo ("next"));
            server.setResponse ("/dir/next", LoopbackServer::Response::withBody (makeFeedJson ("1.0.2")));
            // An empty target sends a Location header with no value.
            server.setResponse ("/nowhere", LoopbackServer::Response::redirectTo ({}));
        }

        LoopbackServer server;
    };

    TEST_F (ServiceFetch, EachOutcomeLeavesFilesAndErrorAsExpected)
    {
        struct Case
        {
            juce::String feedUrl;
            juce::String expectedError;
            int requests; // what the server on 127.0.0.1 should see
        };

        const auto refused = "http://127.0.0.1:" + juce::String (LoopbackServer::findRefusingPort()) + "/feed";
        const juce::String answered302 = "The update server answered 302.";
        const juce::String unreadable = "The update feed could not be read.";
        const juce::String tooLarge = "The update feed is unexpectedly large.";

        const Case cases[] = {
            { server.url ("/feed"), {}, 1 },
            { server.url ("/three/1"), {}, 4 },
            { server.url ("/four/1"), answered302, 4 },
            { server.url ("/relative"), {}, 2 },
            { server.url ("/dir/hop"), {}, 2 },
            { server.url ("/elsewhere"), answered302, 1 },
            { server.url ("/userinfo"), answered302, 1 },
            { server.url ("/nowhere"), "The update server answered 302 without a Location.", 1 },
            { server.url ("/missing"), "The update server answered 404.", 1 },
            { refused, "Could not reach " + siteHost() + ". Check your internet connection.", 0 },
            { server.url ("/big"), tooLarge, 1 },
            { server.url ("/escapes"), tooLarge, 1 },
            { server.url ("/garbage"), unreadable, 1 },
            { server.url ("/not-a-feed"), unreadable, 1 },
            { server.url ("/deep"), unreadable, 1 },
            { server.url ("/deep-notes"), unreadable, 1 },
        };

        for (auto& c : cases)
        {
            SCOPED_TRACE (c.feedUrl.toStdString());
            const auto requestsBefore = server.getRequestCount();

            ScopedUpdateEnvironment env (c.feedUrl);
            const auto now = juce::Time::currentTimeMillis();
            // The last success is older than 20 hours and the last attempt older than one, so the
            // check is due in every case.
            const auto seededFetch = now - 25 * hour;
            env.writeCachedFeed (makeFeedJson ("1.0.1"), seededFetch, now - 2 * hour);

            Service service;

            service.loadCachedFeed(); // what a check does first, on its thread
            CountingListener listener;
            service.addListener (&listener);
            service.addListener (&listener); // twice has no effect

            // The cached offer can be used before anything has been fetched.
            ASSERT_EQ (service.findUpdate ("velmor", "1.0.0").version, "1.0.1");

            service.checkIfDue();
            EXPECT_TRUE (service.isChecking());
            ASSERT_TRUE (pumpUntil ([&] { return listener.calls > 0; }, 20000));
            // Runs the loop a little longer, so that a second call, for instance from the doubled
            // registration, would still be counted below.
            pumpUntil ([] { return false; }, 50);

            EXPECT_EQ (listener.calls, 1);
            EXPECT_FALSE (service.isChecking());
            EXPECT_EQ (service.getLastError(), c.expectedError);

            // The fixture's server is shared by all cases, so only the difference belongs to this
            // one. Each redirect followed adds a request.
            EXPECT_EQ (server.getRequestCount() - requestsBefore, c.requests);

            // The cache is one line, never larger than the next start will read.
            const auto cacheText = env.feedFile().loadFileAsString();
            EXPECT_FALSE (cacheText.containsAnyOf ("\r\n"));
            EXPECT_LE (env.feedFile().getSize(), Service::maxStateFileBytes);

            const auto cache = env.readFeedFile();
            // The attempt is recorded whether or not it succeeds, in the cache as well as in the
            // state file.
            EXPECT_GE ((juce::int64) cache["attemptedAt"], now);
            EXPECT_GE ((juce::int64) juce::JSON::parse (env.stateFile())["attemptedAt"], now);

            const auto succeeded = c.expectedError.isEmpty();
            const auto offered = succeeded ? "1.0.2" : "1.0.1";
            EXPECT_EQ (service.findUpdate ("velmor", "1.0.0").version, offered);
            // The feed on disk must agree with what the service offers: a failed fetch keeps the
            // old one in both places.
            EXPECT_EQ (bwupdate::parseFeed (cache["feed"], "velmor", bwupdate::platformKey).version, offered);

            if (succeeded)
            {
                EXPECT_GE ((juce::int64) cache["fetchedAt"], now);
            }
            else
            {
                // A failure must not pass for a success, or the next check would be put off by 20
                // hours instead of one.
                EXPECT_EQ ((juce::int64) cache["fetchedAt"], seededFetch);
            }

            // The listener is declared after the service and so destroyed first; without this the
            // service would be left with a dangling pointer.
            service.removeListener (&listener);
        }
    }

    TEST_F (ServiceFetch, SendsJsonAndNoCacheHeaders)
    {
        ScopedUpdateEnvironment env (server.url ("/feed"));
        Service service;
        service.loadCachedFeed(); // what a check does first, on its thread
        CountingListener listener;
        service.addListener (&listener);
        service.startCheck();
        ASSERT_TRUE (pumpUntil ([&] { return listener.calls > 0; }, 20000));

        const auto head = server.getLastRequestHead();
        EXPECT_TRUE (head.startsWith ("GET /feed "));
        // The line breaks on both sides make sure that a whole header line matches, not part of a
        // longer one.
        EXPECT_TRUE (head.contains ("\r\nAccept: application/json\r\n"));
        EXPECT_TRUE (head.contains ("\r\nCache-Control: no-cache\r\n"));
        service.removeListener (&listener);
    }

    TEST_F (ServiceFetch, FirstRunCreatesTheDirectoryAndChecksAtOnce)
    {
        ScopedUpdateEnvironment env (server.url ("/feed"));
        ASSERT_FALSE (env.dir.getParentDirectory().exists()); // two levels are missing

        Service service; // loading the (absent) cache already creates the directory

        service.loadCachedFeed(); // what a check does first, on its thread
        EXPECT_TRUE (env.dir.isDirectory());

        CountingListener listener;
        service.addListener (&listener);
        service.checkIfDue();
        service.checkIfDue(); // a second request while one runs starts nothing
        ASSERT_TRUE (pumpUntil ([&] { return listener.calls > 0; }, 20000));
        EXPECT_EQ (server.getRequestCount(), 1);

        const auto cache = env.readFeedFile();
        EXPECT_TRUE (cache.hasProperty ("attemptedAt"));
        // A success stores one and the same time as attempt and as fetch, and the state file holds
        // that time too.
        EXPECT_EQ (cache["attemptedAt"], cache["fetchedAt"]);
        EXPECT_EQ (juce::JSON::parse (env.stateFile())["fetchedAt"], cache["fetchedAt"]);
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
        service.loadCachedFeed(); // what a check does first, on its thread
        CountingListener listener;
        service.addListener (&listener);

        const auto start = juce::Time::getMillisecondCounter();
        service.startCheck();
        ASSERT_TRUE (pumpUntil ([&] { return listener.calls > 0; }, 30000));
        const auto elapsed = juce::Time::getMillisecondCounter() - start;

        EXPECT_EQ (service.getLastError(), "Could not reach " + siteHost() + ". Check your internet connection.");
        EXPECT_GE (elapsed, 7000u); // the 8 s connection time-out, not an early give-up
        // The attempt is on record, but since no fetch has ever succeeded there must be no fetch
        // time.
        EXPECT_TRUE (env.readFeedFile().hasProperty ("attemptedAt"));
        EXPECT_FALSE (env.readFeedFile().hasProperty ("fetchedAt"));
        service.removeListener (&listener);
    }

    TEST_F (ServiceFetch, ShutdownDuringAFetchKeepsOnlyTheAttempt)
    {
        ScopedUpdateEnvironment env (server.url ("/silent"));
        CountingListener listener;

        {
            const auto started = juce::Time::currentTimeMillis();
            auto service = std::make_unique<Service>();
            service->addListener (&listener);
            service->startCheck();
            // Once the request has arrived, the service is known to be waiting for a server that
            // stays silent, which is the moment the shutdown has to cope with.
            ASSERT_TRUE (server.waitForRequests (1, 10000));

            // Stored before the request went out: a fetch that never ends (or crashes the
            // program) must not be retried at every start.
            EXPECT_GE ((juce::int64) juce::JSON::parse (env.stateFile())["attemptedAt"], started);

            const auto start = juce::Time::getMillisecondCounter();
            service.reset();
            EXPECT_LT (juce::Time::getMillisecondCounter() - start, 10000u);
        }

        // The listener outlives the service, so a notification that was already posted would
        // arrive here and be counted.
        pumpUntil ([] { return false; }, 200);
        EXPECT_EQ (listener.calls, 0);
        // Only the state file holds the attempt; the feed file is not written before a fetch has
        // ended.
        EXPECT_FALSE (env.feedFile().exists());
    }

    TEST_F (ServiceFetch, TheLastPillGoingAwayStopsAFetch)
    {
        ScopedUpdateEnvironment env (server.url ("/silent"));
        CountingListener listener;

        auto pill = std::make_unique<bwupdate::UpdatePill> ("velmor", "1.0.0", bwupdate::PillStyle {});
        // Watches the service without keeping it alive. The block below drops its own shared
        // pointer at the end, which leaves the pill as the last owner.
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

    // A check is due when the last success is at least 20 hours old and the last attempt at least
    // one hour. So 19 h and 2 h is too early because of the success, 21 h and 30 min because of
    // the attempt, and 21 h and 2 h is due.
    TEST_F (ServiceFetch, ThrottleFollowsTheLastSuccessAndTheLastAttempt)
    {
        struct Case
        {
            const char* what;
            bool hasFile;
            juce::int64 fetchedAgo, attemptedAgo; // negative: in the future
            bool expectCheck;
            const char* stateJson = nullptr; // times kept in state.json instead
        };

        const auto year = hour * 24 * 365;

        const Case cases[] = {
            { "no cache file", false, 0, 0, true },
            { "success 19 h ago, attempt 2 h ago", true, 19 * hour, 2 * hour, false },
            { "success 21 h ago, attempt 30 min ago", true, 21 * hour, hour / 2, false },
            { "success 21 h ago, attempt 2 h ago", true, 21 * hour, 2 * hour, true },
            { "success in the future", true, -hour, 2 * hour, false },
            { "attempt ten years ahead", true, 21 * hour, -10 * year, false },
            { "times in state.json that are no times", true, 0, 0, true,
              R"({ "fetchedAt": 1e300, "attemptedAt": "soon" })" },
        };

        for (auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            ScopedUpdateEnvironment env (server.url ("/feed"));
            const auto now = juce::Time::currentTimeMillis();

            // A negative age turns into a time ahead of now: an age of -1 h gives now + 1 h.
            if (c.hasFile)
                env.writeCachedFeed (makeFeedJson ("1.0.1"), now - c.fetchedAgo, now - c.attemptedAgo);

            // Written after the cache, whose own stamps say "just now" in this case. The check is
            // still expected, so those stamps must not stand in for unusable times in the state
            // file.
            if (c.stateJson != nullptr)
                env.stateFile().replaceWithText (c.stateJson);

            Service service;

            service.loadCachedFeed(); // what a check does first, on its thread
            CountingListener listener;
            service.addListener (&listener);
            service.checkIfDue();
            EXPECT_EQ (service.isChecking(), c.expectCheck);

            if (c.expectCheck)
            {
                // Lets the running fetch finish before the service and its environment go away.
                EXPECT_TRUE (pumpUntil ([&] { return listener.calls > 0; }, 20000));
            }

            // A time in the future counted as now, and is kept as now: checks resume an hour
            // (or 20 hours) later instead of at that date.
            if (c.fetchedAgo < 0 || c.attemptedAgo < 0)
            {
                // Reads the times as if two hours had passed. Had a success stamped one hour ahead
                // been left as it was, it would now count as past and come back as now + 1 h,
                // which is later than the current time and fails the check below.
                const auto times = Service::readCheckTimes (now + 2 * hour);
                EXPECT_LE (c.fetchedAgo < 0 ? times.fetchedAt : times.attemptedAt, juce::Time::currentTimeMillis());
            }

            service.removeListener (&listener);
        }
    }

    TEST_F (ServiceFetch, ACacheThatCannotBeReadDoesNotDefeatTheThrottle)
    {
        ScopedUpdateEnvironment env (server.url ("/feed"));

        {
            Service service;
            service.loadCachedFeed(); // what a check does first, on its thread
            CountingListener listener;
            service.addListener (&listener);
            service.checkIfDue();
            ASSERT_TRUE (pumpUntil ([&] { return listener.calls > 0; }, 20000));
            service.removeListener (&listener);
        }

        // One real check has stored its times in the state file, and these must hold back the
        // services made below.
        ASSERT_EQ (server.getRequestCount(), 1);

        // One file is too large, with 3,145,728 characters of padding; the other is small but
        // nested 200,000 levels deep. Both carry a fetch time that would make a check overdue if
        // it were used.
        const juce::String unreadable[] = {
            "{ \"fetchedAt\": 1, \"pad\": \"" + juce::String::repeatedString ("x", 3 * 1024 * 1024) + "\" }",
            "{ \"fetchedAt\": 1, \"feed\": " + nestedArrays (200000, {}) + " }",
        };

        for (auto& text : unreadable)
        {
            env.feedFile().replaceWithText (text);

            Service service;

            service.loadCachedFeed(); // what a check does first, on its thread
            service.checkIfDue();
            EXPECT_FALSE (service.isChecking());
            // An unreadable cache gives no offer rather than an error.
            EXPECT_FALSE (service.findUpdate ("velmor", "1.0.0").isValid());
        }

        EXPECT_EQ (server.getRequestCount(), 1);
    }

    TEST_F (ServiceFetch, ARefusedFeedOverrideMeansNoCheckAtAll)
    {
        // Each would lead somewhere else than this machine if it were used, or if the
        // production feed were asked instead; hosts stay on loopback in case they are.
        const juce::String overrides[] = {
            "http://127.0.0.1:@127.0.0.2:" + juce::String (server.getPort()) + "/feed",
            "http://127.0.0.2:" + juce::String (server.getPort()) + "/feed",
        };

        for (auto& url : overrides)
        {
            SCOPED_TRACE (url.toStdString());
            ScopedUpdateEnvironment env (url);
            // A refused address gives an empty URL; it does not fall back to the built-in feed.
            ASSERT_TRUE (Service::getFeedUrl().isEmpty());

            Service service;

            service.loadCachedFeed(); // what a check does first, on its thread
            ::testing::internal::CaptureStderr();
            service.checkIfDue();
            const juce::String said = ::testing::internal::GetCapturedStderr();

            EXPECT_FALSE (service.isChecking());
            EXPECT_TRUE (said.contains ("BRIMWOLD_UPDATE_FEED")) << said;
            // The user is told once, in a single line. The trailing line break is trimmed so that
            // it does not add an empty line to the count.
            EXPECT_EQ (juce::StringArray::fromLines (said.trimEnd()).size(), 1) << said;
            // A refused address does not even count as an attempt, so no file is written and no
            // throttle begins.
            EXPECT_FALSE (env.stateFile().exists());
            EXPECT_FALSE (env.feedFile().exists());
        }

        // Gives a request that was sent after all the time to show up in the count.
        pumpUntil ([] { return false; }, 100);
        EXPECT_EQ (server.getRequestCount(), 0);
    }

    TEST_F (ServiceFetch, DisabledChecksNeverFetchButStillUseTheCache)
    {
        ScopedUpdateEnvironment env (server.url ("/feed"));
        // Stamped 1 ms after the epoch, so a check would be long overdue and only the setting can
        // hold it back.
        env.writeCachedFeed (makeFeedJson ("1.0.1"), 1, 1);
        // This replaces the whole file, so it has to come after the cache has been seeded.
        env.stateFile().replaceWithText (R"({ "enabled": false })");

        Service service;

        service.loadCachedFeed(); // what a check does first, on its thread
        service.checkIfDue();
        EXPECT_FALSE (service.isChecking());
        EXPECT_EQ (service.findUpdate ("velmor", "1.0.0").version, "1.0.1");
        EXPECT_EQ (server.getRequestCount(), 0);
    }
}
