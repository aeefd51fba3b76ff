#pragma once

#include "render/audio/InputBytes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// An audio file decoded through libsndfile, block by block into one buffer per channel (the
// processor's layout). It trusts no header: reading stops at the real end of the data, and
// data that is missing, damaged or inconsistent with the header is an error rather than
// silence (InputDamage judges it). Errors are reasons without the file's name; the caller
// names it.
//
// Each file is opened exactly once; a stream that cannot seek is copied into $TMPDIR first,
// once its first bytes have shown that it may be audio (InputBytes).
class AudioInput
{
public:
    // "-" is standard input.
    static std::unique_ptr<AudioInput> openFile (const std::string& path, std::string& error);

    // Takes the descriptor over, seekable or not.
    static std::unique_ptr<AudioInput> openDescriptor (int fd, std::string& error);

    // Reads from memory that must outlive the input.
    static std::unique_ptr<AudioInput> openMemory (const void* data, std::size_t size, std::string& error);

    ~AudioInput();

    AudioInput (const AudioInput&) = delete;
    AudioInput& operator= (const AudioInput&) = delete;

    int getNumChannels() const noexcept { return channels; }
    double getSampleRate() const noexcept { return sampleRate; }

    // What the header says; empty when the file does not say (a FLAC stream of unknown length).
    std::optional<std::int64_t> getDeclaredFrames() const noexcept { return declaredFrames; }

    // True when the input came from a stream that could not seek.
    bool wasStream() const noexcept { return bytes != nullptr && bytes->wasStream(); }

    // Fills destination[0 .. channels-1] with up to maxFrames frames, fewer only at the end of
    // the data. Returns the number of frames, 0 after the last one, or -1 when the data is
    // damaged (getError() says how). Every frame returned was decoded from the file.
    int read (float* const* destination, int maxFrames);

    std::int64_t getFramesRead() const noexcept { return framesRead; }
    const std::string& getError() const noexcept { return error; }

    // What the decoding libraries printed since the last call, one entry a line, taken away.
    std::vector<std::string> takeWarnings();

    // Why these first bytes of a stream cannot be audio in any format libsndfile reads, or
    // nothing: the check a stream passes before it is copied.
    static std::string refuseFirstBytes (const unsigned char* data, std::size_t size);

    struct Reader; // libsndfile's view of the bytes

private:
    AudioInput();

    static std::unique_ptr<AudioInput> openBytes (std::unique_ptr<InputBytes> bytes, std::string& error);
    bool open (std::string& openError);
    bool fail (const std::string& reason);

    std::unique_ptr<InputBytes> bytes;
    std::unique_ptr<Reader> reader;
    struct sf_private_tag* file = nullptr;
    int channels = 0;
    int format = 0;
    double sampleRate = 0.0;
    std::optional<std::int64_t> declaredFrames;
    bool lengthIsExact = true;
    std::int64_t framesRead = 0;
    bool finished = false;
    std::string error;
    std::vector<float> interleaved;
    std::vector<std::string> warnings;
};
