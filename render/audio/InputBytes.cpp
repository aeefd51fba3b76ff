/*
 * Gives random access to a run of input bytes, whether they come from a file, a stream or memory.
 * Opening by path leads into opening by descriptor, which spools a stream that cannot seek into an
 * anonymous file, so that later reads need only one kind of descriptor. Reads take offsets
 * relative to where the input began and are cut at the length fixed on opening. The object closes
 * its descriptor when destroyed.
 */
#include "render/audio/InputBytes.h"

#include "render/audio/SystemErrors.h"
#include "render/audio/TemporaryFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
    // Reads until the buffer is full or the stream ends; -1 on an error.
    ssize_t readFully (int fd, unsigned char* buffer, std::size_t size)
    {
        // A pipe may hand over less than was asked for, so the loop goes on; a result shorter than
        // size therefore means the stream ended.
        std::size_t done = 0;

        while (done < size)
        {
            const auto n = ::read (fd, buffer + done, size - done);

            if (n < 0 && errno == EINTR)
                continue;

            if (n < 0)
                return -1;

            if (n == 0)
                break;

            done += (std::size_t) n;
        }

        return (ssize_t) done;
    }

    bool writeFully (int fd, const unsigned char* data, std::size_t size)
    {
        while (size > 0)
        {
            const auto written = ::write (fd, data, size);

            if (written < 0 && errno == EINTR)
                continue;

            if (written <= 0)
            {
                // A write that returns 0 sets no errno, yet the caller builds its message from
                // errno.
                if (written == 0)
                    errno = ENOSPC;

                return false;
            }

            data += written;
            size -= (std::size_t) written;
        }

        return true;
    }

    // Copies a stream that cannot seek into an anonymous file, which can; its first bytes are
    // checked before anything is copied.
    int spoolStream (int streamFd, const InputBytes::FirstBytesCheck& check, std::string& error)
    {
        std::vector<unsigned char> buffer (InputBytes::firstBytes);
        auto n = readFully (streamFd, buffer.data(), buffer.size());

        if (n < 0)
            return (error = SystemErrors::describe (errno), -1);

        // A stream shorter than the buffer is checked with the n bytes it had, even when n is 0.
        if (check)
            if (auto reason = check (buffer.data(), (std::size_t) n); ! reason.empty())
                return (error = std::move (reason), -1);

        std::string folder;
        const int copy = TemporaryFiles::createAnonymous (folder);

        if (copy < 0)
        {
            error = "cannot make a temporary copy of the stream in '" + folder + "' (" +
                    SystemErrors::describe (errno) + ")";
            return -1;
        }

        // The block already read for the check is written first, because the stream cannot give it
        // again. The loop ends with n at 0 for the end of the stream or below 0 for a read error,
        // told apart afterwards.
        while (n > 0)
        {
            if (! writeFully (copy, buffer.data(), (std::size_t) n))
            {
                // The message is built before close, which may change errno.
                error = "cannot make a temporary copy of the stream in '" + folder + "' (" +
                        SystemErrors::describe (errno) + ")";
                ::close (copy);
                return -1;
            }

            n = readFully (streamFd, buffer.data(), buffer.size());
        }

        if (n < 0)
        {
            error = SystemErrors::describe (errno);
            ::close (copy);
            return -1;
        }

        return copy;
    }
}

std::unique_ptr<InputBytes> InputBytes::openFile (const std::string& path, const FirstBytesCheck& check,
                                                  std::string& error)
{
    // Standard input is duplicated, so closing the input later leaves descriptor 0 open. The
    // duplicate is numbered 3 or higher and shares its file offset with the original.
    const int fd = path == "-" ? ::fcntl (0, F_DUPFD_CLOEXEC, 3) : ::open (path.c_str(), O_RDONLY | O_CLOEXEC);

    if (fd < 0)
    {
        error = errno == ENOENT ? "no such file" : SystemErrors::describe (errno);
        return {};
    }

    return openDescriptor (fd, check, error);
}

std::unique_ptr<InputBytes> InputBytes::openDescriptor (int fd, const FirstBytesCheck& check, std::string& error)
{
    std::unique_ptr<InputBytes> input (new InputBytes());
    // From here the input owns fd, so each early return below closes it through the destructor.
    input->fd = fd;
    struct stat info
    {
    };

    if (::fstat (fd, &info) != 0)
        return (error = SystemErrors::describe (errno), nullptr);

    if (S_ISDIR (info.st_mode))
        return (error = "it is a directory", nullptr);

    // Regular files and block devices skip the probe; anything else counts as a stream only if
    // lseek fails on it.
    if (! S_ISREG (info.st_mode) && ! S_ISBLK (info.st_mode) && ::lseek (fd, 0, SEEK_CUR) < 0)
    {
        input->stream = true;
        // The copy takes the stream's place as the owned descriptor, and the stream itself is
        // closed whether or not the copy succeeded. On failure this holds -1, which the destructor
        // leaves alone.
        input->fd = spoolStream (fd, check, error);
        ::close (fd);

        if (input->fd < 0)
            return {};

        if (::fstat (input->fd, &info) != 0)
            return (error = SystemErrors::describe (errno), nullptr);
    }

    // A seekable descriptor is read from where it stands, as a shell redirection expects.
    const auto start = input->stream ? 0 : ::lseek (input->fd, 0, SEEK_CUR);
    // Seeking to the end moves the offset, so start has to be read first.
    const auto end = S_ISREG (info.st_mode) ? info.st_size : ::lseek (input->fd, 0, SEEK_END);

    if (start < 0 || end < start)
        return (error = "cannot tell its length", nullptr);

    // For a file of 1000 bytes whose descriptor stands at 44, base is 44 and length 956; offset 0
    // then means byte 44 of the file.
    input->base = (std::uint64_t) start;
    input->length = (std::uint64_t) (end - start);
    return input;
}

std::unique_ptr<InputBytes> InputBytes::openMemory (const void* data, std::size_t size)
{
    std::unique_ptr<InputBytes> input (new InputBytes());
    input->data = static_cast<const unsigned char*> (data);
    input->length = size;
    return input;
}

InputBytes::~InputBytes()
{
    if (fd >= 0)
        ::close (fd);
}

std::size_t InputBytes::readAt (std::uint64_t offset, void* destination, std::size_t count) const
{
    // Returning early also keeps the subtraction below from wrapping around.
    if (offset >= length)
        return 0;

    // With a length of 100, asking for 64 bytes at offset 90 gives 10.
    count = (std::size_t) std::min<std::uint64_t> (count, length - offset);

    if (data != nullptr)
    {
        std::memcpy (destination, data + offset, count);
        return count;
    }

    std::size_t done = 0;

    while (done < count)
    {
        // pread takes its position as an argument and leaves the descriptor's own offset alone, so
        // reads do not depend on their order.
        const auto n =
            ::pread (fd, static_cast<char*> (destination) + done, count - done, (off_t) (base + offset + done));

        if (n < 0 && errno == EINTR)
            continue;

        // An error or an early end of the file yields the bytes read so far; the caller sees only
        // a short count.
        if (n <= 0)
            break;

        done += (std::size_t) n;
    }

    return done;
}
