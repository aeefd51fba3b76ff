#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The bytes of an input, read at any offset: memory, or a descriptor that can seek. A stream
// that cannot seek (standard input, a pipe, a FIFO) is copied as it arrives into an anonymous
// file in $TMPDIR, because most formats are read with seeks; its first bytes are shown to a
// check before anything is copied, so that a stream that is not audio is refused at once.
class InputBytes
{
public:
    // Says why the first bytes of a stream (all of it when shorter) cannot be audio, or nothing.
    using FirstBytesCheck = std::function<std::string (const unsigned char* bytes, std::size_t size)>;

    // How many first bytes the check sees (fewer only when the stream is shorter).
    static constexpr std::size_t firstBytes = 1 << 16;

    // "-" is standard input. Errors are reasons without the file's name.
    static std::unique_ptr<InputBytes> openFile (const std::string& path, const FirstBytesCheck& check,
                                                 std::string& error);

    // Takes the descriptor over, seekable or not.
    static std::unique_ptr<InputBytes> openDescriptor (int fd, const FirstBytesCheck& check, std::string& error);

    // Memory that must outlive the input.
    static std::unique_ptr<InputBytes> openMemory (const void* data, std::size_t size);

    ~InputBytes();

    InputBytes (const InputBytes&) = delete;
    InputBytes& operator= (const InputBytes&) = delete;

    // Copies up to count bytes from offset; returns how many it copied.
    std::size_t readAt (std::uint64_t offset, void* destination, std::size_t count) const;

    std::uint64_t size() const noexcept { return length; }

    // True when the input came from a stream that could not seek.
    bool wasStream() const noexcept { return stream; }

private:
    InputBytes() = default;

    const unsigned char* data = nullptr;
    int fd = -1;
    std::uint64_t base = 0; // where the input starts in the descriptor
    std::uint64_t length = 0;
    bool stream = false;
};
