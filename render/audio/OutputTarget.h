#pragma once

#include <string>
#include <sys/stat.h>

// Where an output's bytes go, as its name leads there, found before anything is written:
// - "-", /dev/stdout, /proc/self/fd/N: the descriptor itself, whatever is behind it;
// - a new or existing regular file, replaced by a rename (a symbolic link resolved to it);
//   a read-only one is refused;
// - a character device or FIFO, opened for writing (a FIFO waits for its reader);
// - a terminal, a directory, a socket's name or any other kind of file is refused.
struct OutputTarget
{
    enum class Kind
    {
        regularFile,
        stream
    };

    Kind kind = Kind::regularFile;
    std::string path; // the file that gets replaced: a symbolic link resolved
    bool exists = false;
    struct stat existing
    {
    };
    int streamFd = -1;         // the stream, open for writing
    bool streamIsFile = false; // a regular file behind a descriptor's name, such as "-"

    OutputTarget() = default;
    ~OutputTarget();

    OutputTarget (const OutputTarget&) = delete;
    OutputTarget& operator= (const OutputTarget&) = delete;

    // Fills target from the name, or returns false with the reason (without the name) in error.
    static bool resolve (const std::string& path, OutputTarget& target, std::string& error);

    // The folder the file is in, where its temporary file goes.
    std::string folder() const;
};
