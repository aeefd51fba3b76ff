#include <gtest/gtest.h>

#include "update/BuildSettings.h"
#include "update/UpdateFeed.h"

namespace
{
    using bwupdate::parseFeed;

    // A feed with one good entry for "velmor"; each case patches one piece of it.
    juce::var makeFeed (const juce::String& entryJson, const juce::String& extraTop = {})
    {
        return juce::JSON::parse ("{ \"schema\": 1, " + extraTop + " \"products\": { \"velmor\": " + entryJson +
                                  " } }");
    }

    juce::String entryWith (const juce::String& blockJson, const juce::String& entryExtra = {})
    {
        return "{ " + entryExtra + " \"" + juce::String (bwupdate::platformKey) + "\": " + blockJson + " }";
    }

    juce::String goodBlock (const juce::String& version = "1.2.0",
                            const juce::String& url = "\"https://example.org/v.zip\"")
    {
        return "{ \"version\": \"" + version + "\", \"url\": " + url + " }";
    }

    TEST (PlatformKey, FollowsTheBuildPlatform)
    {
#if JUCE_LINUX
        EXPECT_STREQ (bwupdate::platformKey, "linux");
#elif JUCE_WINDOWS
        EXPECT_STREQ (bwupdate::platformKey, "win");
#endif
    }

    TEST (IsValidFeed, NeedsSchemaOneAndAProductsObject)
    {
        EXPECT_TRUE (bwupdate::isValidFeed (juce::JSON::parse (R"({ "schema": 1, "products": {} })")));
        EXPECT_TRUE (bwupdate::isValidFeed (juce::JSON::parse (R"({ "schema": 1.7, "products": {} })")));
        EXPECT_FALSE (bwupdate::isValidFeed (juce::JSON::parse (R"({ "schema": 2, "products": {} })")));
        EXPECT_FALSE (bwupdate::isValidFeed (juce::JSON::parse (R"({ "products": {} })")));
        EXPECT_FALSE (bwupdate::isValidFeed (juce::JSON::parse (R"({ "schema": 1, "products": [] })")));
        EXPECT_FALSE (bwupdate::isValidFeed (juce::JSON::parse (R"([ 1 ])")));
        EXPECT_FALSE (bwupdate::isValidFeed (juce::JSON::parse ("not json")));
    }

    struct RejectCase
    {
        const char* what;
        juce::String feedJson;
    };

    TEST (ParseFeed, YieldsTheEmptyRecordForEveryUnusableEntry)
    {
        const juce::String p = bwupdate::platformKey;
        const RejectCase cases[] = {
            { "schema 2", "{ \"schema\": 2, \"products\": { \"velmor\": " + entryWith (goodBlock()) + " } }" },
            { "no schema", "{ \"products\": { \"velmor\": " + entryWith (goodBlock()) + " } }" },
            { "products array", "{ \"schema\": 1, \"products\": [] }" },
            { "no entry", "{ \"schema\": 1, \"products\": { \"other\": " + entryWith (goodBlock()) + " } }" },
            { "entry key case", "{ \"schema\": 1, \"products\": { \"Velmor\": " + entryWith (goodBlock()) + " } }" },
            { "entry not object", "{ \"schema\": 1, \"products\": { \"velmor\": \"1.2.0\" } }" },
            { "no platform block",
              "{ \"schema\": 1, \"products\": { \"velmor\": { \"win-x\": " + goodBlock() + " } } }" },
            { "platform block not object",
              "{ \"schema\": 1, \"products\": { \"velmor\": { \"" + p + "\": \"x\" } } }" },
            { "empty version", "{ \"schema\": 1, \"products\": { \"velmor\": " + entryWith (goodBlock ("")) + " } }" },
            { "version 0", "{ \"schema\": 1, \"products\": { \"velmor\": " + entryWith (goodBlock ("0")) + " } }" },
            { "version v0.0.0",
              "{ \"schema\": 1, \"products\": { \"velmor\": " + entryWith (goodBlock ("v0.0.0")) + " } }" },
            { "version beta",
              "{ \"schema\": 1, \"products\": { \"velmor\": " + entryWith (goodBlock ("beta")) + " } }" },
            { "no url",
              "{ \"schema\": 1, \"products\": { \"velmor\": " + entryWith ("{ \"version\": \"1.2\" }") + " } }" },
            { "http url elsewhere", "{ \"schema\": 1, \"products\": { \"velmor\": " +
                                        entryWith (goodBlock ("1.2", "\"http://example.org/v.zip\"")) + " } }" },
            { "ftp url", "{ \"schema\": 1, \"products\": { \"velmor\": " +
                             entryWith (goodBlock ("1.2", "\"ftp://example.org/v.zip\"")) + " } }" },
            { "loopback without port or path", "{ \"schema\": 1, \"products\": { \"velmor\": " +
                                                   entryWith (goodBlock ("1.2", "\"http://127.0.0.1\"")) + " } }" },
        };

        for (auto& c : cases)
        {
            const auto info = parseFeed (juce::JSON::parse (c.feedJson), "velmor", bwupdate::platformKey);
            EXPECT_FALSE (info.isValid()) << c.what;
            EXPECT_TRUE (info.key.isEmpty() && info.version.isEmpty() && info.url.isEmpty() && info.notes.isEmpty())
                << c.what;
        }

        EXPECT_FALSE (parseFeed (makeFeed (entryWith (goodBlock())), "", bwupdate::platformKey).isValid());
    }

    TEST (ParseFeed, FillsEveryFieldOfAGoodEntry)
    {
        const auto feed = makeFeed (entryWith (
            R"({ "version": " 1.2.0 ", "url": "  https://example.org/v.zip ", "sha256": "  ABCdef01 ", "size": 123456789012 })",
            R"("name": "Velmor Deluxe", "page": "/velmor", "date": "2026-11-02", "critical": true,
               "notes": [ "", "   ", "  Quieter hiss  ", 5 ], "unknown": { "x": 1 },)"));

        const auto info = parseFeed (feed, "velmor", bwupdate::platformKey);
        ASSERT_TRUE (info.isValid());
        EXPECT_EQ (info.key, "velmor");
        EXPECT_EQ (info.name, "Velmor Deluxe");
        EXPECT_EQ (info.version, "1.2.0");
        EXPECT_EQ (info.url, "https://example.org/v.zip");
        EXPECT_EQ (info.page, juce::String (bwupdate::siteBaseUrl) + "/velmor");
        EXPECT_EQ (info.sha256, "abcdef01");
        EXPECT_EQ (info.date, "2026-11-02");
        EXPECT_EQ (info.size, 123456789012LL);
        EXPECT_TRUE (info.critical);
        EXPECT_EQ (info.notes, juce::StringArray ({ "Quieter hiss", "5" }));
    }

    TEST (ParseFeed, DefaultsWhenOptionalFieldsAreMissing)
    {
        const auto info = parseFeed (makeFeed (entryWith (goodBlock())), "velmor", bwupdate::platformKey);
        ASSERT_TRUE (info.isValid());
        EXPECT_EQ (info.name, "velmor");
        EXPECT_TRUE (info.page.isEmpty() && info.date.isEmpty() && info.sha256.isEmpty() && info.notes.isEmpty());
        EXPECT_EQ (info.size, 0);
        EXPECT_FALSE (info.critical);

        const auto notArray =
            parseFeed (makeFeed (entryWith (goodBlock(), "\"notes\": \"one line\",")), "velmor", bwupdate::platformKey);
        EXPECT_TRUE (notArray.isValid());
        EXPECT_TRUE (notArray.notes.isEmpty());

        // A number where a string is expected is read as its text.
        const auto numeric = parseFeed (makeFeed (entryWith ("{ \"version\": 2, \"url\": \"https://e.org/x\" }")),
                                        "velmor", bwupdate::platformKey);
        EXPECT_EQ (numeric.version, "2");
    }

    TEST (ParseFeed, UrlsAreResolvedAndFiltered)
    {
        struct UrlCase
        {
            const char* url;
            juce::String expected;
        }; // empty expected: entry refused

        const UrlCase urls[] = {
            { "/downloads/velmor.zip", juce::String (bwupdate::siteBaseUrl) + "/downloads/velmor.zip" },
            { "http://127.0.0.1:8080/v.zip", "http://127.0.0.1:8080/v.zip" },
            { "http://127.0.0.1/v.zip", "http://127.0.0.1/v.zip" },
            { "HTTP://LOCALHOST:9/v.zip", "HTTP://LOCALHOST:9/v.zip" },
            { "  https://e.org/v.zip  ", "https://e.org/v.zip" },
            { "http://localhost.example.org/v.zip", {} },
            { "http://example.org/v.zip", {} },
            { "http://127.0.0.1:@attacker.example/evil.zip", {} },
            { "file:///etc/passwd", {} },
        };

        for (auto& u : urls)
        {
            const auto block = "{ \"version\": \"1.2\", \"url\": \"" + juce::String (u.url) + "\" }";
            const auto info = parseFeed (makeFeed (entryWith (block)), "velmor", bwupdate::platformKey);
            EXPECT_EQ (info.url, u.expected) << u.url;
            EXPECT_EQ (info.isValid(), u.expected.isNotEmpty()) << u.url;
        }

        // A bad page costs only the page.
        const juce::String pages[] = { "http://example.org/velmor", " /velmor", "javascript:alert(1)" };

        for (auto& page : pages)
        {
            const auto info = parseFeed (makeFeed (entryWith (goodBlock(), "\"page\": \"" + page + "\",")), "velmor",
                                         bwupdate::platformKey);
            EXPECT_TRUE (info.isValid()) << page;
            EXPECT_TRUE (info.page.isEmpty()) << page;
        }
    }

    TEST (IsAcceptedUrl, AllowsHttpsAndLoopbackHttpOnly)
    {
        for (auto* url : { "https://x", "HTTPS://X/y", "https://e.org:8443/a@b?c=@d", "https://[::1]:8443/x",
                           "http://127.0.0.1:1", "http://127.0.0.1:65535/", "http://127.0.0.1/", "http://localhost:80",
                           "http://localhost/a", "http://127.0.0.1/#@e.org" })
            EXPECT_TRUE (bwupdate::isAcceptedUrl (url)) << url;

        // Hostile forms: each names another host than it seems to, or is not a URL we fetch.
        for (auto* url : { "",
                           "http://127.0.0.1",
                           "http://localhost",
                           "http://localhostx/",
                           "http://127.0.0.10/",
                           "http://e.org/",
                           "ftp://e.org/",
                           "/relative",
                           "https://",
                           "https:///path",
                           "http://127.0.0.1:@attacker.example/evil.zip",
                           "http://127.0.0.1@attacker.example/",
                           "http://localhost:80@attacker.example/",
                           "https://user:secret@e.org/",
                           "https://e.org@attacker.example/",
                           "http://127.0.0.1\\@attacker.example/",
                           "http://127.0.0.1./",
                           "http://localhost.:8/",
                           "http://127.0.0.1:0/",
                           "http://127.0.0.1:65536/",
                           "http://127.0.0.1:80a/",
                           "http://127.0.0.1:/",
                           "http://127.0.0.1: 80/",
                           "http://127.0.0.1.attacker.example/",
                           "http://127.0.0.1?x",
                           "https://e .org/",
                           "https://e.org\t/",
                           "javascript://127.0.0.1/%0aalert(1)" })
            EXPECT_FALSE (bwupdate::isAcceptedUrl (url)) << url;

        // Look-alike letters from another script, and a right-to-left override.
        for (const auto* utf8 : { "https://br\xd1\x96mwold.audio/velmor.zip", "https://\xd0\xb0pple.com/x",
                                  "https://e\xe2\x80\xaegro.org/", "https://m\xc3\xbcnchen.de/" })
            EXPECT_FALSE (bwupdate::isAcceptedUrl (juce::String::fromUTF8 (utf8))) << utf8;

        EXPECT_TRUE (bwupdate::isAcceptedUrl ("https://xn--mnchen-3ya.de/"));
    }

    TEST (ResolveSiteUrl, OnlyALeadingSlashIsSiteRelative)
    {
        EXPECT_EQ (bwupdate::resolveSiteUrl ("/a"), juce::String (bwupdate::siteBaseUrl) + "/a");
        EXPECT_EQ (bwupdate::resolveSiteUrl (" /a"), " /a");
        EXPECT_EQ (bwupdate::resolveSiteUrl ("a/b"), "a/b");
        EXPECT_EQ (bwupdate::resolveSiteUrl (""), "");
        EXPECT_TRUE (juce::String (bwupdate::defaultFeedUrl).endsWith ("/updates.json"));
        EXPECT_TRUE (juce::String (bwupdate::defaultFeedUrl).startsWith (bwupdate::siteBaseUrl));
    }

    TEST (EscapeForBrowser, NothingInADownloadUrlReachesTheShell)
    {
        EXPECT_EQ (bwupdate::escapeForBrowser ("https://e.org/v-1.2.zip?a=1&b=2#x"),
                   "https://e.org/v-1.2.zip?a=1&b=2#x");
        EXPECT_EQ (bwupdate::escapeForBrowser ("https://e.org/$(touch x)"), "https://e.org/%24(touch%20x)");
        EXPECT_EQ (bwupdate::escapeForBrowser ("https://e.org/`id`\\\"q\""), "https://e.org/%60id%60%5C%22q%22");
        EXPECT_EQ (bwupdate::escapeForBrowser (juce::String ("https://e.org/a\nb\tc")), "https://e.org/a%0Ab%09c");
        EXPECT_EQ (bwupdate::escapeForBrowser (juce::String::fromUTF8 ("https://e.org/\xc3\xa9")),
                   juce::String::fromUTF8 ("https://e.org/\xc3\xa9"));

        // What the browser launcher finally puts between double quotes on a shell command line.
        const auto launched =
            juce::URL (bwupdate::escapeForBrowser ("https://e.org/$(a)`b`?q=$(c)&r=\"`d`\"\\")).toString (true);
        EXPECT_FALSE (launched.containsAnyOf ("$`\"\\")) << launched;
    }
}
