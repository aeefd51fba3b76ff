// What goes in and comes out: the output's type by its extension, every input type libsndfile
// reads, and several files in one call.

#include "tests/render/RenderTestSupport.h"
#include "velmor/Version.h"

using namespace RenderTest;

namespace
{
    // The zero defaults describe a file that could not be opened; they match no expected format or
    // rate.
    struct SoundInfo
    {
        int format = 0, channels = 0, rate = 0;
        sf_count_t frames = 0;
        std::vector<float> samples; // interleaved
    };

    // Decodes a whole file to floats through libsndfile, independently of the renderer under test.
    SoundInfo readSound (const juce::File& file)
    {
        SoundInfo result;
        SF_INFO info {};
        SNDFILE* sound = sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &info);
        if (sound == nullptr)
            return result;

        result = { info.format, info.channels, info.samplerate, info.frames, {} };
        result.samples.resize ((size_t) (info.frames * info.channels));
        // The frame count becomes what was really decoded, while samples keeps the size the header
        // announced. A short file therefore fails the frame count checks.
        result.frames = sf_readf_float (sound, result.samples.data(), info.frames);
        sf_close (sound);
        return result;
    }

    float largestDifference (const SoundInfo& a, const SoundInfo& b)
    {
        // Files of different length cannot be compared sample by sample, so the result is a number
        // far above the tolerances used here, the largest of which is 0.05.
        if (a.samples.size() != b.samples.size())
            return 1.0e9f;

        float largest = 0.0f;
        for (size_t i = 0; i < a.samples.size(); ++i)
            largest = std::max (largest, std::abs (a.samples[i] - b.samples[i]));

        return largest;
    }

    class RenderFormats : public WithReference
    {
    };
}

// Renders the same input to several types and compares the decoded samples with the fixture's
// reference. Then come two kinds of refusal with different exit codes: 1 when the input's sample
// rate rules out the type, 2 when the arguments alone do.
TEST_F (RenderFormats, TheOutputsExtensionChoosesItsType)
{
    const auto expected = readSound (reference);

    struct Case
    {
        const char* name;
        juce::StringArray args;
        int format;
        float tolerance;
    };
    // The tolerance is one step of the stored depth: 1/32768 for 16 bits, 1/8388608 for 24, and
    // zero for float, which must match exactly. Vorbis is lossy and gets 0.05. The upper-case .AIF
    // shows that case does not matter, and plain .flac that 24 bits is its default.
    const Case cases[] {
        { "out.wav", {}, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0.0f },
        { "out-16.wav", { "--bits", "16" }, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.0f / 32768 },
        { "out.aiff", {}, SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 0.0f },
        { "out.AIF", { "--bits", "24" }, SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1.0f / 8388608 },
        { "out.flac", {}, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1.0f / 8388608 },
        { "out-16.flac", { "--bits", "16" }, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1.0f / 32768 },
        { "out.ogg", {}, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0.05f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto out = dir.getChildFile (c.name);
        juce::StringArray args { input.getFullPathName(), out.getFullPathName() };
        args.addArray (c.args);
        const auto run = runRender (args);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto written = readSound (out);
        // The masks keep the container and the sample encoding and drop the byte order bits, which
        // a format value from libsndfile may also carry.
        EXPECT_EQ (written.format & (SF_FORMAT_TYPEMASK | SF_FORMAT_SUBMASK), c.format);
        EXPECT_EQ (written.rate, 44100);
        EXPECT_EQ (written.frames, 22050);
        EXPECT_LE (largestDifference (written, expected), c.tolerance);
    }

    struct Refused
    {
        const char* name;
        juce::StringArray args;
        const char* message;
    };
    // These can be refused without opening the input: the extension is unknown, or the depth does
    // not suit the type.
    const Refused refused[] {
        { "out.mp3", {}, "unknown output type '.mp3' (use .wav, .aiff, .aif, .flac or .ogg)" },
        { "out.flac", { "--bits", "32" }, "--bits 32: FLAC holds 16 or 24 bits" },
        { "out.ogg", { "--bits", "16" }, "--bits 16: Ogg Vorbis has no bit depth to choose" },
    };

    // The formats' own limits on the sample rate, found once the input's rate is known.
    const auto fast = writeSound ("fast.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 384000, 1000);
    // 100001 lies above 65535 and is not a multiple of 10, so it breaks the FLAC rule quoted
    // below.
    const auto odd = writeSound ("odd.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 100001, 1000);
    const std::tuple<juce::File, const char*, const char*> rates[] {
        { fast, "fast.ogg",
          "Ogg Vorbis holds sample rates up to 200000 Hz, and the input runs at 384000 Hz (write WAV, AIFF or FLAC)" },
        { odd, "odd.flac",
          "FLAC holds sample rates above 65535 Hz only in steps of 10 Hz, and the input runs at 100001 Hz (write WAV, "
          "AIFF or Ogg Vorbis)" },
    };

    for (const auto& [in, name, message] : rates)
    {
        SCOPED_TRACE (name);
        const auto out = dir.getChildFile (name);
        const auto run = runRender ({ in.getFullPathName(), out.getFullPathName() });
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_TRUE (run.output.contains (message)) << run.output;
        // A refusal on the rate must not leave even an empty output behind.
        EXPECT_FALSE (out.exists());
    }

    // 384000 is a multiple of 10, so the file that is too fast for Ogg Vorbis is still accepted as
    // FLAC.
    EXPECT_EQ (runRender ({ fast.getFullPathName(), dir.getChildFile ("fast.flac").getFullPathName() }).exitCode, 0);

    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.name);
        juce::StringArray args { input.getFullPathName(), dir.getChildFile (c.name).getFullPathName() };
        args.addArray (c.args);
        const auto run = runRender (args);
        EXPECT_EQ (run.exitCode, 2);
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
    }
}

// Writes one file per input type and renders it to WAV. Only rate, channels and length are
// checked, because several of these encodings are lossy.
TEST_F (RenderFormats, ReadsEveryTypeLibsndfileReads)
{
    struct Case
    {
        const char* name;
        int format;
    };
    const Case cases[] {
        { "vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS },
        { "opus.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS },
        { "layer3.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III },
        { "pcm.au", SF_FORMAT_AU | SF_FORMAT_PCM_16 },
        { "pcm.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_24 },
        { "adpcm.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Opus runs at 48 kHz only.
        const int rate = (c.format & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS ? 48000 : 44100;
        const auto in = writeSound (c.name, c.format, 2, rate, 22050);
        // The input's full name stays in front, so adpcm.wav renders to adpcm.wav.wav and does not
        // overwrite itself.
        const auto out = dir.getChildFile (juce::String (c.name) + ".wav");
        const auto run = runRender ({ in.getFullPathName(), out.getFullPathName() });
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto written = readSound (out);
        EXPECT_EQ (written.rate, rate);
        EXPECT_EQ (written.channels, 2);
        // 1152 is the length of one MPEG-1 Layer III frame in samples per channel, so a decoded
        // length may differ by up to that much.
        EXPECT_NEAR ((double) written.frames, 22050.0, 1152.0) << "lossy coders may pad to whole frames";
    }
}

// Runs a batch with good, broken and missing inputs, then checks that the good ones come out as if
// rendered alone. The later parts reuse the first two inputs and the first batch's outputs, so the
// order of the steps matters.
TEST_F (RenderFormats, SeveralFilesRenderTogetherAndOneBadFileSpoilsOnlyItself)
{
    const auto folder = dir.getChildFile ("rendered");
    ASSERT_TRUE (folder.createDirectory());

    // The four takes differ in type, channels, rate and length, so anything carried over from one
    // file to another would show. take0 is mono WAV at 44100 Hz with 30000 frames, take1 is stereo
    // FLAC at 48000 Hz with 31000.
    juce::StringArray inputs;
    for (int i = 0; i < 4; ++i)
        inputs.add (writeSound ("take" + juce::String (i) + (i % 2 == 0 ? ".wav" : ".flac"),
                                i % 2 == 0 ? SF_FORMAT_WAV | SF_FORMAT_PCM_16 : SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
                                1 + i % 2, 44100 + 3900 * i, 30000 + 1000 * i)
                        .getFullPathName());

    const auto broken = writeBytes ("broken.wav",
                                    [&]
                                    {
                                        // Half of take0's bytes keep its header, which still
                                        // announces the full length.
                                        auto b = bytesOf (dir.getChildFile ("take0.wav"));
                                        b.setSize (b.getSize() / 2);
                                        return b;
                                    }());
    // The broken file goes between good ones, so files after it are tested too. Index 2 also
    // leaves inputs[0] and inputs[1] as take0.wav and take1.flac, which the steps below rely on.
    inputs.insert (2, broken.getFullPathName());
    inputs.add (dir.getChildFile ("missing.aiff").getFullPathName());

    juce::StringArray args { "-o", folder.getFullPathName(), "--wear", "60" };
    args.addArray (inputs);
    const auto run = runRender (args);
    // One failed input is enough for status 1, even though the four good files are written.
    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_TRUE (run.output.contains ("cannot read input '" + broken.getFullPathName() + "': the header promises"))
        << run.output;
    EXPECT_TRUE (run.output.contains ("cannot read input '" + dir.getChildFile ("missing.aiff").getFullPathName() +
                                      "': no such file"))
        << run.output;

    // Each good file is exactly what a call of its own gives.
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        const auto name = "take" + juce::String (i);
        // The single render goes beside the batch folder, not into it, so it does not disturb the
        // count of four below.
        const auto single = dir.getChildFile (name + ".single.wav");
        ASSERT_EQ (runRender ({ dir.getChildFile (name + (i % 2 == 0 ? ".wav" : ".flac")).getFullPathName(),
                                single.getFullPathName(), "--wear", "60" })
                       .exitCode,
                   0);
        EXPECT_TRUE (bytesOf (folder.getChildFile (name + ".wav")) == bytesOf (single));
        EXPECT_TRUE (run.output.contains (folder.getChildFile (name + ".wav").getFullPathName() + ": ")) << run.output;
    }

    EXPECT_FALSE (folder.getChildFile ("broken.wav").exists());
    // Directories are counted as well, so any leftover besides the four outputs fails the test.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 4) << "no partial files";

    // All good: status 0. The type of every output follows --type.
    const auto flacs = dir.getChildFile ("flacs");
    ASSERT_TRUE (flacs.createDirectory());
    EXPECT_EQ (runRender ({ "-o", flacs.getFullPathName(), "--type", "flac", inputs[0], inputs[1] }).exitCode, 0);
    EXPECT_EQ (readSound (flacs.getChildFile ("take0.flac")).format, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
    // take1 was written with 30000 + 1000 * 1 frames.
    EXPECT_EQ (readSound (flacs.getChildFile ("take1.flac")).frames, 31000);

    // Two inputs of one name would overwrite each other: neither is written, the others still are.
    const auto twins = dir.getChildFile ("twins");
    ASSERT_TRUE (twins.createDirectory());
    // It shares only its base name with take0.wav, and that is enough: both would become take0.wav
    // in the output folder.
    const auto twin = writeSound ("take0.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 44100, 1000);
    const auto clash =
        runRender ({ "-o", twins.getFullPathName(), "--wear", "60", inputs[0], twin.getFullPathName(), inputs[1] });
    EXPECT_EQ (clash.exitCode, 1);
    // The message is about the later input and names the earlier one as the file it collides with.
    EXPECT_TRUE (clash.output.contains ("cannot write output '" + twins.getChildFile ("take0.wav").getFullPathName() +
                                        "' for '" + twin.getFullPathName() + "': '" + inputs[0] +
                                        "' would be written there too"))
        << clash.output;
    EXPECT_FALSE (twins.getChildFile ("take0.wav").exists());
    // This batch used the same --wear 60, so take1 must equal the first batch's output byte for
    // byte.
    EXPECT_TRUE (bytesOf (twins.getChildFile ("take1.wav")) == bytesOf (folder.getChildFile ("take1.wav")));
}

TEST_F (RenderFormats, VersionIsTheProjectVersion)
{
    const auto run = runRender ({ "--version" });
    EXPECT_EQ (run.exitCode, 0);
    EXPECT_EQ (run.output.trim(), juce::String ("velmor-render ") + VelmorProduct::version);
}
