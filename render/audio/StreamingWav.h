#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A WAV file written into a pipe as it renders, the way programs that cannot go back to fill
// in the sizes write one: the RIFF and data sizes say "length unknown" (all ones), and the
// samples follow until the stream ends. Readers of streams (sox, aplay, ffmpeg, libsndfile)
// take it as a WAV of unknown length.
namespace StreamingWav
{
    // The header for libsndfile's WAV format and encoding; empty for an encoding it cannot say.
    std::vector<unsigned char> header (int format, int channels, int sampleRate);

    // The same samples without a header (libsndfile's RAW of the same encoding, little-endian).
    int rawFormat (int format);

    // Whether this libsndfile format goes into a stream as it renders.
    bool streams (int format);
}
