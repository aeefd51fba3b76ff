#pragma once

// Reading and writing the files the product keeps (user presets, saved states, the settings
// file, the update checker's state), plain POSIX without the framework. Two rules hold for
// every one of them:
// - only a regular file is read, and at most a given size of it: a device, FIFO, socket or
//   folder in its place is refused with a reason, and nothing waits for a FIFO's writer;
// - a file is replaced only by a complete new one: the bytes go to a short hidden file beside
//   it, every write is checked, the data reaches the disk, and only then does it take the
//   old one's place. On any failure the old file stays as it was.

#include <cstddef>
#include <string>
#include <sys/stat.h>

struct FileRead
{
    std::string bytes;
    std::string problem;  // empty when the bytes were read
    bool missing = false; // there is nothing at the path (problem says so too)
};

// The file's bytes, when it is a regular file (symbolic links followed) of at most largestSize
// bytes.
FileRead readRegularFile (const std::string& path, std::size_t largestSize);

// Replaces the file at path (or creates it) with these bytes. A symbolic link is written at
// its final target, so the link stays. Refused, and left as it is: anything that is not a
// regular file, and a read-only file. A replaced file keeps its permissions (and, written by
// root, its owner). Returns why the file was not written ("is read-only", "cannot be written:
// No space left on device"), or an empty string.
std::string writeFileSafely (const std::string& path, const std::string& bytes);

// The steps of writeFileSafely, for a writer that streams its bytes into the file itself (the
// renderer's libsndfile): begin checks the target as writeFileSafely does and opens a new
// temporary file beside it; the caller writes into descriptor(); commit gives it the old file's
// permissions (or newFileMode), brings it to the disk and renames it over the target; abandon,
// or the destructor without a commit, removes it. A failed commit abandons too.
class SafeReplacement
{
public:
    static constexpr const char* defaultPrefix = ".bwsave-";

    SafeReplacement() = default;
    ~SafeReplacement();

    SafeReplacement (const SafeReplacement&) = delete;
    SafeReplacement& operator= (const SafeReplacement&) = delete;

    // The temporary's name is prefix followed by six random letters and digits. Returns why the
    // target cannot be replaced, or an empty string; errorCode() keeps the errno behind it.
    std::string begin (const std::string& path, const std::string& prefix = defaultPrefix, mode_t newFileMode = 0644);

    std::string commit();
    void abandon();

    int descriptor() const noexcept { return fd; }
    const std::string& temporaryPath() const noexcept { return temporary; }
    const std::string& targetPath() const noexcept { return target; }
    int errorCode() const noexcept { return code; }

private:
    std::string failed (const char* what, int error);

    std::string target, temporary;
    struct stat old
    {
    };
    bool replacing = false;
    mode_t modeForNewFile = 0644;
    int fd = -1;
    int code = 0;
};

// The temporary files writeFileSafely makes are named like this: a dot, so that no listing
// shows them, and short, so that a long target name never pushes them past the file system's
// limit.
bool isSafeWriteTemporaryName (const std::string& fileName);

// Removes what a write that was killed halfway left in the folder: temporary files older than
// a minute (a younger one may be another copy's write in progress).
void removeStaleTemporaryFiles (const std::string& folder);

// The path a chain of symbolic links ends at (the path itself when it is none).
std::string finalLinkTarget (const std::string& path);
