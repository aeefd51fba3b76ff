/*
 * Points descriptor 2 at an anonymous file for the life of a Scope, and puts the saved descriptor
 * back at its end. The constructor takes a process-wide lock that the destructor releases, so a
 * Scope must end on the thread that began it. When the capture cannot be set up, the Scope still
 * holds the lock but lines() returns nothing.
 */
#include "render/audio/StderrCapture.h"

#include "render/audio/TemporaryFiles.h"

#include <algorithm>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace StderrCapture
{
    namespace
    {
        // Recursive, so a Scope nested on the same thread does not deadlock.
        std::recursive_mutex& captureLock()
        {
            static std::recursive_mutex lock;
            return lock;
        }
    }

    FILE* terminal()
    {
        static FILE* const original = []
        {
            const int fd = ::fcntl (2, F_DUPFD_CLOEXEC, 3);
            FILE* f = fd >= 0 ? ::fdopen (fd, "w") : nullptr;

            if (f == nullptr)
                return stderr;

            std::setvbuf (f, nullptr, _IONBF, 0);
            return f;
        }();

        return original;
    }

    Scope::Scope()
    {
        // Must come before the redirection, or terminal() would duplicate the capture file.
        terminal();
        captureLock().lock();
        std::string folder;
        capture = TemporaryFiles::createAnonymous (folder);

        if (capture < 0)
            return;

        // Text buffered earlier belongs to the old destination, so it is flushed before descriptor
        // 2 changes.
        std::fflush (stderr);
        saved = ::fcntl (2, F_DUPFD_CLOEXEC, 3);

        if (saved < 0 || ::dup2 (capture, 2) < 0)
        {
            ::close (capture);
            capture = -1;
        }
    }

    Scope::~Scope()
    {
        if (capture >= 0)
        {
            // Flushed while descriptor 2 still leads to the capture, so that leftovers do not
            // reach the restored output.
            std::fflush (stderr);
            ::dup2 (saved, 2);
            ::close (capture);
        }

        if (saved >= 0)
            ::close (saved);

        captureLock().unlock();
    }

    std::vector<std::string> Scope::lines()
    {
        std::vector<std::string> result;

        if (capture < 0)
            return result;

        std::fflush (stderr);
        std::string text;
        char buffer[4096];
        off_t offset = 0;

        // pread leaves the shared offset alone. Reading stops once 65536 bytes are gathered, and
        // the truncation below discards the rest.
        for (ssize_t n; (n = ::pread (capture, buffer, sizeof (buffer), offset)) > 0 && text.size() < 65536;)
        {
            text.append (buffer, (std::size_t) n);
            offset += n;
        }

        // The descriptor's offset is shared with descriptor 2: the next line starts at 0 again.
        if (::ftruncate (capture, 0) != 0 || ::lseek (capture, 0, SEEK_SET) != 0)
            return result;

        std::size_t start = 0;
        while (start < text.size())
        {
            auto end = text.find ('\n', start);
            // A last line without a newline is still returned.
            if (end == std::string::npos)
                end = text.size();

            auto line = text.substr (start, end - start);
            while (! line.empty() && (line.back() == '\r' || line.back() == ' '))
                line.pop_back();

            line.erase (std::remove (line.begin(), line.end(), '\0'), line.end());

            if (! line.empty())
                result.push_back (line);

            start = end + 1;
        }

        return result;
    }
}
