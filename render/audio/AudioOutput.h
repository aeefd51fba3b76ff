#pragma once

#include "render/audio/OutputTarget.h"
#include "state/SafeFiles.h"

#include <cstdint>
#include <memory>
#include <string>

// An audio file written through libsndfile without ever damaging what the name pointed to
// before the file is complete (OutputTarget says where the name leads):
// - a new or existing regular file is written into a temporary file beside it (created
//   exclusively, removed on failure and by any signal that ends the process) that is renamed
//   over the name at the end. Other hard links to an old file keep the old contents: the
//   rename gives the name a new file, as saving editors do. The old file's permissions are kept.
// - a symbolic link is followed: its target is the file replaced, the link stays.
// - a stream (a pipe, FIFO, socket or character device, also behind "-" or /dev/stdout) is
//   written into, never replaced: a WAV as it renders, in the form of unknown length
//   (StreamingWav); other types, and a file behind a descriptor, are made in an anonymous
//   temporary file in $TMPDIR first, because they complete their headers at the end. A reader
//   that goes away is a write error, not a signal.
// - a read-only file, a terminal, a directory or any other kind of file is refused.
// Errors are reasons without the file's name; the caller names it.
class AudioOutput
{
public:
    // format: libsndfile's major format ORed with its encoding.
    static std::unique_ptr<AudioOutput> create (const std::string& path, int format, int channels, double sampleRate,
                                                std::string& error);

    // Discards the file unless commit() succeeded.
    ~AudioOutput();

    bool write (const float* const* channelData, int frames);

    // Completes the file and puts it in place.
    bool commit();

    const std::string& getError() const noexcept { return error; }

    struct LiveStream;

private:
    AudioOutput() = default;

    bool fail (const std::string& reason);
    std::string writeFailure (const std::string& libraryReason, int code) const;
    bool finishFile();
    bool replaceFile();
    void discard();

    std::unique_ptr<OutputTarget> target;
    std::unique_ptr<LiveStream> live; // a WAV going into a stream as it renders
    SafeReplacement replacement;      // a regular file: its temporary beside it
    struct sf_private_tag* file = nullptr;
    int fd = -1; // the file libsndfile writes: the replacement's temporary or a stream's copy
    int channels = 0;
    std::string temporaryFolder; // a stream's anonymous copy: where it is, for messages
    std::int64_t framesWritten = 0;
    std::string error;
    std::unique_ptr<float[]> interleaved;
    int interleavedFrames = 0;
};
