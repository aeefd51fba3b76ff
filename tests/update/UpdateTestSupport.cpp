/*
 * Gives a test a throwaway state directory and feed address for the update checker, builds feed
 * documents for it to read, and runs the message loop while the test waits.
 * ScopedUpdateEnvironment saves two environment variables before overwriting them and puts them
 * back when destroyed, so nested scopes must end in reverse order. The text from makeFeedJson can
 * be served as a feed or wrapped into a cache file by writeCachedFeed, as CachedOffer does on
 * construction. The waiting functions dispatch messages on the calling thread, which must
 * therefore be the message thread.
 */
#include "tests/update/UpdateTestSupport.h"

#include "update/BuildSettings.h"
#include "update/UpdateService.h"

#include <juce_events/juce_events.h>

#include <cstdlib>

namespace
{
    // An empty value stands for a variable that was not set, because the constructor reads both
    // with an empty default.
    void restoreVariable (const char* name, const juce::String& value)
    {
        if (value.isEmpty())
            unsetenv (name);
        else
            setenv (name, value.toRawUTF8(), 1);
    }
}

ScopedUpdateEnvironment::ScopedUpdateEnvironment (const juce::String& feedUrl)
    : previousDir (juce::SystemStats::getEnvironmentVariable ("BRIMWOLD_UPDATE_DIR", {})),
      previousFeed (juce::SystemStats::getEnvironmentVariable ("BRIMWOLD_UPDATE_FEED", {}))
{
    // A name no other test process can pick at the same moment, created at once.
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("velmor-update-test-" + juce::Uuid().toString());
    root.createDirectory();
    dir = root.getChildFile ("updates").getChildFile ("state"); // the service must create missing parents
    setenv ("BRIMWOLD_UPDATE_DIR", dir.getFullPathName().toRawUTF8(), 1);
    setFeedUrl (feedUrl);
}

ScopedUpdateEnvironment::~ScopedUpdateEnvironment()
{
    restoreVariable ("BRIMWOLD_UPDATE_DIR", previousDir);
    restoreVariable ("BRIMWOLD_UPDATE_FEED", previousFeed);
    // dir is "updates/state" below the root, so two steps up lead to the root. If the nesting in
    // the constructor changes, this must change too, or the wrong directory is deleted.
    dir.getParentDirectory().getParentDirectory().deleteRecursively();
}

void ScopedUpdateEnvironment::setFeedUrl (const juce::String& feedUrl)
{
    setenv ("BRIMWOLD_UPDATE_FEED", feedUrl.toRawUTF8(), 1);
}

void ScopedUpdateEnvironment::writeCachedFeed (const juce::String& feedJson, juce::int64 fetchedAt,
                                               juce::int64 attemptedAt) const
{
    // The constructor leaves dir missing, so it is made here before the file is written.
    dir.createDirectory();
    juce::DynamicObject::Ptr cache (new juce::DynamicObject());
    cache->setProperty ("attemptedAt", attemptedAt);
    cache->setProperty ("fetchedAt", fetchedAt);
    // Parsed first so that the feed is nested as an object instead of being stored as a quoted
    // string.
    cache->setProperty ("feed", juce::JSON::parse (feedJson));
    feedFile().replaceWithText (juce::JSON::toString (juce::var (cache.get())));
}

juce::String makeFeedJson (const juce::String& version, bool critical, const juce::StringArray& notes,
                           const juce::String& date)
{
    juce::Array<juce::var> noteList;

    for (auto& n : notes)
        noteList.add (n);

    juce::DynamicObject::Ptr block (new juce::DynamicObject());
    block->setProperty ("version", version);
    block->setProperty ("url", "https://example.org/velmor-" + version + ".zip");

    juce::DynamicObject::Ptr entry (new juce::DynamicObject());
    entry->setProperty ("name", "Velmor");
    entry->setProperty ("critical", critical);

    // Without a date or notes the key itself is left out, so the entry differs from one with a
    // blank value.
    if (date.isNotEmpty())
        entry->setProperty ("date", date);

    if (! notes.isEmpty())
        entry->setProperty ("notes", noteList);

    entry->setProperty (bwupdate::platformKey, juce::var (block.get()));

    juce::DynamicObject::Ptr products (new juce::DynamicObject());
    products->setProperty ("velmor", juce::var (entry.get()));

    juce::DynamicObject::Ptr feed (new juce::DynamicObject());
    feed->setProperty ("schema", 1);
    feed->setProperty ("products", juce::var (products.get()));
    return juce::JSON::toString (juce::var (feed.get()));
}

bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    // The condition is tested before the clock, so one that already holds gives true even with a
    // timeout of 0.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    return true;
}

juce::String nestedArrays (int depth, const juce::String& inside)
{
    return juce::String::repeatedString ("[", depth) + inside + juce::String::repeatedString ("]", depth);
}

CachedOffer::CachedOffer (const juce::String& feedJson)
{
    const auto now = juce::Time::currentTimeMillis();
    // env is a member and so already constructed here: the file lands in the new directory.
    env.writeCachedFeed (feedJson, now, now);
}

bool waitForUpdateCheck()
{
    return pumpUntil ([] { return ! bwupdate::Service::getShared()->isBusy(); }, 20000);
}
