#include "render/audio/ContainerChecks.h"

#include <cstring>
#include <memory>
#include <mpg123.h>
#include <mutex>
#include <ogg/ogg.h>

namespace ContainerChecks
{
    namespace
    {
        std::uint64_t littleEndian (const unsigned char* p, int bytes)
        {
            std::uint64_t value = 0;
            for (int i = bytes - 1; i >= 0; --i)
                value = value << 8 | p[i];

            return value;
        }

        bool readExactly (const ReadAt& read, std::uint64_t offset, void* destination, std::size_t size)
        {
            return read (offset, destination, size) == size;
        }

        // mpg123 reads the input through these, from a position of its own.
        struct MpegReader
        {
            const ReadAt& read;
            std::uint64_t size;
            std::uint64_t position = 0;
        };

        mpg123_ssize_t mpegRead (void* handle, void* destination, std::size_t count)
        {
            auto& reader = *static_cast<MpegReader*> (handle);
            const auto n = reader.position < reader.size ? reader.read (reader.position, destination, count) : 0;
            reader.position += n;
            return (mpg123_ssize_t) n;
        }

        off_t mpegSeek (void* handle, off_t offset, int whence)
        {
            auto& reader = *static_cast<MpegReader*> (handle);
            const auto base = whence == SEEK_CUR   ? (off_t) reader.position
                              : whence == SEEK_END ? (off_t) reader.size
                                                   : 0;

            if (base + offset < 0)
                return -1;

            reader.position = (std::uint64_t) (base + offset);
            return (off_t) reader.position;
        }

        // The length mpg123 gives the stream in frames, with or without its Xing or Info frame.
        std::optional<std::int64_t> mpegLength (const ReadAt& read, std::uint64_t fileSize, bool ignoreInfoFrame)
        {
            static std::once_flag once;
            std::call_once (once, [] { mpg123_init(); });

            int error = 0;
            std::unique_ptr<mpg123_handle, void (*) (mpg123_handle*)> handle (mpg123_new (nullptr, &error),
                                                                              mpg123_delete);
            if (handle == nullptr)
                return std::nullopt;

            MpegReader reader { read, fileSize };
            mpg123_param (handle.get(), MPG123_ADD_FLAGS,
                          MPG123_QUIET | (ignoreInfoFrame ? MPG123_IGNORE_INFOFRAME : 0), 0.0);

            if (mpg123_replace_reader_handle (handle.get(), mpegRead, mpegSeek, nullptr) != MPG123_OK ||
                mpg123_open_handle (handle.get(), &reader) != MPG123_OK)
                return std::nullopt;

            long rate = 0;
            int channels = 0, encoding = 0;
            const bool known = mpg123_getformat (handle.get(), &rate, &channels, &encoding) == MPG123_OK;
            const auto length = known ? (std::int64_t) mpg123_length (handle.get()) : -1;
            mpg123_close (handle.get());
            return length >= 0 ? std::optional<std::int64_t> (length) : std::nullopt;
        }
    }

    std::optional<std::uint64_t> rf64DataBytes (const ReadAt& read)
    {
        // "RF64" size "WAVE" "ds64" size riffSize(8) dataSize(8) sampleCount(8)
        unsigned char header[36];

        if (! readExactly (read, 0, header, sizeof (header)) || std::memcmp (header + 12, "ds64", 4) != 0)
            return std::nullopt;

        return littleEndian (header + 28, 8);
    }

    std::optional<std::uint64_t> wave64DataBytes (const ReadAt& read, std::uint64_t fileSize)
    {
        static const unsigned char dataGuid[16] = { 'd',  'a',  't',  'a',  0xf3, 0xac, 0xd3, 0x11,
                                                    0x8c, 0xd1, 0x00, 0xc0, 0x4f, 0x8e, 0xdb, 0x8a };

        // The riff and wave identifiers, then chunks of a 16-byte identifier and a size that
        // counts the 24 bytes of both, each padded to 8 bytes.
        std::uint64_t offset = 40;

        for (int chunk = 0; chunk < 1000 && offset + 24 <= fileSize; ++chunk)
        {
            unsigned char header[24];

            if (! readExactly (read, offset, header, sizeof (header)))
                return std::nullopt;

            const auto size = littleEndian (header + 16, 8);

            if (std::memcmp (header, dataGuid, 16) == 0)
                return size >= 24 ? std::optional<std::uint64_t> (size - 24) : std::nullopt;

            if (size < 24 || size > fileSize)
                return std::nullopt;

            offset += (size + 7) & ~(std::uint64_t) 7;
        }

        return std::nullopt;
    }

    bool wavLengthIsUnknown (std::uint32_t declaredDataBytes)
    {
        // What programs writing into a pipe put there: all ones, or sox's 0x7ffff000.
        return declaredDataBytes == 0xFFFFFFFFu || declaredDataBytes == 0x7FFFF000u;
    }

    std::string oggDamage (const ReadAt& read, std::uint64_t fileSize)
    {
        ogg_sync_state sync;
        ogg_sync_init (&sync);
        std::unique_ptr<ogg_sync_state, int (*) (ogg_sync_state*)> clear (&sync, ogg_sync_clear);

        std::uint64_t fed = 0, pagesEnd = 0;
        std::uint64_t number = 0;
        bool ended = false;
        constexpr long chunk = 1 << 16;

        for (;;)
        {
            ogg_page page;
            const long result = ogg_sync_pageseek (&sync, &page);

            if (result > 0)
            {
                ++number;
                pagesEnd += (std::uint64_t) result;
                ended = ogg_page_eos (&page) != 0;
                continue;
            }

            // Bytes skipped: a page that fails its checksum, or something that is no page.
            if (result < 0)
            {
                unsigned char capture[4] {};
                const bool pageHere = readExactly (read, pagesEnd, capture, 4) && std::memcmp (capture, "OggS", 4) == 0;
                return "damaged data (Ogg page " + std::to_string (number + 1) +
                       (pageHere ? " fails its checksum)" : " is not where it should be)");
            }

            if (fed >= fileSize)
                break;

            char* buffer = ogg_sync_buffer (&sync, chunk);
            const auto n = buffer != nullptr ? read (fed, buffer, (std::size_t) chunk) : 0;

            if (n == 0)
                break;

            ogg_sync_wrote (&sync, (long) n);
            fed += n;
        }

        if (pagesEnd < fileSize)
            return "the data ends inside an Ogg page (cut short)";

        if (! ended)
            return "the data ends before the Ogg stream's end marker (cut short)";

        return {};
    }

    bool mpegStatesItsLength (const ReadAt& read, std::uint64_t fileSize)
    {
        // mpg123 takes the frame count of a Xing or Info frame when there is one, and estimates
        // the length otherwise: where the two differ, the stream states its own. (Where they
        // agree, the stated length is the one a complete file has.)
        const auto stated = mpegLength (read, fileSize, false);
        const auto estimated = mpegLength (read, fileSize, true);
        return stated.has_value() && estimated.has_value() && *stated != *estimated;
    }
}
