#include "render/audio/ContainerChecks.h"

#include <array>
#include <cstring>
#include <vector>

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

        std::uint32_t bigEndian32 (const unsigned char* p)
        {
            return (std::uint32_t) p[0] << 24 | (std::uint32_t) p[1] << 16 | (std::uint32_t) p[2] << 8 | p[3];
        }

        bool readExactly (const ReadAt& read, std::uint64_t offset, void* destination, std::size_t size)
        {
            return read (offset, destination, size) == size;
        }

        // Ogg's checksum: CRC-32 with polynomial 0x04c11db7, no reflection, starting at 0.
        const std::array<std::uint32_t, 256>& oggCrcTable()
        {
            static const auto table = []
            {
                std::array<std::uint32_t, 256> t {};
                for (std::uint32_t i = 0; i < 256; ++i)
                {
                    std::uint32_t r = i << 24;
                    for (int b = 0; b < 8; ++b)
                        r = (r & 0x80000000u) != 0 ? (r << 1) ^ 0x04c11db7u : r << 1;

                    t[i] = r;
                }
                return t;
            }();

            return table;
        }

        std::uint32_t oggCrc (std::uint32_t crc, const unsigned char* data, std::size_t size)
        {
            const auto& table = oggCrcTable();
            for (std::size_t i = 0; i < size; ++i)
                crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xff];

            return crc;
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

    std::string oggDamage (const ReadAt& read, std::uint64_t fileSize)
    {
        std::uint64_t offset = 0;
        bool ended = false;
        std::vector<unsigned char> page;

        for (std::uint64_t number = 1; offset < fileSize; ++number)
        {
            unsigned char header[27 + 255];
            const auto got = read (offset, header, 27);

            if (got < 27)
                return "the data ends inside an Ogg page (cut short)";

            if (std::memcmp (header, "OggS", 4) != 0 || header[4] != 0)
                return "damaged data (Ogg page " + std::to_string (number) + " is not where it should be)";

            const int segments = header[26];

            if (read (offset + 27, header + 27, (std::size_t) segments) < (std::size_t) segments)
                return "the data ends inside an Ogg page (cut short)";

            std::size_t bodySize = 0;
            for (int s = 0; s < segments; ++s)
                bodySize += header[27 + s];

            const std::size_t headerSize = 27 + (std::size_t) segments;
            page.resize (headerSize + bodySize);
            std::memcpy (page.data(), header, headerSize);

            if (read (offset + headerSize, page.data() + headerSize, bodySize) < bodySize)
                return "the data ends inside an Ogg page (cut short)";

            const auto stored = (std::uint32_t) littleEndian (page.data() + 22, 4);
            std::memset (page.data() + 22, 0, 4);

            if (oggCrc (0, page.data(), page.size()) != stored)
                return "damaged data (Ogg page " + std::to_string (number) + " fails its checksum)";

            ended = (header[5] & 0x04) != 0;
            offset += page.size();
        }

        if (! ended)
            return "the data ends before the Ogg stream's end marker (cut short)";

        return {};
    }

    bool mpegStatesItsLength (const ReadAt& read, std::uint64_t fileSize)
    {
        std::uint64_t offset = 0;
        unsigned char id3[10];

        // An ID3v2 tag comes first, its size in 7-bit bytes, plus a footer when flagged.
        if (readExactly (read, 0, id3, sizeof (id3)) && std::memcmp (id3, "ID3", 3) == 0)
            offset = 10 +
                     ((std::uint64_t) (id3[6] & 0x7f) << 21 | (std::uint64_t) (id3[7] & 0x7f) << 14 |
                      (std::uint64_t) (id3[8] & 0x7f) << 7 | (std::uint64_t) (id3[9] & 0x7f)) +
                     ((id3[5] & 0x10) != 0 ? 10 : 0);

        // The first frame header, within a little padding.
        unsigned char bytes[4096];
        const auto got = offset < fileSize ? read (offset, bytes, sizeof (bytes)) : 0;

        for (std::size_t i = 0; i + 4 <= got; ++i)
        {
            if (bytes[i] != 0xff || (bytes[i + 1] & 0xe0) != 0xe0)
                continue;

            const int version = (bytes[i + 1] >> 3) & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
            const bool mono = (bytes[i + 3] >> 6) == 3;
            const std::size_t sideInfo = version == 3 ? (mono ? 17 : 32) : (mono ? 9 : 17);

            auto tagAt = [&] (std::size_t at, const char* name)
            { return i + at + 4 <= got && std::memcmp (bytes + i + at, name, 4) == 0; };

            if (tagAt (4 + sideInfo, "Xing") || tagAt (4 + sideInfo, "Info"))
                return i + 4 + sideInfo + 8 <= got && (bigEndian32 (bytes + i + 4 + sideInfo + 4) & 1) != 0;

            return tagAt (36, "VBRI");
        }

        return false;
    }
}
