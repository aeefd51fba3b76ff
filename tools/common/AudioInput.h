#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// An audio file opened for reading through libsndfile, decoded block by block into one
// buffer per channel (the processor's layout). It trusts no header: reading stops at the real
// end of the data, and data that is missing, damaged or inconsistent with the header is an
// error rather than silence. Errors are reasons without the file's name; the caller names it.
class AudioInput
{
public:
    static std::unique_ptr<AudioInput> openFile (const std::string& path, std::string& error);

    // Reads from memory that must outlive the input.
    static std::unique_ptr<AudioInput> openMemory (const void* data, std::size_t size, std::string& error);

    ~AudioInput();

    int getNumChannels() const noexcept { return channels; }
    double getSampleRate() const noexcept { return sampleRate; }

    // What the header says; empty when the file does not say (a FLAC stream of unknown length).
    std::optional<std::int64_t> getDeclaredFrames() const noexcept { return declaredFrames; }

    // Fills destination[0 .. channels-1] with up to maxFrames frames, fewer only at the end of
    // the data. Returns the number of frames, 0 after the last one, or -1 when the data is
    // damaged (getError() says how). Every frame returned was decoded from the file.
    int read (float* const* destination, int maxFrames);

    std::int64_t getFramesRead() const noexcept { return framesRead; }
    const std::string& getError() const noexcept { return error; }

    struct Source;

private:
    AudioInput() = default;

    bool open (std::string& openError);
    bool checkHeaderAgainstData (std::string& openError);
    bool checkTheEnd();
    bool fail (const std::string& reason);

    std::unique_ptr<Source> source;
    struct sf_private_tag* file = nullptr;
    int channels = 0;
    int format = 0;
    double sampleRate = 0.0;
    std::optional<std::int64_t> declaredFrames;
    std::int64_t framesRead = 0;
    bool finished = false;
    std::string error;
    std::vector<float> interleaved;
};
