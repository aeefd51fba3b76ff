#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// What a file's own container says about its length and integrity, read from its bytes (with
// libogg and mpg123 where they read it) where the decoding library keeps it to itself: it
// trims a data chunk that runs past the end of the file, and it reads an Ogg stream up to
// where the pages stop.
namespace ContainerChecks
{
    // Copies up to size bytes from offset; returns how many it copied.
    using ReadAt = std::function<std::size_t (std::uint64_t offset, void* destination, std::size_t size)>;

    // The data size an RF64 header declares in its ds64 chunk.
    std::optional<std::uint64_t> rf64DataBytes (const ReadAt& read);

    // The size of a Sony Wave64 file's data chunk, as its header declares it.
    std::optional<std::uint64_t> wave64DataBytes (const ReadAt& read, std::uint64_t fileSize);

    // True for the data sizes a WAV header gives when its writer could not know the length.
    bool wavLengthIsUnknown (std::uint32_t declaredDataBytes);

    // Reads every page of an Ogg file (libogg): each must start where the previous one ended,
    // be complete and match its checksum, and the last must end its stream. Returns the reason
    // when one does not, else an empty text.
    std::string oggDamage (const ReadAt& read, std::uint64_t fileSize);

    // True when an MPEG audio file states its frame count in a Xing or Info frame, as mpg123
    // reads it, so that its length is exact rather than estimated from the file's size.
    bool mpegStatesItsLength (const ReadAt& read, std::uint64_t fileSize);
}
