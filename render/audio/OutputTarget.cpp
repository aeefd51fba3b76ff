#include "render/audio/OutputTarget.h"

#include "render/audio/OutputNames.h"
#include "render/audio/SystemErrors.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace
{
    std::string folderOf (const std::string& path)
    {
        const auto slash = path.find_last_of ('/');
        if (slash == std::string::npos)
            return ".";

        return slash == 0 ? "/" : path.substr (0, slash);
    }

    // Written into as a stream, never replaced.
    bool isStreamKind (mode_t mode)
    {
        return S_ISCHR (mode) || S_ISFIFO (mode) || S_ISSOCK (mode);
    }

    bool resolveDescriptor (int descriptor, OutputTarget& target, std::string& error)
    {
        struct stat info
        {
        };

        if (::fstat (descriptor, &info) != 0)
            return (error = descriptor == 1 ? "there is no standard output" : SystemErrors::describe (errno), false);

        if (S_ISDIR (info.st_mode))
            return (error = "it is a directory", false);

        if (::isatty (descriptor) != 0)
            return (error = "it is a terminal; send the audio into a file or a pipe", false);

        target.kind = OutputTarget::Kind::stream;
        target.streamIsFile = S_ISREG (info.st_mode);
        target.streamFd = ::fcntl (descriptor, F_DUPFD_CLOEXEC, 3);
        return target.streamFd >= 0 || (error = SystemErrors::describe (errno), false);
    }

}

bool OutputTarget::resolve (const std::string& path, OutputTarget& target, std::string& error)
{
    target.path = path;

    // "-", /dev/stdout, /proc/self/fd/N: the descriptor itself, whatever is behind it (a
    // pipe or socket has no name a link could lead to).
    if (const auto descriptor = OutputNames::descriptorNamed (path))
        return resolveDescriptor (*descriptor, target, error);

    struct stat info
    {
    };

    if (::lstat (path.c_str(), &info) != 0)
    {
        if (errno != ENOENT)
            return (error = SystemErrors::describe (errno), false);

        struct stat folder
        {
        };
        if (::stat (folderOf (path).c_str(), &folder) != 0 || ! S_ISDIR (folder.st_mode))
            return (error = "no such directory", false);

        return true;
    }

    if (S_ISLNK (info.st_mode))
    {
        if (::stat (path.c_str(), &info) != 0)
            return (error = errno == ENOENT ? "it is a symbolic link to a file that does not exist"
                                            : SystemErrors::describe (errno),
                    false);

        // A regular file is replaced under its real name; a stream is opened through the link.
        char resolved[PATH_MAX];

        if (! isStreamKind (info.st_mode) && ::realpath (path.c_str(), resolved) == nullptr)
            return (error = SystemErrors::describe (errno), false);

        if (! isStreamKind (info.st_mode))
            target.path = resolved;
    }

    if (S_ISDIR (info.st_mode))
        return (error = "it is a directory", false);

    if (S_ISSOCK (info.st_mode))
        return (error = "it is a socket; connect to it and write into the connection", false);

    if (isStreamKind (info.st_mode))
    {
        target.kind = OutputTarget::Kind::stream;

        // Blocks until a FIFO has a reader, as a shell redirection does.
        target.streamFd = ::open (target.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);

        if (target.streamFd < 0)
            return (error = SystemErrors::describe (errno), false);

        if (::isatty (target.streamFd) != 0)
            return (error = "it is a terminal; send the audio into a file or a pipe", false);

        return true;
    }

    if (! S_ISREG (info.st_mode))
        return (error = "it is neither a regular file nor a character device or FIFO", false);

    // The rename would replace the file whatever its permissions, so they are checked here:
    // a file nobody may write is refused even for root, who could write it (its owner
    // marked it as not to change); otherwise the user's own permission decides.
    if ((info.st_mode & 0222) == 0 || ::access (target.path.c_str(), W_OK) != 0)
        return (error = "the file is read-only", false);

    target.exists = true;
    target.existing = info;
    return true;
}

std::string OutputTarget::folder() const
{
    return folderOf (path);
}

OutputTarget::~OutputTarget()
{
    if (streamFd >= 0)
        ::close (streamFd);
}
