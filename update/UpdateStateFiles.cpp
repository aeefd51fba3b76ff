#include "UpdateService.h"

#include "ShallowJson.h"
#include "Versions.h"

namespace bwupdate
{
    juce::InterProcessLock& Service::getStateLock()
    {
        static juce::InterProcessLock stateLock ("BrimwoldUpdatesState");
        return stateLock;
    }

    juce::File Service::getStateDirectory()
    {
        const auto overrideDir = juce::SystemStats::getEnvironmentVariable ("BRIMWOLD_UPDATE_DIR", {}).trim();

        const auto dir = (overrideDir.isNotEmpty() && juce::File::isAbsolutePath (overrideDir))
                             ? juce::File (overrideDir)
                             : juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                   .getChildFile ("Brimwold")
                                   .getChildFile ("Updates");

        if (! dir.isDirectory())
            dir.createDirectory();

        return dir;
    }

    juce::File Service::getFeedFile()
    {
        return getStateDirectory().getChildFile ("feed.json");
    }

    juce::File Service::getStateFile()
    {
        return getStateDirectory().getChildFile ("state.json");
    }

    juce::var Service::readJsonFile (const juce::File& file)
    {
        if (file.getFullPathName().isEmpty() || ! file.existsAsFile() || file.getSize() > maxStateFileBytes)
            return {};

        return parseShallowJson (file.loadFileAsString(), maxStateFileDepth);
    }

    bool Service::writeJsonFile (const juce::File& file, const juce::var& value)
    {
        // On one line: indenting costs a line per level and a few spaces per line and level,
        // which for a deep document comes to far more than the document itself.
        const auto text = juce::JSON::toString (value, true);

        // A file the next read would refuse is worth nothing; keep the old one instead.
        if ((juce::int64) text.getNumBytesAsUTF8() > maxStateFileBytes)
            return false;

        // Written to a temporary file and moved into place, so readers never see half a file.
        // A failed write is not worth bothering anyone with; the next one tries again.
        return file.replaceWithText (text);
    }

    Service::CheckTimes Service::readCheckTimes (juce::int64 now)
    {
        const juce::InterProcessLock::ScopedLockType sl (getStateLock());
        const auto stateFile = getStateFile();
        auto state = readJsonFile (stateFile);

        if (! isJsonObject (state))
            state = new juce::DynamicObject();

        juce::var cache;
        auto rewrite = false;

        auto read = [&] (const juce::Identifier& name)
        {
            auto value = state[name];

            // Written by a copy that kept its times in the cache only.
            if (! state.hasProperty (name))
            {
                if (cache.isVoid())
                    cache = readJsonFile (getFeedFile());

                value = cache[name];
            }

            const auto time = toInt64Safely (value);

            if (time > now)
            {
                state.getDynamicObject()->setProperty (name, now);
                rewrite = true;
            }

            return juce::jlimit ((juce::int64) 0, now, time);
        };

        CheckTimes times;
        times.fetchedAt = read ("fetchedAt");
        times.attemptedAt = read ("attemptedAt");

        if (rewrite)
            writeJsonFile (stateFile, state);

        return times;
    }

    void Service::recordCheck (juce::int64 now, bool succeeded)
    {
        const juce::InterProcessLock::ScopedLockType sl (getStateLock());
        const auto file = getStateFile();
        auto state = readJsonFile (file);

        if (! isJsonObject (state))
            state = new juce::DynamicObject();

        state.getDynamicObject()->setProperty ("attemptedAt", now);

        if (succeeded)
            state.getDynamicObject()->setProperty ("fetchedAt", now);

        writeJsonFile (file, state);
    }

    juce::var Service::getOrCreateObject (juce::var& object, const juce::Identifier& name)
    {
        const auto member = object[name];

        if (isJsonObject (member))
            return member;

        juce::var created (new juce::DynamicObject());

        if (auto* target = object.getDynamicObject())
            target->setProperty (name, created);

        return created;
    }

    juce::var Service::readState()
    {
        const juce::InterProcessLock::ScopedLockType sl (getStateLock());
        auto state = readJsonFile (getStateFile());

        if (! isJsonObject (state))
            state = new juce::DynamicObject();

        return state;
    }

    bool Service::isCheckingEnabled()
    {
        return (bool) readState().getProperty ("enabled", true);
    }

    bool Service::isVersionSkipped (const juce::String& productKey, const juce::String& version)
    {
        if (productKey.isEmpty())
            return false;

        const auto skipped = readState()["skipped"][juce::Identifier (productKey)].toString();

        // Skipping a version also hides every older offer; a newer one comes back.
        return skipped.isNotEmpty() && compareVersions (skipped, version) >= 0;
    }

    void Service::skipVersion (const juce::String& productKey, const juce::String& version)
    {
        if (productKey.isEmpty())
            return;

        // Read, change and write under the lock, so copies skipping at once lose nothing.
        const juce::InterProcessLock::ScopedLockType sl (getStateLock());
        const auto file = getStateFile();
        auto state = readJsonFile (file);

        if (! isJsonObject (state))
            state = new juce::DynamicObject();

        auto skipped = getOrCreateObject (state, "skipped");
        skipped.getDynamicObject()->setProperty (productKey, version);
        writeJsonFile (file, state);
    }
}
