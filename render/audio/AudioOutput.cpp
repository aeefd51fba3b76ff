#include "render/audio/AudioOutput.h"

#include "render/audio/OutputTarget.h"
#include "render/audio/StreamingWav.h"
#include "render/audio/SystemErrors.h"
#include "render/audio/TemporaryFiles.h"

#include <sndfile.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

// A WAV going into a stream as it renders: what libsndfile has written into it.
struct AudioOutput::LiveStream
{
    int fd = -1;
    sf_count_t written = 0;
    int error = 0; // errno of a write that failed
};

namespace
{
    std::string systemError (int code = errno)
    {
        return SystemErrors::describe (code);
    }

    std::string nameOf (const std::string& path)
    {
        const auto slash = path.find_last_of ('/');
        return slash == std::string::npos ? path : path.substr (slash + 1);
    }

    // Cuts a name to at most maxBytes without splitting a UTF-8 character.
    std::string shortened (std::string name, std::size_t maxBytes)
    {
        if (name.size() <= maxBytes)
            return name;

        std::size_t end = maxBytes;
        while (end > 0 && ((unsigned char) name[end] & 0xc0) == 0x80)
            --end;

        return name.substr (0, end);
    }

    bool writeAll (int fd, const char* data, std::size_t size)
    {
        while (size > 0)
        {
            const auto n = ::write (fd, data, size);

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
                return false;

            data += n;
            size -= (std::size_t) n;
        }

        return true;
    }

    // libsndfile's writes into a live stream: forward only, nothing to seek back to.
    sf_count_t liveLength (void* user)
    {
        return static_cast<AudioOutput::LiveStream*> (user)->written;
    }

    sf_count_t liveSeek (sf_count_t offset, int whence, void* user)
    {
        const auto& live = *static_cast<AudioOutput::LiveStream*> (user);
        const auto to = whence == SEEK_CUR   ? live.written + offset
                        : whence == SEEK_END ? live.written + offset
                                             : offset;
        return to == live.written ? to : -1;
    }

    sf_count_t liveRead (void*, sf_count_t, void*)
    {
        return 0;
    }

    sf_count_t liveWrite (const void* data, sf_count_t count, void* user)
    {
        auto& live = *static_cast<AudioOutput::LiveStream*> (user);

        if (live.error != 0 || ! writeAll (live.fd, static_cast<const char*> (data), (std::size_t) count))
        {
            live.error = live.error != 0 ? live.error : errno;
            return 0;
        }

        live.written += count;
        return count;
    }

    sf_count_t liveTell (void* user)
    {
        return static_cast<AudioOutput::LiveStream*> (user)->written;
    }

    // A new file gets what the process's umask leaves of 0666, as a file it created itself
    // would. Read from /proc: setting and resetting it would race the other renders' files.
    mode_t newFileMode()
    {
        std::ifstream status ("/proc/self/status");
        std::string line;

        while (std::getline (status, line))
            if (line.compare (0, 6, "Umask:") == 0)
                return 0666 & ~(mode_t) std::strtoul (line.c_str() + 6, nullptr, 8);

        return 0644;
    }

    // Held while a temporary file is created and registered, so that no signal ends the
    // process in between and leaves it behind.
    class EndingSignalsHeld
    {
    public:
        EndingSignalsHeld()
        {
            sigset_t all;
            sigfillset (&all);
            blocked = ::pthread_sigmask (SIG_BLOCK, &all, &previous) == 0;
        }

        ~EndingSignalsHeld()
        {
            if (blocked)
                ::pthread_sigmask (SIG_SETMASK, &previous, nullptr);
        }

        EndingSignalsHeld (const EndingSignalsHeld&) = delete;
        EndingSignalsHeld& operator= (const EndingSignalsHeld&) = delete;

    private:
        sigset_t previous {};
        bool blocked = false;
    };

    SF_VIRTUAL_IO liveIo { liveLength, liveSeek, liveRead, liveWrite, liveTell };

    std::string streamWriteError (int code)
    {
        return code == EPIPE ? "the reading end of the pipe was closed before the end" : systemError (code);
    }

}

std::unique_ptr<AudioOutput> AudioOutput::create (const std::string& path, int format, int channels, double sampleRate,
                                                  std::string& error)
{
    std::unique_ptr<AudioOutput> output (new AudioOutput());
    output->channels = channels;
    output->target = std::make_unique<OutputTarget>();
    auto& target = *output->target;

    if (! OutputTarget::resolve (path, target, error))
        return {};

    // A WAV goes into a stream as it renders, in the form of unknown length; a file behind a
    // descriptor gets a complete one, from where the descriptor stands.
    if (target.kind == OutputTarget::Kind::stream && ! target.streamIsFile && StreamingWav::streams (format))
    {
        const auto header = StreamingWav::header (format, channels, (int) sampleRate);

        if (! writeAll (target.streamFd, reinterpret_cast<const char*> (header.data()), header.size()))
        {
            error = streamWriteError (errno);
            return {};
        }

        output->live = std::make_unique<LiveStream>();
        output->live->fd = target.streamFd;
        SF_INFO info {};
        info.samplerate = (int) sampleRate;
        info.channels = channels;
        info.format = StreamingWav::rawFormat (format);
        output->file = sf_open_virtual (&liveIo, SFM_WRITE, &info, output->live.get());

        if (output->file == nullptr)
        {
            error = std::string ("cannot write this format (") + sf_strerror (nullptr) + ")";
            return {};
        }

        sf_command (output->file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
        return output;
    }

    // Other types complete their headers at the end: put together in $TMPDIR, then copied.
    if (target.kind == OutputTarget::Kind::stream)
    {
        output->fd = TemporaryFiles::createAnonymous (output->temporaryFolder);
    }
    else
    {
        // ".name.velmor-XXXXXX" beside the file; a long name is cut to keep within NAME_MAX.
        const std::string prefix = "." + shortened (nameOf (target.path), NAME_MAX - 1 - 8 - 6) + ".velmor-";
        const auto mode = newFileMode();
        TemporaryFiles::installSignalHandlers();
        std::string problem;
        int code = 0;
        {
            const EndingSignalsHeld held;
            problem = output->replacement.begin (target.path, prefix, mode);
            code = output->replacement.errorCode();

            if (problem.empty() && ! TemporaryFiles::track (output->replacement.temporaryPath()))
            {
                code = errno;
                problem = "cannot be registered";
                output->replacement.abandon();
            }
        }

        if (! problem.empty())
        {
            error = code != 0 ? "cannot create a temporary file (" + systemError (code) + ")" : "the file " + problem;
            return {};
        }

        output->fd = output->replacement.descriptor();
    }

    if (output->fd < 0)
    {
        error = "cannot create a temporary file in '" + output->temporaryFolder + "' (" + systemError() + ")";
        return {};
    }

    SF_INFO info {};
    info.samplerate = (int) sampleRate;
    info.channels = channels;
    info.format = format;

    output->file = sf_open_fd (output->fd, SFM_WRITE, &info, SF_FALSE);

    if (output->file == nullptr)
    {
        error = std::string ("cannot write this format (") + sf_strerror (nullptr) + ")";
        return {};
    }

    // No PEAK chunk: it holds the time of writing, and the same render should give the same bytes.
    sf_command (output->file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    sf_command (output->file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return output;
}

AudioOutput::~AudioOutput()
{
    discard();
}

void AudioOutput::discard()
{
    if (file != nullptr)
        sf_close (file);

    file = nullptr;

    // The replacement's descriptor is its own to close.
    if (fd >= 0 && fd != replacement.descriptor())
        ::close (fd);

    fd = -1;

    if (const auto temporary = replacement.temporaryPath(); ! temporary.empty())
    {
        replacement.abandon();
        TemporaryFiles::release (temporary);
    }
}

bool AudioOutput::fail (const std::string& reason)
{
    if (error.empty())
        error = reason;

    discard();
    return false;
}

std::string AudioOutput::writeFailure (const std::string& libraryReason, int code) const
{
    if (live != nullptr)
        return streamWriteError (live->error != 0 ? live->error : code);

    // The stream's copy is made in $TMPDIR: a full disk there is not the device's fault.
    if (target != nullptr && target->kind == OutputTarget::Kind::stream)
        return "cannot write the temporary copy in '" + temporaryFolder + "' (" +
               (code == ENOSPC || code == EDQUOT || code == EFBIG ? systemError (code) : libraryReason) + ")";

    return "write failed (" + libraryReason + ")";
}

bool AudioOutput::write (const float* const* channelData, int frames)
{
    if (file == nullptr)
        return false;

    if (interleavedFrames < frames)
    {
        interleaved.reset (new float[(size_t) frames * (size_t) channels]);
        interleavedFrames = frames;
    }

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            interleaved[(size_t) i * (size_t) channels + (size_t) c] = channelData[c][i];

    errno = 0;

    if (sf_writef_float (file, interleaved.get(), frames) != frames)
        return fail (writeFailure (sf_strerror (file), errno));

    framesWritten += frames;
    return true;
}

bool AudioOutput::finishFile()
{
    // A format that writes its header with the first frames (FLAC) still gets one.
    if (framesWritten == 0)
        sf_command (file, SFC_UPDATE_HEADER_NOW, nullptr, 0);

    errno = 0;
    const int result = sf_close (file);
    const int code = errno;
    file = nullptr;

    if (result != 0)
        return fail (writeFailure (sf_error_number (result), code));

    return true;
}

bool AudioOutput::commit()
{
    if (file == nullptr || ! finishFile())
        return fail ("write failed");

    auto& t = *target;

    if (live != nullptr)
        return true;

    if (t.kind == OutputTarget::Kind::stream)
    {
        char buffer[1 << 16];

        if (::lseek (fd, 0, SEEK_SET) != 0)
            return fail (systemError());

        for (;;)
        {
            const auto n = ::read (fd, buffer, sizeof (buffer));

            if (n < 0 && errno == EINTR)
                continue;

            if (n < 0)
                return fail (systemError());

            if (n == 0)
                break;

            if (! writeAll (t.streamFd, buffer, (std::size_t) n))
                return fail (errno == EPIPE ? "the reading end of the pipe was closed before the end" : systemError());
        }

        ::close (fd);
        fd = -1;
        return true;
    }

    return replaceFile();
}

bool AudioOutput::replaceFile()
{
    const auto temporary = replacement.temporaryPath();
    fd = -1;
    const auto problem = replacement.commit();
    const int code = replacement.errorCode();
    TemporaryFiles::release (temporary);

    if (problem.empty())
        return true;

    return fail (code != 0 ? systemError (code) : "the file " + problem);
}
