/*
 * Opens audio from a path, a descriptor or memory and delivers it as blocks of float samples, one
 * array per channel. Each way in ends in openBytes(), which lets libsndfile read the bytes through
 * the callbacks below, and then in open(), which checks channels, rate and header before the
 * caller gets an object. read() decodes block by block and checks for damage when the data ends or
 * libsndfile reports an error. What the library prints to stderr during opening and MPEG decoding
 * is kept as warnings for takeWarnings().
 */
#include "render/audio/AudioInput.h"

#include "render/audio/InputDamage.h"
#include "render/audio/StderrCapture.h"

#include <sndfile.h>

#include <cmath>
#include <utility>

// libsndfile reads through a position of its own over the bytes.
struct AudioInput::Reader
{
    // Only a reference: the bytes must outlive the Reader and the SNDFILE that uses it.
    const InputBytes& bytes;
    sf_count_t position = 0;
};

namespace
{
    sf_count_t readerLength (void* user)
    {
        return (sf_count_t) static_cast<AudioInput::Reader*> (user)->bytes.size();
    }

    sf_count_t readerTell (void* user)
    {
        return static_cast<AudioInput::Reader*> (user)->position;
    }

    sf_count_t readerSeek (sf_count_t offset, int whence, void* user)
    {
        auto& r = *static_cast<AudioInput::Reader*> (user);
        const auto size = (sf_count_t) r.bytes.size();
        const sf_count_t base = whence == SEEK_CUR ? r.position : whence == SEEK_END ? size : 0;

        // Compared this way round so that base + offset cannot overflow. With 100 bytes and the
        // position at 40, SEEK_CUR takes offsets from -40 to 60; 60 lands on the end, which is
        // allowed. A refused seek leaves the position alone.
        if (offset < -base || offset > size - base)
            return -1;

        r.position = base + offset;
        return r.position;
    }

    sf_count_t readerRead (void* destination, sf_count_t count, void* user)
    {
        auto& r = *static_cast<AudioInput::Reader*> (user);

        if (count <= 0)
            return 0;

        const auto n = (sf_count_t) r.bytes.readAt ((std::uint64_t) r.position, destination, (std::size_t) count);
        r.position += n;
        return n;
    }

    // Files are opened with SFM_READ, so this only fills the table's slot.
    sf_count_t readerWrite (const void*, sf_count_t, void*)
    {
        return 0;
    }

    // The order is fixed by SF_VIRTUAL_IO: length, seek, read, write, tell. Length and tell have
    // the same type, so the compiler would not notice them swapped.
    SF_VIRTUAL_IO virtualIo { readerLength, readerSeek, readerRead, readerWrite, readerTell };

    bool isMpeg (int format)
    {
        return (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG;
    }
}

AudioInput::AudioInput() = default;

std::unique_ptr<AudioInput> AudioInput::openFile (const std::string& path, std::string& error)
{
    auto bytes = InputBytes::openFile (path, refuseFirstBytes, error);
    return bytes != nullptr ? openBytes (std::move (bytes), error) : nullptr;
}

std::unique_ptr<AudioInput> AudioInput::openDescriptor (int fd, std::string& error)
{
    auto bytes = InputBytes::openDescriptor (fd, refuseFirstBytes, error);
    return bytes != nullptr ? openBytes (std::move (bytes), error) : nullptr;
}

std::unique_ptr<AudioInput> AudioInput::openMemory (const void* data, std::size_t size, std::string& error)
{
    return openBytes (InputBytes::openMemory (data, size), error);
}

// Given to InputBytes as a callback to judge the start of the input; an empty string means carry
// on. It opens a throwaway SNDFILE over those bytes alone, so nothing here touches the real
// reader.
std::string AudioInput::refuseFirstBytes (const unsigned char* data, std::size_t size)
{
    // An ID3 tag may be longer than the first bytes (a cover picture): the MP3 behind it is
    // judged once the stream is complete.
    if (size >= 3 && data[0] == 'I' && data[1] == 'D' && data[2] == '3')
        return {};

    auto first = InputBytes::openMemory (data, size);
    Reader view { *first };
    SF_INFO info {};
    SNDFILE* file = nullptr;

    {
        // What libsndfile prints about a header that may merely be cut short is dropped here;
        // openBytes() opens the complete bytes again and keeps the messages.
        StderrCapture::Scope quiet;
        file = sf_open_virtual (&virtualIo, SFM_READ, &info, &view);
    }

    if (file != nullptr)
    {
        sf_close (file);
        return {};
    }

    // Only a format nobody recognises is refused this early; a header that goes on past the
    // first bytes is judged with the rest.
    if (sf_error (nullptr) != SF_ERR_UNRECOGNISED_FORMAT)
        return {};

    return "not a readable audio file (" + InputDamage::plainReason (sf_strerror (nullptr)) + ")";
}

std::unique_ptr<AudioInput> AudioInput::openBytes (std::unique_ptr<InputBytes> bytes, std::string& error)
{
    std::unique_ptr<AudioInput> input (new AudioInput());
    input->bytes = std::move (bytes);
    // The bytes are moved into the object first, because the Reader refers to them there and has
    // to stay valid for as long as the file is open.
    input->reader.reset (new Reader { *input->bytes });
    SF_INFO info {};

    {
        StderrCapture::Scope capture;
        input->file = sf_open_virtual (&virtualIo, SFM_READ, &info, input->reader.get());
        // The lines are taken while the capture is still in force, before the scope ends.
        input->warnings = capture.lines();
    }

    if (input->file == nullptr)
    {
        // With no handle to ask, sf_strerror (nullptr) gives the reason of the failed open.
        error = "not a readable audio file (" + InputDamage::plainReason (sf_strerror (nullptr)) + ")";
        return {};
    }

    // When open() refuses, input is destroyed on return and its destructor closes the file.
    return input->open (error) ? std::move (input) : nullptr;
}

AudioInput::~AudioInput()
{
    // This runs before the members are destroyed, so the reader and bytes still exist if
    // libsndfile calls back while closing.
    if (file != nullptr)
        sf_close (file);
}

std::vector<std::string> AudioInput::takeWarnings()
{
    // Hands the lines over and leaves the list empty, so each warning is delivered once and the
    // room in read() is free again.
    return std::exchange (warnings, {});
}

bool AudioInput::open (std::string& openError)
{
    SF_INFO info {};
    // The SF_INFO filled in by openBytes() was local to it, so the values are asked for again from
    // the open file.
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

    // Needs the channels, format and declared length set above. lengthIsExact is kept for read(),
    // which passes it to the check at the end.
    const auto verdict = InputDamage::checkHeader ({ file, format, channels, declaredFrames }, *bytes);
    lengthIsExact = verdict.lengthIsExact;
    openError = verdict.damage;
    return verdict.damage.empty();
}

bool AudioInput::fail (const std::string& reason)
{
    // Sticky: read() tests error before finished, so every later call returns -1 and not the 0 of
    // a normal end.
    error = reason;
    finished = true;
    return false;
}

// Returns the frames written to each channel, 0 at the end, or -1 once something has failed. A
// file of 1000 frames read in blocks of 512 gives 512, 488, then 0.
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

        // Only MPEG decoding is captured; for other formats stderr is left as it is.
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
            // The index counts samples, not frames: in stereo, i = 5 is the right channel of frame
            // 2 of this block. framesRead still holds the frames before the block.
            fail ("a sample that is not a finite number at frame " + std::to_string (framesRead + i / channels));
            return -1;
        }
    }

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < filled; ++i)
            destination[c][i] = interleaved[(size_t) i * (size_t) channels + (size_t) c];

    framesRead += filled;

    // At the end of the data, or damage met on the way.
    if (filled < maxFrames || sf_error (file) != SF_ERR_NO_ERROR)
    {
        // A full block with an error pending does not end the reading unless the check finds
        // damage. When the length is a multiple of maxFrames, the end shows only in the next call,
        // which decodes nothing and runs the check then.
        finished = filled < maxFrames;
        const auto damage =
            InputDamage::checkEnd ({ file, format, channels, declaredFrames }, lengthIsExact, framesRead);

        if (! damage.empty())
        {
            // Damage found at the end costs the whole block: its frames are already in
            // destination, but the caller gets -1.
            fail (damage);
            return -1;
        }
    }

    return filled;
}
