#include "render/audio/AudioInput.h"

#include "render/audio/ContainerChecks.h"
#include "render/audio/StderrCapture.h"
#include "render/audio/TemporaryFiles.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <cctype>
#include <cmath>
#include <cstring>

struct AudioInput::Source
{
    // Memory, or a seekable descriptor read with pread.
    const unsigned char* data = nullptr;
    int fd = -1;
    std::uint64_t base = 0; // where the file starts in the descriptor
    sf_count_t size = 0;
    sf_count_t position = 0;

    ~Source()
    {
        if (fd >= 0)
            ::close (fd);
    }

    std::size_t readAt (std::uint64_t offset, void* destination, std::size_t count) const
    {
        if (offset >= (std::uint64_t) size)
            return 0;

        count = (std::size_t) std::min<std::uint64_t> (count, (std::uint64_t) size - offset);

        if (data != nullptr)
        {
            std::memcpy (destination, data + offset, count);
            return count;
        }

        std::size_t done = 0;
        while (done < count)
        {
            const auto n =
                ::pread (fd, static_cast<char*> (destination) + done, count - done, (off_t) (base + offset + done));

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
                break;

            done += (std::size_t) n;
        }

        return done;
    }
};

namespace
{
    sf_count_t sourceLength (void* user)
    {
        return static_cast<AudioInput::Source*> (user)->size;
    }
    sf_count_t sourceTell (void* user)
    {
        return static_cast<AudioInput::Source*> (user)->position;
    }

    sf_count_t sourceSeek (sf_count_t offset, int whence, void* user)
    {
        auto& s = *static_cast<AudioInput::Source*> (user);
        const sf_count_t base = whence == SEEK_CUR ? s.position : whence == SEEK_END ? s.size : 0;

        if (offset < -base || offset > s.size - base)
            return -1;

        s.position = base + offset;
        return s.position;
    }

    sf_count_t sourceRead (void* destination, sf_count_t count, void* user)
    {
        auto& s = *static_cast<AudioInput::Source*> (user);

        if (count <= 0)
            return 0;

        const auto n = (sf_count_t) s.readAt ((std::uint64_t) s.position, destination, (std::size_t) count);
        s.position += n;
        return n;
    }

    sf_count_t sourceWrite (const void*, sf_count_t, void*)
    {
        return 0;
    }

    std::string reasonOf (int code = errno)
    {
        return std::strerror (code);
    }

    bool isMpeg (int format)
    {
        return (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG;
    }

    // Copies a stream that cannot seek into an anonymous file, which can.
    int spoolStream (int streamFd, std::string& error)
    {
        std::string folder;
        const int copy = TemporaryFiles::createAnonymous (folder);

        if (copy < 0)
        {
            error = "cannot make a temporary copy of the stream in '" + folder + "' (" + reasonOf() + ")";
            return -1;
        }

        std::vector<char> buffer (1 << 16);

        for (;;)
        {
            const auto n = ::read (streamFd, buffer.data(), buffer.size());

            if (n < 0 && errno == EINTR)
                continue;

            if (n < 0)
            {
                error = reasonOf();
                ::close (copy);
                return -1;
            }

            if (n == 0)
                return copy;

            for (const char* p = buffer.data(); p < buffer.data() + n;)
            {
                const auto written = ::write (copy, p, (std::size_t) (buffer.data() + n - p));

                if (written < 0 && errno == EINTR)
                    continue;

                if (written <= 0)
                {
                    error = "cannot make a temporary copy of the stream in '" + folder + "' (" +
                            reasonOf (written == 0 ? ENOSPC : errno) + ")";
                    ::close (copy);
                    return -1;
                }

                p += written;
            }
        }
    }

    // libsndfile's messages read "Error : something." or "Something." as sentences.
    std::string plainReason (const char* message)
    {
        std::string text = message != nullptr ? message : "unknown error";

        for (const char* prefix : { "Error : ", "Error: ", "ERROR : " })
            if (text.rfind (prefix, 0) == 0)
                text.erase (0, std::strlen (prefix));

        while (! text.empty() && (text.back() == '.' || text.back() == '\n' || text.back() == ' '))
            text.pop_back();

        // "Format not recognised" reads on as "format not recognised"; "FLAC ..." stays.
        if (text.size() > 1 && std::islower ((unsigned char) text[1]))
            text[0] = (char) std::tolower ((unsigned char) text[0]);

        return text;
    }

    // Bytes per sample of the encodings whose samples all have one size; 0 for the others.
    int fixedSampleBytes (int format)
    {
        switch (format & SF_FORMAT_SUBMASK)
        {
            case SF_FORMAT_PCM_S8:
            case SF_FORMAT_PCM_U8:
            case SF_FORMAT_ULAW:
            case SF_FORMAT_ALAW:
                return 1;
            case SF_FORMAT_PCM_16:
                return 2;
            case SF_FORMAT_PCM_24:
                return 3;
            case SF_FORMAT_PCM_32:
            case SF_FORMAT_FLOAT:
                return 4;
            case SF_FORMAT_DOUBLE:
                return 8;
            default:
                return 0;
        }
    }

    SF_CHUNK_ITERATOR* findChunk (SNDFILE* file, const char* id, SF_CHUNK_INFO& info)
    {
        SF_CHUNK_INFO wanted {};
        std::strncpy (wanted.id, id, sizeof (wanted.id) - 1);
        wanted.id_size = (unsigned) std::strlen (id);

        auto* iterator = sf_get_chunk_iterator (file, &wanted);
        info = {};

        if (iterator == nullptr || sf_get_chunk_size (iterator, &info) != SF_ERR_NO_ERROR)
            return nullptr;

        return iterator;
    }

    // The size the header gives for the first chunk with this id (not what the file holds).
    std::optional<std::uint32_t> declaredChunkSize (SNDFILE* file, const char* id)
    {
        SF_CHUNK_INFO info;
        if (findChunk (file, id, info) == nullptr)
            return std::nullopt;

        return info.datalen;
    }

    // The body of a small chunk (a format description), as libsndfile's parser recorded it.
    std::optional<std::vector<unsigned char>> smallChunk (SNDFILE* file, const char* id)
    {
        SF_CHUNK_INFO info;
        auto* iterator = findChunk (file, id, info);

        if (iterator == nullptr || info.datalen == 0 || info.datalen > 4096)
            return std::nullopt;

        std::vector<unsigned char> body (info.datalen);
        info.data = body.data();

        if (sf_get_chunk_data (iterator, &info) != SF_ERR_NO_ERROR)
            return std::nullopt;

        return body;
    }

    std::uint32_t bigEndian32 (const unsigned char* p)
    {
        return (std::uint32_t) p[0] << 24 | (std::uint32_t) p[1] << 16 | (std::uint32_t) p[2] << 8 | p[3];
    }

    std::uint16_t read16 (const unsigned char* p, bool bigEndian)
    {
        return bigEndian ? (std::uint16_t) (p[0] << 8 | p[1]) : (std::uint16_t) (p[1] << 8 | p[0]);
    }
}

AudioInput::AudioInput() = default;

std::unique_ptr<AudioInput> AudioInput::openFile (const std::string& path, std::string& error)
{
    const int fd = path == "-" ? ::fcntl (0, F_DUPFD_CLOEXEC, 3) : ::open (path.c_str(), O_RDONLY | O_CLOEXEC);

    if (fd < 0)
    {
        error = errno == ENOENT ? "no such file" : reasonOf();
        return {};
    }

    return openDescriptor (fd, error);
}

std::unique_ptr<AudioInput> AudioInput::openDescriptor (int fd, std::string& error)
{
    auto source = std::make_unique<Source>();
    source->fd = fd;
    struct stat info
    {
    };

    if (::fstat (fd, &info) != 0)
        return (error = reasonOf(), nullptr);

    if (S_ISDIR (info.st_mode))
        return (error = "it is a directory", nullptr);

    bool stream = false;

    if (! S_ISREG (info.st_mode) && ! S_ISBLK (info.st_mode) && ::lseek (fd, 0, SEEK_CUR) < 0)
    {
        stream = true;
        source->fd = spoolStream (fd, error);
        ::close (fd);

        if (source->fd < 0)
            return {};

        if (::fstat (source->fd, &info) != 0)
            return (error = reasonOf(), nullptr);
    }

    // A seekable descriptor is read from where it stands, as a shell redirection expects.
    const auto start = stream ? 0 : ::lseek (source->fd, 0, SEEK_CUR);
    const auto end = S_ISREG (info.st_mode) ? info.st_size : ::lseek (source->fd, 0, SEEK_END);

    if (start < 0 || end < start)
        return (error = "cannot tell its length", nullptr);

    source->base = (std::uint64_t) start;
    source->size = end - start;

    auto input = openSource (std::move (source), error);

    if (input != nullptr)
        input->stream = stream;

    return input;
}

std::unique_ptr<AudioInput> AudioInput::openMemory (const void* data, std::size_t size, std::string& error)
{
    auto source = std::make_unique<Source>();
    source->data = static_cast<const unsigned char*> (data);
    source->size = (sf_count_t) size;
    return openSource (std::move (source), error);
}

std::unique_ptr<AudioInput> AudioInput::openSource (std::unique_ptr<Source> source, std::string& error)
{
    std::unique_ptr<AudioInput> input (new AudioInput());
    input->source = std::move (source);

    SF_VIRTUAL_IO io { sourceLength, sourceSeek, sourceRead, sourceWrite, sourceTell };
    SF_INFO info {};

    {
        StderrCapture::Scope capture;
        input->file = sf_open_virtual (&io, SFM_READ, &info, input->source.get());
        input->warnings = capture.lines();
    }

    if (input->file == nullptr)
    {
        error = "not a readable audio file (" + plainReason (sf_strerror (nullptr)) + ")";
        return {};
    }

    return input->open (error) ? std::move (input) : nullptr;
}

AudioInput::~AudioInput()
{
    if (file != nullptr)
        sf_close (file);
}

std::vector<std::string> AudioInput::takeWarnings()
{
    return std::exchange (warnings, {});
}

bool AudioInput::open (std::string& openError)
{
    SF_INFO info {};
    sf_command (file, SFC_GET_CURRENT_SF_INFO, &info, sizeof (info));
    channels = info.channels;
    format = info.format;
    sampleRate = info.samplerate;

    if (channels < 1 || channels > 2)
    {
        openError = "it has " + std::to_string (channels) + " channels; only mono and stereo files can be processed";
        return false;
    }

    // The tape needs 0.12 s of delay line per channel: an absurd rate in a damaged header
    // would ask for gigabytes.
    if (! (sampleRate > 0.0 && sampleRate <= 768000.0))
    {
        openError =
            "unsupported sample rate (" + std::to_string (info.samplerate) + " Hz); up to 768 kHz can be processed";
        return false;
    }

    // libsndfile says SF_COUNT_MAX when a stream does not declare its length.
    if (info.frames >= 0 && info.frames < SF_COUNT_MAX)
        declaredFrames = info.frames;

    return checkHeaderAgainstData (openError);
}

// libsndfile trims a data chunk that runs past the end of the file to what is there, and
// reads an Ogg stream up to where its pages stop; the container's own figures and marks tell
// a file cut short (or a damaged length) from a complete one.
bool AudioInput::checkHeaderAgainstData (std::string& openError)
{
    const int major = format & SF_FORMAT_TYPEMASK;
    const int sampleBytes = fixedSampleBytes (format);
    const auto available = declaredFrames.value_or (0);
    const auto bytesPerFrame = (std::uint64_t) channels * (std::uint64_t) sampleBytes;
    std::optional<std::uint64_t> promised;

    const auto& s = *source;
    const ContainerChecks::ReadAt readAt = [&s] (std::uint64_t offset, void* destination, std::size_t size)
    { return s.readAt (offset, destination, size); };
    const auto fileSize = (std::uint64_t) s.size;

    if (major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX)
    {
        const bool bigEndian = (format & SF_FORMAT_ENDMASK) == SF_ENDIAN_BIG; // RIFX

        // A block size that is not whole samples means the data would be misread.
        if (const auto fmt = smallChunk (file, "fmt "); fmt.has_value() && fmt->size() >= 16 && sampleBytes > 0)
        {
            const int blockAlign = read16 (fmt->data() + 12, bigEndian);
            const int bits = read16 (fmt->data() + 14, bigEndian);

            if (blockAlign != channels * sampleBytes)
            {
                openError = "inconsistent header: " + std::to_string (bits) + "-bit samples in blocks of " +
                            std::to_string (blockAlign) + " bytes for " + std::to_string (channels) + " channel(s)";
                return false;
            }
        }

        // 0xFFFFFFFF is what programs writing to a pipe put there: length unknown.
        const auto dataBytes = declaredChunkSize (file, "data");

        if (dataBytes.has_value() && *dataBytes != 0xFFFFFFFFu && sampleBytes > 0)
            promised = *dataBytes / bytesPerFrame;
    }
    else if (major == SF_FORMAT_RF64 && sampleBytes > 0)
    {
        if (const auto dataBytes = ContainerChecks::rf64DataBytes (readAt))
            promised = *dataBytes / bytesPerFrame;
    }
    else if (major == SF_FORMAT_W64 && sampleBytes > 0)
    {
        if (const auto dataBytes = ContainerChecks::wave64DataBytes (readAt, fileSize))
            promised = *dataBytes / bytesPerFrame;
    }
    else if (major == SF_FORMAT_AIFF)
    {
        if (const auto comm = smallChunk (file, "COMM"); comm.has_value() && comm->size() >= 6)
            promised = bigEndian32 (comm->data() + 2);
    }
    else if (major == SF_FORMAT_OGG)
    {
        if (const auto damage = ContainerChecks::oggDamage (readAt, fileSize); ! damage.empty())
        {
            openError = damage;
            return false;
        }
    }
    else if (major == SF_FORMAT_MPEG)
    {
        // Without a stated count the length is an estimate from the file's size.
        lengthIsExact = ContainerChecks::mpegStatesItsLength (readAt, fileSize);
    }

    if (promised.has_value() && *promised > (std::uint64_t) available)
    {
        openError = "the header promises " + std::to_string (*promised) + " frames but the file holds " +
                    std::to_string (available) + " (cut short or damaged)";
        return false;
    }

    return true;
}

bool AudioInput::fail (const std::string& reason)
{
    error = reason;
    finished = true;
    return false;
}

// At the end of the data: everything the header declared arrived, and the decoder met no
// damage on the way. (libsndfile's FLAC decoder reports lost sync, bad frames and channel
// changes only in its log, and may still hand out a full count of frames.)
bool AudioInput::checkTheEnd()
{
    finished = true;

    if (sf_error (file) != SF_ERR_NO_ERROR)
        return fail ("damaged data (" + plainReason (sf_strerror (file)) + ")");

    std::vector<char> log (65536);
    sf_command (file, SFC_GET_LOG_INFO, log.data(), (int) log.size());
    log.back() = 0;

    for (const char* line = log.data(); *line != 0;)
    {
        const char* end = std::strchr (line, '\n');
        const std::string text (line, end != nullptr ? (size_t) (end - line) : std::strlen (line));

        // Reading on at the very end of a complete file is no damage (an empty WAV says so).
        const bool complete = declaredFrames.has_value() && framesRead >= *declaredFrames;
        const bool shortReadAtTheEnd = complete && text.find ("short count") != std::string::npos;

        if ((text.rfind ("Error", 0) == 0 || text.rfind ("ERROR", 0) == 0) && ! shortReadAtTheEnd)
        {
            auto reason = plainReason (text.c_str());
            const std::string flacStatus = "FLAC__STREAM_DECODER_ERROR_STATUS_";

            if (reason.rfind (flacStatus, 0) == 0)
            {
                reason.erase (0, flacStatus.size());
                std::transform (reason.begin(), reason.end(), reason.begin(),
                                [] (char c) { return c == '_' ? ' ' : (char) std::tolower ((unsigned char) c); });
                reason.insert (0, "FLAC decoder: ");
            }

            return fail ("damaged data (" + reason + ")");
        }

        if (end == nullptr)
            break;

        line = end + 1;
    }

    if (lengthIsExact && declaredFrames.has_value() && framesRead < *declaredFrames)
        return fail ("the data ends after " + std::to_string (framesRead) + " of the " +
                     std::to_string (*declaredFrames) + " frames the header declares");

    return true;
}

int AudioInput::read (float* const* destination, int maxFrames)
{
    if (! error.empty())
        return -1;

    if (finished || maxFrames <= 0)
        return 0;

    interleaved.resize ((size_t) maxFrames * (size_t) channels);
    int filled = 0;

    // libsndfile may hand out fewer frames than asked before the end: keep asking, so that
    // every block but the last is whole.
    {
        std::optional<StderrCapture::Scope> capture;

        if (isMpeg (format))
            capture.emplace();

        while (filled < maxFrames)
        {
            const auto n =
                sf_readf_float (file, interleaved.data() + (size_t) filled * (size_t) channels, maxFrames - filled);
            if (n <= 0)
                break;

            filled += (int) n;
        }

        if (capture.has_value())
            for (auto& line : capture->lines())
                if (warnings.size() < 100)
                    warnings.push_back (std::move (line));
    }

    for (int i = 0; i < filled * channels; ++i)
    {
        if (! std::isfinite (interleaved[(size_t) i]))
        {
            fail ("a sample that is not a finite number at frame " + std::to_string (framesRead + i / channels));
            return -1;
        }
    }

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < filled; ++i)
            destination[c][i] = interleaved[(size_t) i * (size_t) channels + (size_t) c];

    framesRead += filled;

    if (filled < maxFrames && ! checkTheEnd())
        return -1;

    if (sf_error (file) != SF_ERR_NO_ERROR)
    {
        fail ("damaged data (" + plainReason (sf_strerror (file)) + ")");
        return -1;
    }

    return filled;
}
