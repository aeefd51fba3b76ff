#include "UpdateService.h"

#include "Versions.h"

namespace bwupdate
{
    namespace
    {
        constexpr juce::int64 maxStateFileBytes = 2 * 1024 * 1024;
    }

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

        return juce::JSON::parse (file.loadFileAsString());
    }

    void Service::writeJsonFile (const juce::File& file, const juce::var& value)
    {
        // Written to a temporary file and moved into place, so readers never see half a file.
        // A failed write is not worth bothering anyone with; the next one tries again.
        file.replaceWithText (juce::JSON::toString (value));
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
