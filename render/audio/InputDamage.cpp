/*
 * Judges whether an opened audio input is cut short or damaged, once before decoding and once
 * after it. checkHeader picks by container type how many frames the header promises, from the
 * chunks libsndfile recorded or from bytes read directly, and compares that with the frames
 * libsndfile found. checkEnd runs after the last read and combines libsndfile's error with the
 * count of frames that arrived. Both report a reason as text, where empty means that no damage was
 * found, and no state is kept between the calls.
 */
#include "render/audio/InputDamage.h"

#include "render/audio/ContainerChecks.h"

#include <sndfile.h>

#include <cctype>
#include <cstring>
#include <vector>

namespace
{
    // Bytes per sample of the encodings whose samples all have one size; 0 for the others.
    int fixedSampleBytes (int format)
    {
        // The mask drops the container and byte-order bits, so 24-bit samples give 3 in a WAV and
        // in an RF64 alike.
        switch (format & SF_FORMAT_SUBMASK)
        {
            case SF_FORMAT_PCM_S8:
            case SF_FORMAT_PCM_U8:
            case SF_FORMAT_ULAW:
            case SF_FORMAT_ALAW:
                return 1;
            case SF_FORMAT_PCM_16:
                return 2;
            case SF_FORMAT_PCM_24:
                return 3;
            case SF_FORMAT_PCM_32:
            case SF_FORMAT_FLOAT:
                return 4;
            case SF_FORMAT_DOUBLE:
                return 8;
            // checkHeader takes 0 as a sign to skip every calculation that divides by the frame
            // size.
            default:
                return 0;
        }
    }

    // Leaves the iterator on the first chunk with this id and its size in info, or returns null.
    // libsndfile owns the iterator and keeps one per file, so callers must not free it, and must
    // finish with it before looking for another chunk.
    SF_CHUNK_ITERATOR* findChunk (SNDFILE* file, const char* id, SF_CHUNK_INFO& info)
    {
        SF_CHUNK_INFO wanted {};
        // The struct starts zeroed and the last byte is never written, so the id stays terminated.
        std::strncpy (wanted.id, id, sizeof (wanted.id) - 1);
        wanted.id_size = (unsigned) std::strlen (id);

        auto* iterator = sf_get_chunk_iterator (file, &wanted);
        // Callers pass info uninitialised; this clears its data pointer too, which stays null
        // until smallChunk supplies a buffer.
        info = {};

        if (iterator == nullptr || sf_get_chunk_size (iterator, &info) != SF_ERR_NO_ERROR)
            return nullptr;

        return iterator;
    }

    // The size the header gives for the first chunk with this id (not what the file holds).
    std::optional<std::uint32_t> declaredChunkSize (SNDFILE* file, const char* id)
    {
        SF_CHUNK_INFO info;
        if (findChunk (file, id, info) == nullptr)
            return std::nullopt;

        return info.datalen;
    }

    // The body of a small chunk (a format description), as libsndfile's parser recorded it.
    std::optional<std::vector<unsigned char>> smallChunk (SNDFILE* file, const char* id)
    {
        SF_CHUNK_INFO info;
        auto* iterator = findChunk (file, id, info);

        // The size comes from the file and may be damaged, so the limit is checked before it
        // decides an allocation.
        if (iterator == nullptr || info.datalen == 0 || info.datalen > 4096)
            return std::nullopt;

        std::vector<unsigned char> body (info.datalen);
        // datalen, still set from findChunk, tells libsndfile how much room the buffer has, so the
        // two must agree.
        info.data = body.data();

        if (sf_get_chunk_data (iterator, &info) != SF_ERR_NO_ERROR)
            return std::nullopt;

        return body;
    }

    std::uint32_t bigEndian32 (const unsigned char* p)
    {
        // Each byte is widened before its shift, so a high first byte cannot reach an int's sign
        // bit. Bytes 00 01 51 80 give 86400.
        return (std::uint32_t) p[0] << 24 | (std::uint32_t) p[1] << 16 | (std::uint32_t) p[2] << 8 | p[3];
    }

    std::uint16_t read16 (const unsigned char* p, bool bigEndian)
    {
        // Bytes 04 00 give 4 in little-endian order and 1024 in big-endian order.
        return bigEndian ? (std::uint16_t) (p[0] << 8 | p[1]) : (std::uint16_t) (p[1] << 8 | p[0]);
    }
}

namespace InputDamage
{
    std::string plainReason (const char* message)
    {
        std::string text = message != nullptr ? message : "unknown error";

        // rfind from position 0 matches only at the very start, so the same words later in a
        // message stay.
        for (const char* prefix : { "Error : ", "Error: ", "ERROR : " })
            if (text.rfind (prefix, 0) == 0)
                text.erase (0, std::strlen (prefix));

        while (! text.empty() && (text.back() == '.' || text.back() == '\n' || text.back() == ' '))
            text.pop_back();

        // "Format not recognised" reads on as "format not recognised"; "FLAC ..." stays.
        if (text.size() > 1 && std::islower ((unsigned char) text[1]))
            text[0] = (char) std::tolower ((unsigned char) text[0]);

        return text;
    }

    HeaderVerdict checkHeader (const Opened& input, const InputBytes& bytes)
    {
        HeaderVerdict verdict;
        auto* file = reinterpret_cast<SNDFILE*> (input.file);
        const int major = input.format & SF_FORMAT_TYPEMASK;
        const int sampleBytes = fixedSampleBytes (input.format);
        const auto available = input.declaredFrames.value_or (0);
        // Widened before multiplying so that the product is 64-bit. It is 0 for encodings without
        // a fixed sample size, which is why the divisions below first require sampleBytes > 0.
        const auto bytesPerFrame = (std::uint64_t) input.channels * (std::uint64_t) sampleBytes;
        std::optional<std::uint64_t> promised;

        const ContainerChecks::ReadAt readAt = [&bytes] (std::uint64_t offset, void* destination, std::size_t size)
        { return bytes.readAt (offset, destination, size); };
        const auto fileSize = bytes.size();

        if (major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX)
        {
            const bool bigEndian = (input.format & SF_FORMAT_ENDMASK) == SF_ENDIAN_BIG; // RIFX

            // A block size that is not whole samples means the data would be misread.
            if (const auto fmt = smallChunk (file, "fmt "); fmt.has_value() && fmt->size() >= 16 && sampleBytes > 0)
            {
                // The block size is at offset 12 of the chunk's body and the bits per sample at
                // 14, hence the minimum of 16 bytes above. Stereo 16-bit audio needs blocks of 2 *
                // 2 = 4 bytes; a header that says 3 is refused.
                const int blockAlign = read16 (fmt->data() + 12, bigEndian);
                const int bits = read16 (fmt->data() + 14, bigEndian);

                if (blockAlign != input.channels * sampleBytes)
                {
                    verdict.damage = "inconsistent header: " + std::to_string (bits) + "-bit samples in blocks of " +
                                     std::to_string (blockAlign) + " bytes for " + std::to_string (input.channels) +
                                     " channel(s)";
                    return verdict;
                }
            }

            // This is the header's own figure, before libsndfile trims it to the file. For stereo
            // 16-bit, 176400 bytes promise 176400 / 4 = 44100 frames. A size that counts as
            // unknown leaves promised empty, so the comparison at the end is skipped.
            const auto dataBytes = declaredChunkSize (file, "data");

            if (dataBytes.has_value() && ! ContainerChecks::wavLengthIsUnknown (*dataBytes) && sampleBytes > 0)
                promised = *dataBytes / bytesPerFrame;
        }
        else if (major == SF_FORMAT_RF64 && sampleBytes > 0)
        {
            // RF64 keeps its real data size in a 64-bit field outside the data chunk, so it is
            // read from the bytes and not from libsndfile's 32-bit chunk size.
            if (const auto dataBytes = ContainerChecks::rf64DataBytes (readAt))
                promised = *dataBytes / bytesPerFrame;
        }
        else if (major == SF_FORMAT_W64 && sampleBytes > 0)
        {
            if (const auto dataBytes = ContainerChecks::wave64DataBytes (readAt, fileSize))
                promised = *dataBytes / bytesPerFrame;
        }
        else if (major == SF_FORMAT_AIFF)
        {
            // The COMM body starts with a two-byte channel count, then a four-byte frame count.
            // That is already in frames, so no sample size is needed.
            if (const auto comm = smallChunk (file, "COMM"); comm.has_value() && comm->size() >= 6)
                promised = bigEndian32 (comm->data() + 2);
        }
        else if (major == SF_FORMAT_OGG)
        {
            // Ogg is judged by its pages alone and never sets promised.
            verdict.damage = ContainerChecks::oggDamage (readAt, fileSize);
            return verdict;
        }
        else if (major == SF_FORMAT_MPEG)
        {
            // Without a stated count the length is an estimate from the file's size.
            verdict.lengthIsExact = ContainerChecks::mpegStatesItsLength (readAt, fileSize);
        }

        // Only a promise above what is there counts as damage: 44100 promised with 30000 present
        // is refused, while equal or smaller promises pass.
        if (promised.has_value() && *promised > (std::uint64_t) available)
            verdict.damage = "the header promises " + std::to_string (*promised) + " frames but the file holds " +
                             std::to_string (available) + " (cut short or damaged)";

        return verdict;
    }

    std::string checkEnd (const Opened& input, bool lengthIsExact, std::int64_t framesRead)
    {
        // libsndfile keeps the decoder's complaint (a FLAC frame that lost sync or fails its
        // checksum, a channel count that changes) as the file's error.
        auto* file = reinterpret_cast<SNDFILE*> (input.file);

        // Asked first because a decoder error explains a short read better than the count does.
        // Call this right after the last read, since later libsndfile calls on the handle can
        // clear the error.
        if (sf_error (file) != SF_ERR_NO_ERROR)
            return "damaged data (" + plainReason (sf_strerror (file)) + ")";

        // An estimated length proves nothing, so only an exact one is compared. Reading more than
        // was declared is accepted.
        if (lengthIsExact && input.declaredFrames.has_value() && framesRead < *input.declaredFrames)
            return "the data ends after " + std::to_string (framesRead) + " of the " +
                   std::to_string (*input.declaredFrames) + " frames the header declares";

        return {};
    }
}
