#include <gtest/gtest.h>

#include "tests/update/LoopbackServer.h"
#include "tests/update/UpdateTestSupport.h"

#include "update/UpdatePill.h"

namespace
{
    using bwupdate::Service;

    juce::String runHelper (const juce::StringArray& args, int timeoutMs = 30000)
    {
        juce::ChildProcess child;
        juce::StringArray command { VELMOR_UPDATE_HELPER };
        command.addArray (args);

        if (! child.start (command))
            return "could not start";

        auto output = child.readAllProcessOutput();
        child.waitForProcessToFinish (timeoutMs);
        return output;
    }

    TEST (TwoProcesses, AFeedFetchedByOneIsAdoptedByTheOther)
    {
        LoopbackServer server;
        server.setResponse ("/feed", LoopbackServer::Response::withBody (makeFeedJson ("1.0.1")));
        ScopedUpdateEnvironment env (server.url ("/feed"));

        // This process knows an older feed, fetched 21 hours ago, and has just tried (so it
        // will not fetch itself).
        const auto now = juce::Time::currentTimeMillis();
        constexpr juce::int64 hourMs = juce::int64 { 60 } * 60 * 1000;
        env.writeCachedFeed (makeFeedJson ("1.0.0"), now - 21 * hourMs, now);

        auto service = Service::getShared();
        EXPECT_FALSE (service->findUpdate ("velmor", "1.0.0").isValid());

        // The other copy is due (its "last attempt" is rewound), fetches and writes the cache.
        env.writeCachedFeed (makeFeedJson ("1.0.0"), now - 21 * hourMs, now - 2 * hourMs);
        EXPECT_TRUE (runHelper ({ "fetch" }).contains ("error: \n"));
        EXPECT_EQ (server.getRequestCount(), 1);

        // A window opening here picks the newer feed up from the cache, without fetching.
        juce::Component header;
        bwupdate::UpdatePill pill ("velmor", "1.0.0", {});
        header.addChildComponent (pill);
        EXPECT_TRUE (pumpUntil ([&] { return ! service->isBusy(); }, 20000))
            << "the cache is read on the check's thread";
        EXPECT_FALSE (service->isChecking());
        EXPECT_TRUE (pill.isVisible());
        EXPECT_EQ (pill.getOffer().version, "1.0.1");
        EXPECT_EQ (server.getRequestCount(), 1);
    }

    TEST (TwoProcesses, SimultaneousSkipsLoseNothing)
    {
        constexpr int perProcess = 60;

        for (int round = 0; round < 5; ++round)
        {
            SCOPED_TRACE (round);
            ScopedUpdateEnvironment env;
            env.dir.createDirectory();

            const auto start = juce::String (juce::Time::currentTimeMillis() + 400);
            juce::ChildProcess a, b;
            ASSERT_TRUE (a.start (
                juce::StringArray { VELMOR_UPDATE_HELPER, "skip", "alpha", juce::String (perProcess), start }));
            ASSERT_TRUE (
                b.start (juce::StringArray { VELMOR_UPDATE_HELPER, "skip", "beta", juce::String (perProcess), start }));
            ASSERT_TRUE (a.waitForProcessToFinish (60000));
            ASSERT_TRUE (b.waitForProcessToFinish (60000));
            EXPECT_EQ (a.getExitCode(), 0u);
            EXPECT_EQ (b.getExitCode(), 0u);

            const auto skipped = juce::JSON::parse (env.stateFile())["skipped"];
            int missing = 0;

            for (int i = 0; i < perProcess; ++i)
                for (auto* prefix : { "alpha", "beta" })
                    if (skipped[juce::Identifier (prefix + juce::String (i))] != juce::var ("1." + juce::String (i)))
                        ++missing;

            EXPECT_EQ (missing, 0);
        }
    }
}
