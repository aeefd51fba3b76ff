#include "update/UpdateService.h"

#include "update/JsonCheck.h"
#include "update/Versions.h"

#include "state/SafeFiles.h"

#include <atomic>
#include <cerrno>
#include <iostream>
#include <cstdlib>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace bwupdate
{
    namespace
    {
        // This process's side of the lock: one thread at a time, and the same thread again
        // without waiting for itself.
        std::recursive_mutex& threadLock()
        {
            static std::recursive_mutex lock;
            return lock;
        }

        // Polled, like the file lock. A timed wait on the steady clock would go through
        // pthread_mutex_clocklock, which ThreadSanitizer's runtime does not intercept (GCC 12,
        // clang 14): it would take every unlock for a fault and check nothing the lock guards.
        bool takeThreadLock (std::chrono::steady_clock::time_point deadline)
        {
            while (! threadLock().try_lock())
            {
                if (std::chrono::steady_clock::now() >= deadline)
                    return false;

                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }

            return true;
        }

        thread_local int depth = 0;

        // A HOME that is set but empty counts as unset (the framework would take it for the
        // filesystem's root): the account's own home folder.
        juce::File userConfigFolder()
        {
            if (const char* home = std::getenv ("HOME"); home != nullptr && *home == 0)
                if (const auto* account = ::getpwuid (::getuid()); account != nullptr && account->pw_dir != nullptr)
                    return juce::File (juce::String::fromUTF8 (account->pw_dir)).getChildFile (".config");

            return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
        }
    }

    Service::StateLock::StateLock (int timeoutMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

        if (! takeThreadLock (deadline))
            return;

        entered = true;

        if (depth++ > 0)
        {
            held = true;
            return;
        }

        // The lock file lives in the user's own state folder: no other user can make or hold it.
        const auto path = getStateDirectory().getChildFile (".BrimwoldUpdatesState.lock").getFullPathName();
        fd = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);

        if (fd < 0)
            return;

        struct flock range
        {
        };
        range.l_type = F_WRLCK;
        range.l_whence = SEEK_SET;

        while (! (held = ::fcntl (fd, F_SETLK, &range) == 0) &&
               (errno == EACCES || errno == EAGAIN || errno == EINTR) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    Service::StateLock::~StateLock()
    {
        if (! entered)
            return;

        if (--depth == 0 && fd >= 0)
            ::close (fd); // releases the file lock

        threadLock().unlock();
    }

    juce::File Service::getStateDirectory()
    {
        const auto overrideDir = juce::SystemStats::getEnvironmentVariable ("BRIMWOLD_UPDATE_DIR", {}).trim();

        auto dir = (overrideDir.isNotEmpty() && juce::File::isAbsolutePath (overrideDir))
                       ? juce::File (overrideDir)
                       : userConfigFolder().getChildFile ("Brimwold").getChildFile ("Updates");

        if (! dir.isDirectory())
            dir.createDirectory();

        // What a write killed halfway left behind, once per process.
        static std::once_flag cleaned;
        std::call_once (cleaned, [&dir] { removeStaleTemporaryFiles (dir.getFullPathName().toStdString()); });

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
        if (file.getFullPathName().isEmpty())
            return {};

        // Only a regular file: a FIFO put in its place would wait for a writer, a device never end.
        const auto read = readRegularFile (file.getFullPathName().toStdString(), (std::size_t) maxStateFileBytes);

        return read.bytes.empty()
                   ? juce::var()
                   : parseCheckedJson (juce::String::fromUTF8 (read.bytes.data(), (int) read.bytes.size()),
                                       maxStateFileDepth);
    }

    bool Service::writeJsonFile (const juce::File& file, const juce::var& value)
    {
        // On one line: indenting costs a line per level and a few spaces per line and level,
        // which for a deep document comes to far more than the document itself.
        const auto text = juce::JSON::toString (value, true);

        // A file the next read would refuse is worth nothing; keep the old one instead.
        if ((juce::int64) text.getNumBytesAsUTF8() > maxStateFileBytes)
            return false;

        // Readers never see half a file, and a full disk leaves the old file as it was. The
        // window is no place for it (the next write tries again); one line on stderr per
        // process says what went wrong.
        const auto problem = writeFileSafely (file.getFullPathName().toStdString(), text.toStdString());

        if (problem.empty())
            return true;

        static std::atomic<bool> told { false };

        if (! told.exchange (true))
            std::cerr << "Not saved: " << file.getFullPathName() << " " << problem << std::endl;

        return false;
    }

    CheckTimes Service::readCheckTimes (juce::int64 now)
    {
        const StateLock sl;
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
        const StateLock sl;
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
        auto member = object[name];

        if (isJsonObject (member))
            return member;

        juce::var created (new juce::DynamicObject());

        if (auto* target = object.getDynamicObject())
            target->setProperty (name, created);

        return created;
    }

    juce::var Service::readState()
    {
        const StateLock sl;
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

        return bwupdate::isVersionSkipped (readState()["skipped"], productKey, version);
    }

    void Service::skipVersion (const juce::String& productKey, const juce::String& version)
    {
        if (productKey.isEmpty())
            return;

        // Read, change and write under the lock, so copies skipping at once lose nothing.
        const StateLock sl;
        const auto file = getStateFile();
        auto state = readJsonFile (file);

        if (! isJsonObject (state))
            state = new juce::DynamicObject();

        auto skipped = getOrCreateObject (state, "skipped");
        skipped.getDynamicObject()->setProperty (productKey, version);
        writeJsonFile (file, state);
    }
}
