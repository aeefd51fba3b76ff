// Damaged and unusual input files, built here from good ones: each is either rendered exactly
// or refused with one line that names the file and says why, never rendered with made-up data.

#include "tests/render/RenderTestSupport.h"

#include <string_view>

using namespace RenderTest;

namespace
{
    // The expected messages below spell out 20000 frames, and aiffBytes holds 48000 Hz as fixed
    // bytes, so changing either constant means changing those too.
    constexpr int rate = 48000;
    constexpr int frames = 20000;

    // A FLAC file in memory together with where its audio starts, so that tests can alter the
    // header or cut between frames.
    struct Flac
    {
        juce::MemoryBlock bytes;
        size_t firstFrame = 0; // offset of the first audio frame, after the metadata

        // Offset of frame number n (n < 128: one byte in the frame header), found by its header.
        size_t frameOffset (int n) const
        {
            const auto* b = static_cast<const unsigned char*> (bytes.getData());

            // 0xff 0xf8 is the sync code of a stream with a fixed block size. The next two bytes
            // hold block size, rate, channels and sample size, so they must equal those of the
            // first frame; a shorter last frame would not match. The fifth byte is the frame
            // number.
            for (size_t i = firstFrame; i + 5 < bytes.getSize(); ++i)
                if (b[i] == 0xff && b[i + 1] == 0xf8 && b[i + 2] == b[firstFrame + 2] &&
                    b[i + 3] == b[firstFrame + 3] && b[i + 4] == n)
                    return i;

            // Zero cannot be a real offset, since the file begins with its marker and metadata;
            // callers use it as "not found".
            return 0;
        }

        // Skips the four-byte marker and the four-byte block header; STREAMINFO is always the
        // first metadata block. The pointer goes into bytes and is valid only until that block is
        // resized.
        unsigned char* streamInfo() { return static_cast<unsigned char*> (bytes.getData()) + 8; }
    };

    // Walks the metadata blocks to find the first audio frame. It expects a well-formed file,
    // which the callers get from writeSound.
    Flac parseFlac (const juce::File& file)
    {
        Flac flac { bytesOf (file) };
        const auto* b = static_cast<const unsigned char*> (flac.bytes.getData());
        // The four-byte stream marker comes before the first block.
        size_t i = 4;

        for (bool last = false; ! last;)
        {
            // The top bit of a block's first byte marks the last block, and the next three bytes
            // give its length, high byte first. A STREAMINFO of 34 bytes moves i from 4 to 4 + 4 +
            // 34 = 42.
            last = (b[i] & 0x80) != 0;
            i += 4 + (size_t) (b[i + 1] << 16 | b[i + 2] << 8 | b[i + 3]);
        }

        flac.firstFrame = i;
        return flac;
    }

    // Copies the bytes from start up to, but not including, end.
    juce::MemoryBlock slice (const juce::MemoryBlock& bytes, size_t start, size_t end)
    {
        return { static_cast<const char*> (bytes.getData()) + start, end - start };
    }

    // A 16-bit PCM WAV or AIFF from raw sample bytes with the given header fields.
    juce::MemoryBlock wavBytes (int channels, int bitsPerSample, int blockAlign, const juce::MemoryBlock& data)
    {
        // The block alignment is written as given and not derived from channels and bits, so a
        // caller can also build a header that contradicts itself.
        juce::MemoryOutputStream out;
        out.write ("RIFF", 4);
        // 36 counts what follows this field before the samples: 4 for WAVE, 24 for the format
        // chunk and 8 for the data chunk's header.
        out.writeInt (36 + (int) data.getSize());
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort (1);
        out.writeShort ((short) channels);
        out.writeInt (rate);
        out.writeInt (rate * blockAlign);
        out.writeShort ((short) blockAlign);
        out.writeShort ((short) bitsPerSample);
        out.write ("data", 4);
        out.writeInt ((int) data.getSize());
        out << data;
        return out.getMemoryBlock();
    }

    // AIFF stores its numbers high byte first, hence the big-endian writes. No pad byte follows
    // the samples, so their size must be even, as it is for the two callers with 120000 and 40000
    // bytes.
    juce::MemoryBlock aiffBytes (int channels, int numFrames, int bitsPerSample, const juce::MemoryBlock& data)
    {
        juce::MemoryOutputStream comm, out;
        comm.writeShortBigEndian ((short) channels);
        comm.writeIntBigEndian (numFrames);
        comm.writeShortBigEndian ((short) bitsPerSample);
        // AIFF holds the rate as an 80-bit float. The exponent 0x400e means 2 to the power 15, and
        // the mantissa's top bits 0xbb80 are 48000, so the value is 48000 / 32768 * 32768.
        const unsigned char rate48k[10] = { 0x40, 0x0e, 0xbb, 0x80, 0, 0, 0, 0, 0, 0 };
        comm.write (rate48k, 10);

        out.write ("FORM", 4);
        // The sum is 4 for the form type, 8 + 18 for the COMM chunk, 8 for the SSND header and 8
        // for its offset and block size, then the samples.
        out.writeIntBigEndian (4 + 8 + 18 + 8 + 8 + (int) data.getSize());
        out.write ("AIFFCOMM", 8);
        out.writeIntBigEndian (18);
        out << comm.getMemoryBlock();
        out.write ("SSND", 4);
        out.writeIntBigEndian (8 + (int) data.getSize());
        // Offset and block size are both zero, so byte order makes no difference here.
        out.writeInt (0);
        out.writeInt (0);
        out << data;
        return out.getMemoryBlock();
    }

    // The test signal quantised to the given number of bits, so that a file of that depth holds it exactly.
    float quantised (int channel, int frame, int bits)
    {
        // With 16 bits the scale is 32768, so values land on multiples of 1/32768. A float
        // represents such multiples exactly up to 24 bits, more than any depth used here.
        const double scale = std::ldexp (1.0, bits - 1);
        return (float) (std::round (testSample (channel, frame, rate) * scale) / scale);
    }

    // Integer samples left-justified in containers of the given size, in the given byte order.
    juce::MemoryBlock packedSamples (int channels, int numFrames, int bits, int containerBytes, bool bigEndian)
    {
        juce::MemoryOutputStream out;

        for (int i = 0; i < numFrames; ++i)
        {
            for (int c = 0; c < channels; ++c)
            {
                // Multiplying by the same scale that quantised() divided by gives back the
                // integer, so the packed sample and the float reference are the same value.
                const auto value = (std::int32_t) std::lround (quantised (c, i, bits) * std::ldexp (1.0, bits - 1));
                // Moves the sample to the top of a 32-bit word, leaving the unused low bits zero.
                // The shift is done unsigned because the sample may be negative.
                const auto word = (std::uint32_t) value << (32 - bits);

                for (int b = 0; b < containerBytes; ++b)
                {
                    // Takes the container's bytes from the top of the word. A 12-bit sample of 1
                    // becomes 0x00100000, which in two bytes is 10 00 in little-endian order and
                    // 00 10 in big-endian.
                    const int shift = bigEndian ? 24 - 8 * b : 32 - 8 * containerBytes + 8 * b;
                    out.writeByte ((char) ((word >> shift) & 0xff));
                }
            }
        }

        return out.getMemoryBlock();
    }

    // Provides good files for the tests to damage. Their four names are listed again in the check
    // for stray files, so a file added here must be added there.
    class RenderInput : public Folder
    {
    protected:
        void SetUp() override
        {
            Folder::SetUp();
            wav = writeSound ("good.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, rate, frames);
            aiff = writeSound ("good.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, rate, frames);
            stereoFlac = writeSound ("good.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, rate, frames);
            monoFlac = writeSound ("mono.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, rate, frames);
        }

        juce::File wav, aiff, stereoFlac, monoFlac;
    };
}

// Collects damaged files as names, bytes and an expected reason, then renders them one by one.
// They are built by changing good files, so the damage is the only thing wrong with them.
TEST_F (RenderInput, DamagedFilesAreRefusedWithOneLineNamingTheFile)
{
    struct Case
    {
        juce::String name;
        juce::MemoryBlock bytes;
        const char* reason;
    };
    std::vector<Case> cases;

    {
        const auto bytes = bytesOf (wav);
        cases.push_back (
            { "wav-cut-in-half.wav", slice (bytes, 0, bytes.getSize() / 2), "the header promises 20000 frames" });

        // One flipped byte in the data chunk's length: it claims about 520 million frames.
        auto flipped = bytes;
        const auto* start = static_cast<const char*> (flipped.getData());
        const std::string_view tag = "data";
        // Finds the chunk by its tag, since the number of header bytes before it in a float WAV is
        // not assumed.
        const auto data = (size_t) (std::search (start, start + flipped.getSize(), tag.begin(), tag.end()) - start);
        // The length is stored low byte first after the tag, so offset 7 is its top byte. The true
        // 160000 bytes, 0x00027100, become 0x7c027100, or 2080534784; at 8 bytes a frame that is
        // 260066848 frames.
        static_cast<unsigned char*> (flipped.getData())[data + 7] ^= 0x7c;
        cases.push_back ({ "wav-flipped-length.wav", flipped, "the header promises 260066848 frames" });
    }
    {
        const auto bytes = bytesOf (aiff);
        cases.push_back (
            { "aiff-cut-in-half.aiff", slice (bytes, 0, bytes.getSize() / 2), "the header promises 20000 frames" });
    }
    {
        // A mono stream whose header says stereo, and the other way round.
        auto mono = parseFlac (monoFlac);
        // Bits 1 to 3 of this byte hold the channel count minus one; the other bits belong to the
        // rate and the sample size and must stay. A 1 there means stereo.
        mono.streamInfo()[12] = (unsigned char) ((mono.streamInfo()[12] & 0xf1) | (1 << 1));
        cases.push_back ({ "flac-header-stereo-frames-mono.flac", mono.bytes, "channel" });

        auto stereo = parseFlac (stereoFlac);
        // Clearing the three bits leaves 0, which means mono.
        stereo.streamInfo()[12] &= 0xf1;
        cases.push_back ({ "flac-header-mono-frames-stereo.flac", stereo.bytes, "channel" });
    }
    {
        // Two stereo frames, then the rest of the stream in mono.
        const auto stereo = parseFlac (stereoFlac);
        const auto mono = parseFlac (monoFlac);
        // Both parts are cut at frame 2, so the frame numbers run on without a gap and only the
        // channel count changes.
        auto spliced = slice (stereo.bytes, 0, stereo.frameOffset (2));
        spliced.append (static_cast<const char*> (mono.bytes.getData()) + mono.frameOffset (2),
                        mono.bytes.getSize() - mono.frameOffset (2));
        // An offset of 0 means the frame was not found; the test stops here before it uses a
        // splice that proves nothing.
        ASSERT_GT (stereo.frameOffset (2), 0u);
        ASSERT_GT (mono.frameOffset (2), 0u);
        cases.push_back ({ "flac-channels-change.flac", spliced, "channel" });
    }
    {
        const auto flac = parseFlac (stereoFlac);
        auto damaged = flac.bytes;
        auto* b = static_cast<unsigned char*> (damaged.getData());
        // This lies well past the header of the second frame, so the frame is still recognised and
        // its contents are what is wrong.
        const auto middle = flac.frameOffset (1) + 1000;
        for (size_t i = middle; i < middle + 8; ++i)
            b[i] ^= 0x5a;
        cases.push_back ({ "flac-damaged.flac", damaged, "damaged data" });
        cases.push_back (
            { "flac-cut-short.flac", slice (flac.bytes, 0, flac.bytes.getSize() * 6 / 10), "damaged data" });
    }
    {
        // Every container cut short: those that state their data's size, and those whose
        // pages or frames end the stream.
        // (The Ogg files last 10 s and lose the second half, as a download cut short would.)
        struct Cut
        {
            const char* name;
            int format;
            int length;
            const char* reason;
        };
        // The length also decides how much is kept below: files of 20000 frames keep six tenths of
        // their bytes, and the Ogg files of 480000 frames keep half.
        const Cut cuts[] {
            { "rf64-cut.rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, frames, "the header promises 20000 frames" },
            { "w64-cut.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16, frames, "the header promises 20000 frames" },
            { "wavex-cut.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, frames, "the header promises 20000 frames" },
            { "vorbis-cut.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 10 * rate, "cut short" },
            { "opus-cut.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 10 * rate, "cut short" },
            { "mp3-cut.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, frames,
              "of the 20000 frames the header declares" },
        };

        for (const auto& cut : cuts)
        {
            const auto whole =
                bytesOf (writeSound (juce::String ("whole-") + cut.name, cut.format, 2, rate, cut.length));
            // The whole file was needed only for its bytes; left in the folder, it would be
            // counted as a stray file at the end.
            dir.getChildFile (juce::String ("whole-") + cut.name).deleteFile();
            cases.push_back (
                { cut.name, slice (whole, 0, whole.getSize() * (cut.length == frames ? 6 : 5) / 10), cut.reason });
        }

        // Six flipped bytes in the middle of an Ogg stream.
        auto flipped = bytesOf (writeSound ("whole.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, rate, 10 * rate));
        dir.getChildFile ("whole.ogg").deleteFile();
        // The flips are 37 bytes apart, from the middle to 185 bytes after it. Ogg pages carry a
        // checksum, which is how the damage can be noticed.
        for (int i = 0; i < 6; ++i)
            static_cast<unsigned char*> (flipped.getData())[flipped.getSize() / 2 + (size_t) i * 37] ^= 0x5a;
        cases.push_back ({ "vorbis-flipped.ogg", flipped, "fails its checksum" });
    }
    {
        // 12-bit samples packed two to three bytes: libsndfile would read them as 16-bit.
        cases.push_back (
            { "wav-12-bit-packed.wav", wavBytes (2, 12, 3, juce::MemoryBlock (3000, true)), "inconsistent header" });

        cases.push_back ({ "float-with-nan.wav", {}, "not a finite number at frame 1234" });
        // Only the second channel holds the bad value, so a check of the first channel alone would
        // miss it. This writes the file under the case's own name, and the loop below writes the
        // same bytes there again.
        const auto nan = writeSound ("float-with-nan.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, rate, 4000,
                                     [] (int c, int i) { return i == 1234 && c == 1 ? std::nanf ("") : 0.1f; });
        cases.back().bytes = bytesOf (nan);
    }

    // All cases share this path, which must still not exist after each run.
    const auto out = dir.getChildFile ("out.wav");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name.toStdString());
        const auto input = writeBytes (c.name, c.bytes);
        const auto run = runRender ({ input.getFullPathName(), out.getFullPathName() });

        // One line says why; a decoder's own warnings, if any, each name the file.
        juce::StringArray lines;
        // Trailing line ends are trimmed first, so that the last entry is the failure message and
        // not an empty line.
        lines.addLines (run.output.trimEnd());
        const auto failure = "velmor-render: cannot read input '" + input.getFullPathName() + "': ";
        const auto warning = "velmor-render: warning: '" + input.getFullPathName() + "': ";

        EXPECT_EQ (run.exitCode, 1);
        EXPECT_TRUE (lines[lines.size() - 1].startsWith (failure)) << run.output;
        EXPECT_TRUE (lines[lines.size() - 1].contains (c.reason)) << run.output;
        for (int i = 0; i < lines.size() - 1; ++i)
            EXPECT_TRUE (lines[i].startsWith (warning)) << run.output;
        EXPECT_FALSE (out.exists());
    }

    // These are the files the test put there itself; out.wav is left out on purpose, so that an
    // output left behind counts as stray.
    juce::StringArray made { "good.wav", "good.aiff", "good.flac", "mono.flac" };
    for (const auto& c : cases)
        made.add (c.name);
    EXPECT_EQ (strayFiles (made), juce::StringArray()) << "no partial output";
}

TEST_F (RenderInput, UnusualButValidFilesRenderExactlyLikeTheirSamples)
{
    // Each file holds the same samples as a float WAV made alongside it; both must render to the
    // same bytes.
    struct Case
    {
        juce::String name;
        int bits;
        juce::MemoryBlock bytes;
    };
    std::vector<Case> cases;

    // The block alignment is channels times container bytes: 2 * 2 for 12 bits, and 2 * 3 for 20
    // bits, which need three bytes.
    cases.push_back ({ "12-bit.wav", 12, wavBytes (2, 12, 4, packedSamples (2, frames, 12, 2, false)) });
    cases.push_back ({ "20-bit.wav", 20, wavBytes (2, 20, 6, packedSamples (2, frames, 20, 3, false)) });
    cases.push_back ({ "18-bit.aiff", 18, aiffBytes (2, frames, 18, packedSamples (2, frames, 18, 3, true)) });
    cases.push_back ({ "12-bit-mono.aiff", 12, aiffBytes (1, frames, 12, packedSamples (1, frames, 12, 2, true)) });

    // A WAV written into a pipe, whose writer could not go back to fill in the sizes: all ones,
    // or sox's 0x7ffff000 (and a RIFF size to match). Its data runs to the end of the file.
    for (const std::uint32_t unknown : { 0xFFFFFFFFu, 0x7FFFF000u })
    {
        auto bytes = wavBytes (2, 16, 4, packedSamples (2, frames, 16, 2, false));
        auto* b = static_cast<unsigned char*> (bytes.getData());
        // The RIFF size is normally the data size plus 36, so 0x7ffff000 goes with 0x7ffff024; all
        // ones stays all ones.
        const std::uint32_t riff = unknown == 0xFFFFFFFFu ? unknown : unknown + 36;
        // In the header from wavBytes the RIFF size is at byte 4 and the data size at byte 40,
        // both low byte first.
        for (const auto& [at, value] : { std::pair<size_t, std::uint32_t> { 4, riff }, { 40, unknown } })
            for (int i = 0; i < 4; ++i)
                b[at + (size_t) i] = (unsigned char) (value >> (8 * i));
        cases.push_back ({ "length-unknown-" + juce::String::toHexString ((juce::int64) unknown) + ".wav", 16, bytes });
    }

    {
        // A FLAC stream that does not state its length (total samples 0 and no checksum) is
        // valid and holds the whole signal.
        auto flac = parseFlac (writeSound ("16-bit.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, rate, frames,
                                           [] (int c, int i) { return quantised (c, i, 16); }));
        auto* info = flac.streamInfo();
        // The 36-bit sample count starts in the low half of this byte; the high half belongs to
        // the sample size and is kept.
        info[13] &= 0xf0;
        // Clears the other 4 bytes of the count and the 16 bytes of the MD5 sum, up to the end of
        // the 34-byte block.
        std::memset (info + 14, 0, 4 + 16);
        cases.push_back ({ "unknown-length.flac", 16, flac.bytes });
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name.toStdString());
        // The channel count is read from the name, so a mono case must have "mono" in its name and
        // a stereo case must not.
        const int channels = c.name.contains ("mono") ? 1 : 2;
        const auto input = writeBytes (c.name, c.bytes);
        const auto reference = writeSound (c.name + ".reference.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, channels, rate,
                                           frames, [&] (int ch, int i) { return quantised (ch, i, c.bits); });

        const auto out = dir.getChildFile (c.name + ".out.wav");
        const auto expected = dir.getChildFile (c.name + ".expected.wav");
        const auto run = runRender ({ input.getFullPathName(), out.getFullPathName() });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        // The count must be the real 20000 even where the header does not state a length.
        EXPECT_TRUE (run.output.contains (juce::String (frames) + " frames")) << run.output;
        ASSERT_EQ (runRender ({ reference.getFullPathName(), expected.getFullPathName() }).exitCode, 0);
        EXPECT_TRUE (bytesOf (out) == bytesOf (expected));
    }
}

TEST_F (RenderInput, ValidEmptyFilesRenderValidEmptyOutputs)
{
    // The formats differ in how they state an empty length, and a file without frames must not be
    // mistaken for one cut short.
    const std::pair<const char*, int> empties[] {
        { "empty.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16 }, // the 44-byte header alone
        { "empty.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16 }, { "empty.rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16 },
        { "empty.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16 },   { "empty.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS },
    };

    for (const auto& [name, format] : empties)
    {
        for (const auto* type : { ".wav", ".flac" })
        {
            SCOPED_TRACE (juce::String (name) + " to " + type);
            const auto input = writeSound (name, format, 2, rate, 0);
            const auto out = dir.getChildFile (juce::String (name) + ".out" + type);
            const auto run = runRender ({ input.getFullPathName(), out.getFullPathName() });

            EXPECT_EQ (run.exitCode, 0) << run.output;
            EXPECT_TRUE (run.output.startsWith ("0 frames")) << run.output;

            SF_INFO info {};
            SNDFILE* written = sf_open (out.getFullPathName().toRawUTF8(), SFM_READ, &info);
            // The check does not end the test, so the remaining combinations still run; that is
            // why the pointer is tested again before reading.
            EXPECT_NE (written, nullptr) << "a valid file: " << sf_strerror (nullptr);
            float frame[2];
            if (written != nullptr)
            {
                // Asking for one stereo frame and getting none shows that the output opens and is
                // really empty.
                EXPECT_EQ (sf_readf_float (written, frame, 1), 0);
                sf_close (written);
            }
        }
    }

    // The 44 bytes depend on how libsndfile writes the header, so this notices if the case stops
    // being the bare header.
    if (dir.getChildFile ("empty.wav").getSize() != 44)
        ADD_FAILURE() << "the WAV case is the 44-byte header alone";
}

// Replays the kept inputs without saying which outcome is right for which: status 0 and status 1
// both pass, and any other status fails.
TEST_F (RenderInput, InputsTheFuzzerFoundAreRenderedOrRefused)
{
    const auto kept = juce::File (VELMOR_RENDER_FUZZ_REGRESSIONS).findChildFiles (juce::File::findFiles, false);
    const auto out = dir.getChildFile ("out.wav");

    for (const auto& input : kept)
    {
        SCOPED_TRACE (input.getFileName().toStdString());
        const auto run = runRender ({ input.getFullPathName(), out.getFullPathName() });

        EXPECT_TRUE (run.exitCode == 0 || run.exitCode == 1) << run.output;
        // No line break may remain once the end is trimmed, so the program may print one line at
        // most.
        EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << "one line: " << run.output;
        // Removes a possible output, so that the next input starts without one.
        out.deleteFile();
    }
}
