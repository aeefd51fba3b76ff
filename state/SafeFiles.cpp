/*
 * Reads whole files under a size limit, and replaces files so that the old content stays until a
 * complete new file takes its name. A write goes through SafeReplacement: begin resolves links,
 * checks the target and opens a temporary file beside it, the caller fills the descriptor, and
 * commit sets the mode, syncs, closes and renames. fd and temporary record what is still to be
 * undone; abandon works from those two, so failures and the destructor share it. Problems come
 * back as text that follows a file's name in a sentence, empty for success.
 */
#include "state/SafeFiles.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    constexpr const char* temporaryPrefix =
        SafeReplacement::defaultPrefix;              // the maker's, for every product and the update checker
    constexpr std::size_t temporaryRandomLength = 6; // mkostemp's XXXXXX

    std::string because (const char* what, int error)
    {
        return std::string (what) + ": " + std::strerror (error);
    }

    // "a.xml" gives ".", "/a.xml" gives "/" and "/x/a.xml" gives "/x". The root needs its own case
    // because cutting before its slash would leave an empty string.
    std::string folderOf (const std::string& path)
    {
        const auto slash = path.find_last_of ('/');

        if (slash == std::string::npos)
            return ".";

        return slash == 0 ? "/" : path.substr (0, slash);
    }

    const char* kindOf (mode_t mode)
    {
        if (S_ISDIR (mode))
            return "is a folder";
        if (S_ISFIFO (mode))
            return "is a FIFO";
        if (S_ISSOCK (mode))
            return "is a socket";
        if (S_ISCHR (mode) || S_ISBLK (mode))
            return "is a device";

        return "is not a regular file";
    }

    int closeChecked (int fd)
    {
        // Linux closes the descriptor even when close reports EINTR.
        return ::close (fd) == 0 || errno == EINTR ? 0 : -1;
    }

    // A write past RLIMIT_FSIZE raises SIGXFSZ, which would end the process (and with it a
    // plug-in's host) instead of failing the write. It is held back on this thread while the
    // file is written, and one that arrived is taken back before it can be delivered.
    class FileSizeSignalHeld
    {
    public:
        FileSizeSignalHeld()
        {
            sigemptyset (&signal);
            sigaddset (&signal, SIGXFSZ);
            sigset_t pending;
            sigemptyset (&pending);
            pendingBefore = ::sigpending (&pending) == 0 && sigismember (&pending, SIGXFSZ) == 1;
            blocked = ::pthread_sigmask (SIG_BLOCK, &signal, &previous) == 0;
        }

        ~FileSizeSignalHeld()
        {
            if (! blocked)
                return;

            // Drains the signal while it is still blocked, since restoring the mask first would
            // deliver it. One that was pending before the constructor ran did not come from this
            // write and is left alone.
            if (! pendingBefore)
            {
                const timespec noWait {};
                while (::sigtimedwait (&signal, nullptr, &noWait) == SIGXFSZ)
                {
                }
            }

            ::pthread_sigmask (SIG_SETMASK, &previous, nullptr);
        }

        FileSizeSignalHeld (const FileSizeSignalHeld&) = delete;
        FileSizeSignalHeld& operator= (const FileSizeSignalHeld&) = delete;

    private:
        sigset_t signal {}, previous {};
        bool blocked = false, pendingBefore = false;
    };

    std::string writeAll (int fd, const std::string& bytes)
    {
        const char* data = bytes.data();
        std::size_t remaining = bytes.size();

        // write may take only a part: of 10 bytes it may accept 4, and the next round offers the
        // other 6. A result of zero ends the loop with an error, since repeating it might never
        // finish.
        while (remaining > 0)
        {
            const auto n = ::write (fd, data, remaining);

            if (n < 0 && errno == EINTR)
                continue;

            if (n < 0)
                return because ("cannot be written", errno);

            if (n == 0)
                return "cannot be written: the disk took no more";

            data += n;
            remaining -= (std::size_t) n;
        }

        return {};
    }
}

FileRead readRegularFile (const std::string& path, std::size_t largestSize)
{
    FileRead result;

    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open (path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);

    if (fd < 0)
    {
        result.missing = errno == ENOENT;
        result.problem = result.missing ? "does not exist" : because ("cannot be opened", errno);
        return result;
    }

    struct stat info
    {
    };

    // fstat asks about the file already open, so the checks hold for the very file the bytes come
    // from, even if the path changes meanwhile.
    if (::fstat (fd, &info) != 0)
        result.problem = because ("cannot be read", errno);
    else if (! S_ISREG (info.st_mode))
        result.problem = kindOf (info.st_mode);
    else if ((std::size_t) info.st_size > largestSize)
        result.problem = "is too large (" + std::to_string ((long long) info.st_size) + " bytes, at most " +
                         std::to_string (largestSize) + ")";
    else
    {
        // The file may grow while it is read: one byte more than allowed tells.
        result.bytes.resize (largestSize + 1);
        std::size_t done = 0;

        // With a limit of 100 the buffer holds 101 bytes: the loop stops at the end of the file or
        // at a full buffer, and done == 101 shows that the file is over the limit.
        while (done < result.bytes.size())
        {
            const auto n = ::read (fd, result.bytes.data() + done, result.bytes.size() - done);

            if (n < 0 && errno == EINTR)
                continue;

            if (n < 0)
            {
                result.problem = because ("cannot be read", errno);
                break;
            }

            if (n == 0)
                break;

            done += (std::size_t) n;
        }

        result.bytes.resize (done);

        if (result.problem.empty() && done > largestSize)
            result.problem = "is too large (more than " + std::to_string (largestSize) + " bytes)";
    }

    ::close (fd);

    if (! result.problem.empty())
        result.bytes.clear();

    return result;
}

std::string finalLinkTarget (const std::string& path)
{
    auto current = path;

    // The bound ends a loop of links. The path then returned is still a link, and begin's stat
    // fails on it.
    for (int hops = 0; hops < 40; ++hops)
    {
        struct stat info
        {
        };

        if (::lstat (current.c_str(), &info) != 0 || ! S_ISLNK (info.st_mode))
            return current;

        std::string target (PATH_MAX, '\0');
        const auto length = ::readlink (current.c_str(), target.data(), target.size());

        if (length <= 0 || (std::size_t) length >= target.size())
            return current;

        target.resize ((std::size_t) length);
        // A relative target counts from the link's folder, not from the working folder: /a/b
        // pointing to ../c becomes /a/../c.
        if (target[0] == '/')
            current = target;
        else
            current = folderOf (current).append ("/").append (target);
    }

    return current;
}

bool isSafeWriteTemporaryName (const std::string& fileName)
{
    const std::string prefix (temporaryPrefix);

    // With the default prefix of 8 characters only names of exactly 14 pass, such as
    // .bwsave-a1B2c3, which keeps the cleanup away from other hidden files.
    if (fileName.size() != prefix.size() + temporaryRandomLength || fileName.compare (0, prefix.size(), prefix) != 0)
        return false;

    for (auto i = prefix.size(); i < fileName.size(); ++i)
    {
        const auto c = fileName[i];

        if (! ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    }

    return true;
}

void removeStaleTemporaryFiles (const std::string& folder)
{
    DIR* dir = ::opendir (folder.c_str());

    if (dir == nullptr)
        return;

    const auto aMinuteAgo = std::time (nullptr) - 60;

    while (const auto* entry = ::readdir (dir))
    {
        if (! isSafeWriteTemporaryName (entry->d_name))
            continue;

        const auto path = folder + "/" + entry->d_name;
        struct stat info
        {
        };

        // lstat keeps a link of that name from being judged by its target. A file that cannot be
        // examined or removed stays, without a report.
        if (::lstat (path.c_str(), &info) == 0 && S_ISREG (info.st_mode) && info.st_mtime < aMinuteAgo)
            ::unlink (path.c_str());
    }

    ::closedir (dir);
}

SafeReplacement::~SafeReplacement()
{
    abandon();
}

// Callers pass errno as an argument, so its value is kept before abandon's close and unlink can
// change it.
std::string SafeReplacement::failed (const char* what, int error)
{
    code = error;
    abandon();
    return because (what, error);
}

std::string SafeReplacement::begin (const std::string& path, const std::string& prefix, mode_t newFileMode)
{
    abandon();
    code = 0;
    modeForNewFile = newFileMode;
    target = finalLinkTarget (path);
    // old keeps the mode and owner for commit. A missing target is the one stat failure allowed:
    // it means a new file.
    replacing = ::stat (target.c_str(), &old) == 0;

    if (! replacing && errno != ENOENT)
        return failed ("cannot be reached", errno);

    if (replacing && ! S_ISREG (old.st_mode))
        return kindOf (old.st_mode);

    // Root may write anything; a file nobody may write stays as it is for root too.
    if (replacing && ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access (target.c_str(), W_OK) != 0))
        return "is read-only";

    // The temporary file must be in the target's own folder, because rename cannot cross file
    // systems. mkostemp replaces the X characters within name, so the real path is known only
    // afterwards.
    auto name = folderOf (target) + "/" + prefix + std::string (temporaryRandomLength, 'X');
    fd = ::mkostemp (name.data(), O_CLOEXEC);

    if (fd < 0)
        return failed ("cannot be written in its folder", errno);

    temporary = name;
    return {};
}

std::string SafeReplacement::commit()
{
    if (fd < 0)
        return "cannot be written";

    // mkostemp creates the file for its owner alone (0600), so both cases set a mode; the mask
    // drops the file type, as in 0100644 to 0644. The owner goes first because changing it can
    // clear the set-user-ID and set-group-ID bits.
    if (replacing)
    {
        if (::geteuid() == 0 && ::fchown (fd, old.st_uid, old.st_gid) != 0)
            return failed ("cannot keep its owner", errno);
        if (::fchmod (fd, old.st_mode & 07777) != 0)
            return failed ("cannot keep its permissions", errno);
    }
    else if (::fchmod (fd, modeForNewFile & 07777) != 0)
        return failed ("cannot be given its permissions", errno);

    // Without this sync before the rename, a crash could leave the target's name on a file whose
    // data never reached the disk.
    if (::fsync (fd) != 0)
        return failed ("cannot be written to the disk", errno);

    // fd is given up before the close, so that abandon, called through failed, does not close the
    // same number twice.
    const int closing = fd;
    fd = -1;

    if (closeChecked (closing) != 0)
        return failed ("cannot be written", errno);

    if (::rename (temporary.c_str(), target.c_str()) != 0)
        return failed ("cannot be replaced", errno);

    temporary.clear();

    // The rename itself reaches the disk with the folder.
    if (const int dirFd = ::open (folderOf (target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirFd >= 0)
    {
        ::fsync (dirFd);
        ::close (dirFd);
    }

    return {};
}

void SafeReplacement::abandon()
{
    if (fd >= 0)
        ::close (fd);

    fd = -1;

    if (! temporary.empty())
        ::unlink (temporary.c_str());

    temporary.clear();
}

std::string writeFileSafely (const std::string& path, const std::string& bytes)
{
    SafeReplacement replacement;

    if (auto problem = replacement.begin (path); ! problem.empty())
        return problem;

    std::string problem;
    {
        const FileSizeSignalHeld held;
        problem = writeAll (replacement.descriptor(), bytes);
    }

    return problem.empty() ? replacement.commit() : problem;
}
