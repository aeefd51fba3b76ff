#include <gtest/gtest.h>

#include "tests/update/UpdateTestSupport.h"

#include "update/BuildSettings.h"

#include <cstdlib>

namespace
{
    using bwupdate::Service;

    TEST (UpdateEnvironment, OverridesAreUsedOnlyWhenSafe)
    {
        ScopedUpdateEnvironment env;

        env.setFeedUrl ("  http://127.0.0.1:8123/feed.json ");
        EXPECT_EQ (Service::getFeedUrl(), "http://127.0.0.1:8123/feed.json");

        // A refused override means no feed at all, never the production one behind the user's back.
        for (auto* refused : { "http://example.org/updates.json", "http://localhost", "ftp://127.0.0.1:1/x",
                               "http://127.0.0.1:@example.org/updates.json" })
        {
            env.setFeedUrl (refused);
            EXPECT_EQ (Service::getFeedUrl(), juce::String()) << refused;
        }

        env.setFeedUrl ("   ");
        EXPECT_EQ (Service::getFeedUrl(), bwupdate::defaultFeedUrl);

        unsetenv ("BRIMWOLD_UPDATE_FEED");
        EXPECT_EQ (Service::getFeedUrl(), bwupdate::defaultFeedUrl);
        env.setFeedUrl ("http://127.0.0.1:1/updates.json");
    }

    TEST (UpdateEnvironment, StateDirectoryOverrideMustBeAbsolute)
    {
        ScopedUpdateEnvironment env;
        EXPECT_EQ (Service::getStateDirectory(), env.dir);
        EXPECT_TRUE (env.dir.isDirectory());

        // A relative folder is ignored in favour of the per-user folder (under a fake home here).
        const auto home = env.dir.getChildFile ("home");
        const auto realHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("BRIMWOLD_UPDATE_DIR", "relative/updates", 1);

        const auto dir = Service::getStateDirectory();

        setenv ("HOME", realHome.toRawUTF8(), 1);
        setenv ("BRIMWOLD_UPDATE_DIR", env.dir.getFullPathName().toRawUTF8(), 1);

        EXPECT_EQ (dir, home.getChildFile (".config/Brimwold/Updates"));
        EXPECT_TRUE (dir.isDirectory());
        EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("relative").exists());
    }

    TEST (UpdateStateFiles, UnreadableOrOversizedFilesCountAsEmpty)
    {
        ScopedUpdateEnvironment env;
        env.dir.createDirectory();

        const juce::String bad[] = {
            "{ \"skipped\": { \"velmor\": ",                      // broken JSON
            "[ { \"skipped\": { \"velmor\": \"9.0\" } } ]",       // an array, not an object
            "{ \"skipped\": { \"velmor\": \"9.0\" }, \"pad\": \"" // valid, but over 2 MiB
                + juce::String::repeatedString ("x", 2 * 1024 * 1024) + "\" }",
            "{ \"skipped\": { \"velmor\": \"9.0\" }, \"pad\": " // nested deeper than any parser stack
                + juce::String::repeatedString ("[", 200000) + juce::String::repeatedString ("]", 200000) + " }",
        };

        for (auto& content : bad)
        {
            env.stateFile().replaceWithText (content);
            EXPECT_TRUE (bwupdate::isJsonObject (Service::readState()));
            EXPECT_FALSE (Service::readState().hasProperty ("skipped"));
            EXPECT_FALSE (Service::isVersionSkipped ("velmor", "1.0"));
            EXPECT_TRUE (Service::isCheckingEnabled());

            Service::skipVersion ("velmor", "1.2.0");
            EXPECT_TRUE (Service::isVersionSkipped ("velmor", "1.2.0"));
            EXPECT_LT (env.stateFile().getSize(), 1000);
        }

        // A folder where the file should be is not a file.
        env.feedFile().createDirectory();
        EXPECT_TRUE (Service::readJsonFile (env.feedFile()).isVoid());
        EXPECT_TRUE (Service::readJsonFile (juce::File()).isVoid());
    }

    TEST (UpdateStateFiles, RewritesKeepMembersWeDoNotKnow)
    {
        ScopedUpdateEnvironment env;
        env.dir.createDirectory();
        env.stateFile().replaceWithText (R"({ "theme": "dark", "skipped": { "other": "3.0" }, "enabled": true })");

        Service::skipVersion ("velmor", "1.1");
        Service::skipVersion ("velmor", "1.2.0"); // replaces the earlier skip

        const auto text = env.stateFile().loadFileAsString();
        const auto state = juce::JSON::parse (text);
        EXPECT_EQ (state["theme"], juce::var ("dark"));
        EXPECT_EQ (state["enabled"], juce::var (true));
        EXPECT_EQ (state["skipped"]["other"], juce::var ("3.0"));
        EXPECT_EQ (state["skipped"]["velmor"], juce::var ("1.2.0"));
        EXPECT_LT (text.indexOf ("\"other\""), text.indexOf ("\"velmor\"")); // new members go last

        // A "skipped" that is not an object is replaced by one.
        env.stateFile().replaceWithText (R"({ "skipped": "everything" })");
        Service::skipVersion ("velmor", "2.0");
        EXPECT_EQ (juce::JSON::parse (env.stateFile())["skipped"]["velmor"], juce::var ("2.0"));
    }

    TEST (UpdateStateFiles, FeedCacheRewriteKeepsUnknownMembers)
    {
        ScopedUpdateEnvironment env; // feed URL refuses: the fetch fails, but is recorded
        env.dir.createDirectory();
        env.feedFile().replaceWithText (R"({ "note": "keep me", "attemptedAt": 5 })");

        Service service;

        service.loadCachedFeed(); // what a check does first, on its thread
        CountingListener listener;
        service.addListener (&listener);
        service.checkIfDue();
        ASSERT_TRUE (pumpUntil ([&] { return listener.calls > 0; }, 20000));

        const auto cache = env.readFeedFile();
        EXPECT_EQ (cache["note"], juce::var ("keep me"));
        EXPECT_GT ((juce::int64) cache["attemptedAt"], 5);
        service.removeListener (&listener);
    }

    TEST (UpdateSkipping, SkipHidesThatVersionAndOlderButNotNewerOrCritical)
    {
        ScopedUpdateEnvironment env;
        Service::skipVersion ("velmor", "1.2.0");

        struct Case
        {
            const char* offered;
            bool critical;
            bool offeredToUser;
        };

        const Case cases[] = {
            { "1.2.0", false, false }, { "1.2", false, false }, { "1.1.5", false, false },
            { "1.3.0", false, true },  { "1.2.0", true, true },
        };

        juce::int64 fetchedAt = 1000;

        for (auto& c : cases)
        {
            ++fetchedAt;
            env.writeCachedFeed (makeFeedJson (c.offered, c.critical), fetchedAt, fetchedAt);
            Service service;
            service.loadCachedFeed(); // what a check does first, on its thread
            EXPECT_EQ (service.findUpdate ("velmor", "1.0.0").isValid(), c.offeredToUser)
                << c.offered << (c.critical ? " critical" : "");
        }

        // Another product's skip is its own.
        EXPECT_FALSE (Service::isVersionSkipped ("other", "1.0"));
    }

    TEST (UpdateOffer, OnlyNewerVersionsOfThisProductAreOffered)
    {
        ScopedUpdateEnvironment env;
        env.writeCachedFeed (makeFeedJson ("1.0.1"), 10, 10);

        Service service;

        service.loadCachedFeed(); // what a check does first, on its thread
        EXPECT_EQ (service.findUpdate ("velmor", "1.0.0").version, "1.0.1");
        EXPECT_FALSE (service.findUpdate ("velmor", "1.0.1").isValid());
        EXPECT_FALSE (service.findUpdate ("velmor", "v1.0.1").isValid());
        EXPECT_FALSE (service.findUpdate ("velmor", "2.0").isValid());
        EXPECT_FALSE (service.findUpdate ("other", "0.1").isValid());
    }

    TEST (UpdateOffer, CachedFeedIsAdoptedOnlyWhenNewer)
    {
        ScopedUpdateEnvironment env;
        env.writeCachedFeed (makeFeedJson ("1.0.5"), 5000, 5000);

        Service service;

        service.loadCachedFeed(); // what a check does first, on its thread
        ASSERT_EQ (service.findUpdate ("velmor", "1.0.0").version, "1.0.5");

        env.writeCachedFeed (makeFeedJson ("1.0.9"), 4000, 6000); // older fetch
        service.loadCachedFeed();
        EXPECT_EQ (service.findUpdate ("velmor", "1.0.0").version, "1.0.5");

        env.writeCachedFeed (makeFeedJson ("1.0.9"), 5000, 6000); // same time
        service.loadCachedFeed();
        EXPECT_EQ (service.findUpdate ("velmor", "1.0.0").version, "1.0.5");

        env.writeCachedFeed (makeFeedJson ("1.0.7"), 5001, 6000); // newer
        service.loadCachedFeed();
        EXPECT_EQ (service.findUpdate ("velmor", "1.0.0").version, "1.0.7");

        env.feedFile().replaceWithText (R"({ "fetchedAt": 99999, "feed": { "schema": 2, "products": {} } })");
        service.loadCachedFeed();
        EXPECT_EQ (service.findUpdate ("velmor", "1.0.0").version, "1.0.7");
    }

    TEST (UpdateService, GetSharedLivesWhileHeld)
    {
        ScopedUpdateEnvironment env;
        auto first = Service::getShared();
        auto second = Service::getShared();
        EXPECT_EQ (first.get(), second.get());

        std::weak_ptr<Service> watch = first;
        first.reset();
        second.reset();
        EXPECT_TRUE (watch.expired());
        EXPECT_NE (Service::getShared(), nullptr);
    }
}

#include <csignal>
#include <sys/resource.h>

namespace bwupdate
{
    // A disk that fills up while the state is written: the write fails and the old file stays
    // whole (a file-size limit makes every write of this process past a few bytes fail, as a
    // full disk does, without a file system of its own).
    TEST (UpdateStateFiles, AFailedWriteLeavesTheOldStateWhole)
    {
        ScopedUpdateEnvironment env;
        Service::skipVersion ("velmor", "1.2.0");
        const auto before = env.stateFile().loadFileAsString();
        ASSERT_TRUE (before.contains ("1.2.0"));

        rlimit original {};
        ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &original), 0);
        const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit tiny = original;
        tiny.rlim_cur = 16;
        ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &tiny), 0);

        const bool written =
            Service::writeJsonFile (env.stateFile(), juce::JSON::parse (R"({ "skipped": { "velmor": "9.9" } })"));
        Service::skipVersion ("other", "2.0");

        ::setrlimit (RLIMIT_FSIZE, &original);
        std::signal (SIGXFSZ, previousHandler);

        EXPECT_FALSE (written);
        EXPECT_EQ (env.stateFile().loadFileAsString(), before);
        EXPECT_EQ (env.dir.getNumberOfChildFiles (juce::File::findFiles, "*.json*"),
                   1 + (env.feedFile().exists() ? 1 : 0))
            << "no temporary file stays behind";
    }
}

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace bwupdate
{
    // A FIFO in place of a state file is neither waited on nor replaced; a read-only file is
    // read and left as it is.
    TEST (UpdateStateFiles, OnlyRegularWritableFilesAreReplaced)
    {
        ScopedUpdateEnvironment env;
        const auto state = env.stateFile().getFullPathName().toStdString();
        Service::getStateDirectory(); // made on first use
        ASSERT_EQ (::mkfifo (state.c_str(), 0644), 0) << std::strerror (errno);

        EXPECT_FALSE (Service::isVersionSkipped ("velmor", "1.2.0")); // read at once, as empty
        Service::skipVersion ("velmor", "1.2.0");
        struct stat info
        {
        };
        ASSERT_EQ (::lstat (state.c_str(), &info), 0);
        EXPECT_TRUE (S_ISFIFO (info.st_mode));

        ::unlink (state.c_str());
        Service::skipVersion ("velmor", "1.2.0");
        ::chmod (state.c_str(), 0444);
        const auto before = env.stateFile().loadFileAsString();
        Service::skipVersion ("velmor", "1.3.0");
        EXPECT_TRUE (Service::isVersionSkipped ("velmor", "1.2.0"));
        EXPECT_FALSE (Service::isVersionSkipped ("velmor", "1.3.0"));
        EXPECT_EQ (env.stateFile().loadFileAsString(), before);
        ::chmod (state.c_str(), 0644);
    }
}
