#include "render/audio/TemporaryFiles.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <mutex>
#include <new>
#include <sys/random.h>
#include <unistd.h>

namespace
{
    // The registered names, in nodes that are never freed, only reused, so that the signal
    // handler walks plain memory without a lock. As many as the process has files open at once.
    struct Slot
    {
        std::atomic<bool> used { false };
        std::atomic<bool> live { false };
        char path[PATH_MAX] {};
        Slot* next = nullptr;
    };

    std::atomic<Slot*> firstSlot { nullptr };

    Slot* takeSlot()
    {
        for (auto* slot = firstSlot.load(); slot != nullptr; slot = slot->next)
        {
            bool expected = false;
            if (slot->used.compare_exchange_strong (expected, true))
                return slot;
        }

        auto* slot = new (std::nothrow) Slot();

        if (slot == nullptr)
            return nullptr;

        slot->used = true;
        slot->next = firstSlot.load();

        while (! firstSlot.compare_exchange_weak (slot->next, slot))
            ;

        return slot;
    }

    // Every signal whose default action ends the process: a render it ends leaves no file.
    constexpr int endingSignals[] { SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                                    SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGALRM, SIGTERM, SIGSTKFLT,
                                    SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS };

    void removeAndDie (int signalNumber)
    {
        const int saved = errno;

        for (auto* slot = firstSlot.load(); slot != nullptr; slot = slot->next)
            if (slot->live.load())
                ::unlink (slot->path);

        // The handler was reset on entry: raised again, the signal does what it would have done.
        errno = saved;
        ::raise (signalNumber);
    }

    void installHandlers()
    {
        static std::once_flag once;

        std::call_once (once,
                        []
                        {
                            struct sigaction action
                            {
                            };
                            action.sa_handler = removeAndDie;
                            action.sa_flags = SA_RESETHAND;
                            sigemptyset (&action.sa_mask);

                            // One clean-up at a time: the others wait until the first has ended the process.
                            for (int s : endingSignals)
                                sigaddset (&action.sa_mask, s);

                            for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
                                sigaddset (&action.sa_mask, s);

                            // Only where the signal would end the process: one the caller ignores
                            // (nohup's SIGHUP) stays ignored, and a handler already in place (a
                            // sanitizer's) keeps its signal.
                            auto install = [&action] (int s)
                            {
                                struct sigaction previous
                                {
                                };
                                if (sigaction (s, nullptr, &previous) == 0 && (previous.sa_flags & SA_SIGINFO) == 0 &&
                                    previous.sa_handler == SIG_DFL)
                                    sigaction (s, &action, nullptr);
                            };

                            for (int s : endingSignals)
                                install (s);

                            for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
                                install (s);

                            // A closed pipe and a file-size limit are write errors to report.
                            std::signal (SIGPIPE, SIG_IGN);
                            std::signal (SIGXFSZ, SIG_IGN);
                        });
    }

    std::string randomName()
    {
        static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        unsigned char bytes[12];

        if (getrandom (bytes, sizeof (bytes), 0) != (ssize_t) sizeof (bytes))
            return {};

        std::string name;
        for (auto b : bytes)
            name += alphabet[b % (sizeof (alphabet) - 1)];

        return name;
    }
}

void TemporaryFiles::installSignalHandlers()
{
    installHandlers();
}

int TemporaryFiles::createAnonymous (std::string& folder)
{
    const char* tmp = std::getenv ("TMPDIR");
    folder = tmp != nullptr && *tmp != 0 ? tmp : "/tmp";

    const int fd = ::open (folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR))
        return fd;

    std::string path;
    const int fallback = createExclusive (folder, ".velmor-", path);

    if (fallback >= 0)
    {
        const int saved = errno;
        ::unlink (path.c_str());
        release (path);
        errno = saved;
    }

    return fallback;
}

int TemporaryFiles::createExclusive (const std::string& folder, const std::string& prefix, std::string& path)
{
    installHandlers();

    auto* slot = takeSlot();

    if (slot == nullptr)
    {
        errno = ENOMEM;
        return -1;
    }

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto name = randomName();
        path = folder;
        path.append ("/").append (prefix).append (name);

        if (name.empty() || path.size() >= sizeof (slot->path))
        {
            errno = name.empty() ? EIO : ENAMETOOLONG;
            break;
        }

        std::memcpy (slot->path, path.c_str(), path.size() + 1);

        // O_EXCL with O_CREAT follows no link and opens no file that is already there.
        const int fd = ::open (path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

        if (fd >= 0)
        {
            slot->live = true;
            return fd;
        }

        if (errno != EEXIST)
            break;
    }

    const int saved = errno;
    slot->used = false;
    errno = saved;
    return -1;
}

bool TemporaryFiles::track (const std::string& path)
{
    installHandlers();

    if (path.size() >= sizeof (Slot::path))
    {
        errno = ENAMETOOLONG;
        return false;
    }

    auto* slot = takeSlot();

    if (slot == nullptr)
    {
        errno = ENOMEM;
        return false;
    }

    std::memcpy (slot->path, path.c_str(), path.size() + 1);
    slot->live = true;
    return true;
}

void TemporaryFiles::release (const std::string& path)
{
    for (auto* slot = firstSlot.load(); slot != nullptr; slot = slot->next)
    {
        if (slot->live.load() && path == slot->path)
        {
            slot->live = false;
            slot->used = false;
            return;
        }
    }
}
