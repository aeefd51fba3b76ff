/*
 * Writes a WAV whose length is not known in advance. The constructor puts down a header for zero
 * frames, write() appends interleaved samples and counts frames, and finish() returns to position
 * 0 to write the header again. A failure is kept in ok, which stops later sample writes. finish()
 * must come last, since it leaves the stream just behind the header.
 */
#include "WavFileWriter.h"

#include <cmath>
#include <cstring>

WavFileWriter::WavFileWriter (juce::OutputStream& stream, double sampleRate, int numChannels, int bits)
    : out (stream),
      rate (sampleRate),
      channelCount (numChannels),
      bitsPerSample (bits == 0 ? 32 : bits),
      isFloat (bits == 0)
{
    ok = writeHeader();
}

bool WavFileWriter::writeHeader()
{
    const auto bytesPerFrame = (std::uint32_t) (channelCount * bitsPerSample / 8);
    const auto dataBytes = (std::uint32_t) (frames * bytesPerFrame);
    const std::uint32_t fmtBytes = isFloat ? 18 : 16;

    // Without the data, the RIFF size is 4 + 24 + 8 = 36 for PCM and 4 + 26 + 12 + 8 = 50 for
    // float. The header's length does not depend on frames, so the second one covers the first
    // exactly.
    bool written = out.write ("RIFF", 4)
                && out.writeInt ((int) (4 + (8 + fmtBytes) + (isFloat ? 12 : 0) + 8 + dataBytes))
                && out.write ("WAVEfmt ", 8)
                && out.writeInt ((int) fmtBytes)
                && out.writeShort ((short) (isFloat ? 3 : 1))
                && out.writeShort ((short) channelCount)
                && out.writeInt ((int) rate)
                && out.writeInt ((int) ((std::uint32_t) rate * bytesPerFrame))
                && out.writeShort ((short) bytesPerFrame)
                && out.writeShort ((short) bitsPerSample);

    if (isFloat)
        written = written && out.writeShort (0)
                          && out.write ("fact", 4) && out.writeInt (4) && out.writeInt ((int) frames);

    return written && out.write ("data", 4) && out.writeInt ((int) dataBytes);
}

bool WavFileWriter::write (const float* const* channels, int numSamples)
{
    const int bytesPerSample = bitsPerSample / 8;

    // The buffer only grows; its old contents may go, as each call refills it.
    if (scratchFrames < numSamples)
    {
        scratch.malloc ((size_t) (numSamples * channelCount * bytesPerSample));
        scratchFrames = numSamples;
    }

    auto* dest = scratch.get();

    for (int i = 0; i < numSamples; ++i)
    {
        for (int c = 0; c < channelCount; ++c)
        {
            const float s = channels[c][i];

            if (isFloat)
            {
                std::memcpy (dest, &s, 4); // WAV is little-endian, like this platform
            }
            else
            {
                // Round to nearest and clip: full scale is 2^(bits-1).
                const double scale = std::ldexp (1.0, bitsPerSample - 1);
                // At 16 bits, 1.0 scales to 32768 and is clipped to 32767, while -1.0 fits as
                // -32768.
                const double v = juce::jlimit (-scale, scale - 1.0, std::round ((double) s * scale));
                const auto word = (std::uint32_t) (std::int32_t) v;

                // Low byte first; at 24 bits the word's top byte, a mere sign extension, is left
                // out.
                for (int b = 0; b < bytesPerSample; ++b)
                    dest[b] = (char) ((word >> (8 * b)) & 0xff);
            }

            dest += bytesPerSample;
        }
    }

    ok = ok && out.write (scratch.get(), (size_t) (numSamples * channelCount * bytesPerSample));
    frames += (std::uint64_t) numSamples;
    return ok;
}

bool WavFileWriter::finish()
{
    out.flush();

    if (! ok || ! out.setPosition (0))
        return false;

    ok = writeHeader();
    out.flush();
    return ok;
}
