#include "AudioInput.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

struct AudioInput::Source
{
    const unsigned char* data = nullptr;
    sf_count_t size = 0;
    // Moved by the seek and read callbacks alone; readAt() takes its own offset and leaves this
    // untouched, so the container checks can read anywhere without disturbing the decoder.
    sf_count_t position = 0;
};

namespace
{
    sf_count_t memoryLength (void* user)
    {
        return static_cast<AudioInput::Source*> (user)->size;
    }
    sf_count_t memoryTell (void* user)
    {
        return static_cast<AudioInput::Source*> (user)->position;
    }

    sf_count_t memorySeek (sf_count_t offset, int whence, void* user)
    {
        auto& s = *static_cast<AudioInput::Source*> (user);
        const sf_count_t base = whence == SEEK_CUR ? s.position : whence == SEEK_END ? s.size : 0;

        if (offset < -base || offset > s.size - base)
            return -1;

        s.position = base + offset;
        return s.position;
    }

    sf_count_t memoryRead (void* destination, sf_count_t count, void* user)
    {
        auto& s = *static_cast<AudioInput::Source*> (user);
        const auto n = std::max<sf_count_t> (0, std::min (count, s.size - s.position));
        std::memcpy (destination, s.data + s.position, (size_t) n);
        s.position += n;
        return n;
    }

    sf_count_t memoryWrite (const void*, sf_count_t, void*)
    {
        return 0;
    }

    // libsndfile's messages read "Error : something." or "Something." as sentences.
    std::string plainReason (const char* message)
    {
        // Turns "Error : Something failed." into "something failed", so that it fits inside the
        // parentheses of a longer message.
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
        // A result of 0 also protects the callers: checks that divide by the frame size or compare
        // block sizes are skipped for compressed encodings.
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

    // Returns an iterator at the first chunk with this id and puts its size into info.datalen, or
    // returns null when there is none. The iterator belongs to the libsndfile handle, so callers
    // do not free it.
    SF_CHUNK_ITERATOR* findChunk (SNDFILE* file, const char* id, SF_CHUNK_INFO& info)
    {
        SF_CHUNK_INFO wanted {};
        // Copies one byte less than the field holds; the zeroed structure then keeps the id
        // terminated.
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

        // The size comes from the file, so it is limited before it decides an allocation. An empty
        // chunk counts as absent.
        if (iterator == nullptr || info.datalen == 0 || info.datalen > 4096)
            return std::nullopt;

        std::vector<unsigned char> body (info.datalen);
        // findChunk() left data null; libsndfile needs the buffer here, with datalen still giving
        // its capacity.
        info.data = body.data();

        if (sf_get_chunk_data (iterator, &info) != SF_ERR_NO_ERROR)
            return std::nullopt;

        return body;
    }

    std::uint32_t bigEndian32 (const unsigned char* p)
    {
        return (std::uint32_t) p[0] << 24 | (std::uint32_t) p[1] << 16 | (std::uint32_t) p[2] << 8 | p[3];
    }

    // Combines two bytes in the given order: 04 00 is 4 in little endian and 1024 in big endian.
    std::uint16_t read16 (const unsigned char* p, bool bigEndian)
    {
        return bigEndian ? (std::uint16_t) (p[0] << 8 | p[1]) : (std::uint16_t) (p[1] << 8 | p[0]);
    }
}

std::unique_ptr<AudioInput> AudioInput::openFile (const std::string& path, std::string& error)
{
    std::unique_ptr<AudioInput> input (new AudioInput());
    SF_INFO info {};
    input->file = sf_open (path.c_str(), SFM_READ, &info);

    if (input->file == nullptr)
    {
        error = "not a readable audio file (" + plainReason (sf_strerror (nullptr)) + ")";
        return {};
    }

    return input->open (error) ? std::move (input) : nullptr;
}

std::unique_ptr<AudioInput> AudioInput::openMemory (const void* data, std::size_t size, std::string& error)
{
    std::unique_ptr<AudioInput> input (new AudioInput());
    input->source = std::make_unique<Source>();
    input->source->data = static_cast<const unsigned char*> (data);
    input->source->size = (sf_count_t) size;

    SF_VIRTUAL_IO io { memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell };
    SF_INFO info {};
    input->file = sf_open_virtual (&io, SFM_READ, &info, input->source.get());

    if (input->file == nullptr)
    {
        error = "not a readable audio file (" + plainReason (sf_strerror (nullptr)) + ")";
        return {};
    }

    return input->open (error) ? std::move (input) : nullptr;
}

AudioInput::~AudioInput()
{
    // Runs before the members are destroyed, so the callbacks still find a live source while
    // libsndfile closes.
    if (file != nullptr)
        sf_close (file);
}

bool AudioInput::open (std::string& openError)
{
    SF_INFO info {};
    sf_command (file, SFC_GET_CURRENT_SF_INFO, &info, sizeof (info));
    channels = info.channels;
    format = info.format;
    sampleRate = info.samplerate;

    // read() sizes its buffer and spreads samples by this count, so it is fixed here, before any
    // data is decoded.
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

// libsndfile trims a data chunk that runs past the end of the file to what is there; the
// header's own figure tells a file cut short (or a damaged length) from a complete one.
bool AudioInput::checkHeaderAgainstData (std::string& openError)
{
    const int major = format & SF_FORMAT_TYPEMASK;
    const int sampleBytes = fixedSampleBytes (format);
    const auto available = declaredFrames.value_or (0);
    std::optional<std::uint64_t> promised;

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
            promised = *dataBytes / (std::uint64_t) (channels * sampleBytes);
    }
    else if (major == SF_FORMAT_AIFF)
    {
        if (const auto comm = smallChunk (file, "COMM"); comm.has_value() && comm->size() >= 6)
            promised = bigEndian32 (comm->data() + 2);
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
    // read() takes a non-empty error as the sign of failure, so the reason must not be empty.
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

        if (text.rfind ("Error", 0) == 0 || text.rfind ("ERROR", 0) == 0)
        {
            auto reason = plainReason (text.c_str());
            const std::string flacStatus = "FLAC__STREAM_DECODER_ERROR_STATUS_";

            if (reason.rfind (flacStatus, 0) == 0)
            {
                reason.erase (0, flacStatus.size());
                std::transform (reason.begin(), reason.end(), reason.begin(),
                                [] (char c) { return c == '_' ? ' ' : (char) std::tolower ((unsigned char) c); });
                reason = "FLAC decoder: " + reason;
            }

            return fail ("damaged data (" + reason + ")");
        }

        if (end == nullptr)
            break;

        line = end + 1;
    }

    // An MP3's length is an estimate; every other format states it exactly.
    const bool exactLength = (format & SF_FORMAT_TYPEMASK) != SF_FORMAT_MPEG;

    if (exactLength && declaredFrames.has_value() && framesRead < *declaredFrames)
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
    while (filled < maxFrames)
    {
        const auto n =
            sf_readf_float (file, interleaved.data() + (size_t) filled * (size_t) channels, maxFrames - filled);
        if (n <= 0)
            break;

        filled += (int) n;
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
            destination[c][i] = interleaved[(size_t) (i * channels + c)];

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
