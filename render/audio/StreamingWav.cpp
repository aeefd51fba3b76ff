/*
 * Builds a WAV header that can be sent before the length of the audio is known. streams tells
 * whether a format qualifies, header gives the bytes to write first, and rawFormat gives the
 * libsndfile format for the bare samples that follow. All sizes that depend on the length hold the
 * same placeholder.
 */
#include "render/audio/StreamingWav.h"

#include <sndfile.h>

namespace StreamingWav
{
    namespace
    {
        // Writes the lowest byte first whatever the machine's own order: 44100 becomes 44 ac 00
        // 00.
        void put32 (std::vector<unsigned char>& bytes, std::uint32_t value)
        {
            for (int i = 0; i < 4; ++i)
                bytes.push_back ((unsigned char) (value >> (8 * i)));
        }

        void put16 (std::vector<unsigned char>& bytes, std::uint16_t value)
        {
            bytes.push_back ((unsigned char) value);
            bytes.push_back ((unsigned char) (value >> 8));
        }

        // The tag must have at least four characters, which is why "fmt " carries its space.
        void putTag (std::vector<unsigned char>& bytes, const char* tag)
        {
            for (int i = 0; i < 4; ++i)
                bytes.push_back ((unsigned char) tag[i]);
        }

        // Bits per sample, and whether they are floating point.
        bool encoding (int format, int& bits, bool& isFloat)
        {
            isFloat = false;

            switch (format & SF_FORMAT_SUBMASK)
            {
                case SF_FORMAT_PCM_16:
                    bits = 16;
                    return true;
                case SF_FORMAT_PCM_24:
                    bits = 24;
                    return true;
                case SF_FORMAT_PCM_32:
                    bits = 32;
                    return true;
                case SF_FORMAT_FLOAT:
                    bits = 32;
                    isFloat = true;
                    return true;
                default:
                    return false;
            }
        }

        constexpr std::uint32_t unknownLength = 0xFFFFFFFFu;
    }

    bool streams (int format)
    {
        int bits = 0;
        bool isFloat = false;
        // Only plain WAV qualifies; WAVEX has a type of its own and is refused, as are encodings
        // missing from the table above.
        return (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV && encoding (format, bits, isFloat);
    }

    std::vector<unsigned char> header (int format, int channels, int sampleRate)
    {
        int bits = 0;
        bool isFloat = false;
        std::vector<unsigned char> bytes;

        // An empty result tells the caller that the format cannot be streamed.
        if (! streams (format) || ! encoding (format, bits, isFloat))
            return bytes;

        // Bytes per frame, multiplied before dividing: stereo 24-bit gives 2 * 24 / 8 = 6.
        const auto blockAlign = (std::uint16_t) (channels * bits / 8);
        putTag (bytes, "RIFF");
        put32 (bytes, unknownLength);
        putTag (bytes, "WAVE");
        putTag (bytes, "fmt ");
        // The float form is two bytes longer for the extension size written below.
        put32 (bytes, isFloat ? 18 : 16);
        put16 (bytes, isFloat ? 3 : 1); // WAVE_FORMAT_IEEE_FLOAT or WAVE_FORMAT_PCM
        put16 (bytes, (std::uint16_t) channels);
        put32 (bytes, (std::uint32_t) sampleRate);
        // Bytes per second, such as 44100 * 6 = 264600.
        put32 (bytes, (std::uint32_t) sampleRate * blockAlign);
        put16 (bytes, blockAlign);
        put16 (bytes, (std::uint16_t) bits);

        // Floating point is not PCM: its format says it has no extension, and a fact chunk
        // the frame count, unknown.
        if (isFloat)
        {
            put16 (bytes, 0);
            putTag (bytes, "fact");
            put32 (bytes, 4);
            put32 (bytes, unknownLength);
        }

        putTag (bytes, "data");
        put32 (bytes, unknownLength);
        return bytes;
    }

    int rawFormat (int format)
    {
        // Keeps the encoding but swaps the container for headerless data, and forces little-endian
        // samples to match the RIFF header.
        return SF_FORMAT_RAW | (format & SF_FORMAT_SUBMASK) | SF_ENDIAN_LITTLE;
    }
}
