/*
 * Runs the renderer as a child process and checks its exit code, its messages and the files it
 * writes. Where the sound itself is checked, the expected samples come from a VelmorProcessor
 * driven in this process over the same input file, or from a second render that must agree with
 * the first. The tests tell exit code 1, for files and folders that cannot be used, from 2, for a
 * command line the renderer rejects. Audio files live in the fixture's own folder, while user
 * presets go into a folder that two tests share, so each of those tests deletes it at its end.
 */
#include "tests/render/RenderTestSupport.h"

#include "processor/VelmorParameters.h"
#include "processor/UserPresets.h"
#include "processor/VelmorProcessor.h"
#include "tests/support/PresetFileCases.h"
#include "velmor/Version.h"

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace RenderTest;

namespace
{
    // The parameters' defaults, which a render without options uses.
    const float wobbleDefault = parameterDefault (VelmorParameterIds::wobble);
    const float wearDefault = parameterDefault (VelmorParameterIds::wear);
    const float mixDefault = parameterDefault (VelmorParameterIds::mix);
    const float driveDefault = parameterDefault (VelmorParameterIds::drive);
    // The tape parameter is a choice, so its plain value is an index into the tape types; the cast
    // turns the float default into that index.
    const int tapeDefault = (int) parameterDefault (VelmorParameterIds::tape);

    // Adds to Folder's dir the two ways of making an input file and the in-process render that the
    // renderer's output is compared with.
    class RenderTool : public Folder
    {
    protected:
        // Fills each channel from testSample and stores it in the given format. At 24 or 16 bits
        // the stored samples are rounded, so a test that needs the exact input must read the file
        // back and not recompute testSample.
        juce::File writeInput (const juce::String& name, int channels, double rate, int frames,
                               juce::AudioFormat& format, int bits = 24)
        {
            auto file = dir.getChildFile (name);
            juce::AudioBuffer<float> buffer (channels, frames);

            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < frames; ++i)
                    buffer.setSample (c, i, testSample (c, i, rate));

            // The writer takes over the raw stream and deletes it with itself.
            std::unique_ptr<juce::AudioFormatWriter> writer (
                format.createWriterFor (new juce::FileOutputStream (file), rate, (unsigned) channels, bits, {}, 0));
            // The file is complete only once the writer is destroyed on return, so the caller can
            // hand it to the renderer straight away.
            writer->writeFromAudioSampleBuffer (buffer, 0, frames);
            return file;
        }

        // A minimal 16-bit stereo WAV whose header claims the given sample rate.
        juce::File writeRawWav (const juce::String& name, std::uint32_t sampleRate)
        {
            auto file = dir.getChildFile (name);
            juce::FileOutputStream out (file);
            // One stereo frame of 16-bit samples takes 2 * 2 = 4 bytes, so 100 frames make 400
            // bytes of data.
            const int frames = 100, dataBytes = frames * 4;
            out.write ("RIFF", 4);
            // A RIFF size leaves out its own 8-byte header: 4 bytes for "WAVE", 24 for the format
            // chunk and 8 for the data chunk's header make 36, and with the 400 data bytes 436.
            out.writeInt (36 + dataBytes);
            out.write ("WAVEfmt ", 8);
            out.writeInt (16);
            out.writeShort (1);
            out.writeShort (2);
            out.writeInt ((int) sampleRate);
            // Bytes per second, multiplied as unsigned so that a huge rate wraps instead of
            // overflowing a signed int: 2000000000 * 4 becomes 3705032704.
            out.writeInt ((int) (sampleRate * 4u));
            out.writeShort (4);
            out.writeShort (16);
            out.write ("data", 4);
            out.writeInt (dataBytes);
            // Both channels together need 200 samples; the last one is 199 * 50 = 9950, well
            // within 16 bits.
            for (int i = 0; i < frames * 2; ++i)
                out.writeShort ((short) (i * 50));
            return file;
        }

        // What the application would output for this input at these settings.
        static juce::AudioBuffer<float> processLikeTheApplication (juce::AudioBuffer<float> buffer, double rate,
                                                                   int blockSize, float wobble, float wear, float mix,
                                                                   float drive, int tape,
                                                                   TapeEngineKind engine = TapeEngineKind::fast)
        {
            // The buffer comes in by value, so the caller's samples stay as they were while this
            // copy is processed in place. A fresh processor for each call keeps one render's state
            // out of the next.
            VelmorProcessor processor;
            processor.engine.useKind (engine);
            // One channel gives a mono set and two give stereo, used for both input and output so
            // that the block can be processed in place.
            const auto set = juce::AudioChannelSet::canonicalChannelSet (buffer.getNumChannels());
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (set);
            layout.outputBuses.add (set);
            processor.setBusesLayout (layout);

            auto setPlain = [&] (const char* id, float v)
            {
                // The host-facing setter takes a value from 0 to 1, so plain values such as 72.5
                // percent or tape index 2 go through the parameter's own range first.
                auto* p = processor.parameters.getParameter (id);
                p->setValueNotifyingHost (p->convertTo0to1 (v));
            };
            setPlain (VelmorParameterIds::wobble, wobble);
            setPlain (VelmorParameterIds::wear, wear);
            setPlain (VelmorParameterIds::mix, mix);
            setPlain (VelmorParameterIds::drive, drive);
            setPlain (VelmorParameterIds::tape, (float) tape);
            // The engine, the layout and the parameters are all set by now, so processing starts
            // at the requested settings and does not move towards them from the defaults.
            processor.prepareToPlay (rate, blockSize);

            juce::MidiBuffer midi;
            for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
            {
                // The last block may be short: 20000 frames in blocks of 512 make 39 full blocks,
                // 19968 frames, and one of 32. The renderer has to cut its blocks the same way for
                // an exact match.
                const int n = juce::jmin (blockSize, buffer.getNumSamples() - start);
                // The view refers to the buffer's own memory from frame start on, so what
                // processBlock writes lands in the buffer that is returned.
                juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
                processor.processBlock (view, midi);
            }

            return buffer;
        }

        static juce::AudioBuffer<float> read (const juce::File& file, double* rate = nullptr)
        {
            return readWithJuce (file, rate);
        }
    };
}

TEST_F (RenderTool, FloatOutputMatchesTheProcessorBitForBit)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;

    // The arguments and the plain values state the same settings twice, once for the renderer and
    // once for the processor; a change to one needs the same change in the other.
    struct Case
    {
        juce::AudioFormat* format;
        const char* name;
        int channels;
        double rate;
        int block;
        juce::StringArray args;
        float wobble, wear, mix, drive;
        int tape;
    };
    // The first row passes no options and still expects 512, which pins the default block size.
    // "Metal" and "chrome" show that tape names are taken in either case, as indices 2 and 1.
    const Case cases[] {
        { &wav, "stereo.wav", 2, 48000.0, 512, {}, wobbleDefault, wearDefault, mixDefault, driveDefault, tapeDefault },
        // The largest block --block takes.
        { &wav,
          "largest-block.wav",
          2,
          48000.0,
          65536,
          { "--block", "65536" },
          wobbleDefault,
          wearDefault,
          mixDefault,
          driveDefault,
          tapeDefault },
        { &wav,
          "mono.wav",
          1,
          44100.0,
          100,
          { "--block", "100", "--wobble", "80", "--tape", "Metal" },
          80.0f,
          wearDefault,
          mixDefault,
          driveDefault,
          2 },
        { &aiff,
          "stereo.aiff",
          2,
          96000.0,
          64,
          { "--block", "64", "--wear", "72.5", "--mix", "60", "--drive", "100", "--tape", "chrome" },
          wobbleDefault,
          72.5f,
          60.0f,
          100.0f,
          1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto input = writeInput (c.name, c.channels, c.rate, 20000, *c.format);
        const auto output = dir.getChildFile (juce::String (c.name) + ".out.wav");

        juce::StringArray args { input.getFullPathName(), output.getFullPathName() };
        args.addArray (c.args);
        const auto run = runRender (args);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.contains ("20000 frames")) << run.output;
        EXPECT_TRUE (run.output.contains ("output RMS")) << run.output;

        // The expected render starts from the file as read back, not from the generated floats, so
        // both sides begin with the same 24-bit samples.
        const auto expected =
            processLikeTheApplication (read (input), c.rate, c.block, c.wobble, c.wear, c.mix, c.drive, c.tape);
        EXPECT_TRUE (sameSamples (output, expected, c.rate));
    }
}

// --engine clear renders with the reference engine, so anyone can compare the two engines on
// their own material; the default is the fast engine the application runs.
TEST_F (RenderTool, EngineOptionChoosesTheReferenceEngine)
{
    juce::WavAudioFormat wav;
    const auto input = writeInput ("engines.wav", 2, 48000.0, 20000, wav);
    const auto clearOut = dir.getChildFile ("clear.wav");
    const auto fastOut = dir.getChildFile ("fast.wav");

    ASSERT_EQ (runRender ({ input.getFullPathName(), clearOut.getFullPathName(), "--engine", "clear" }).exitCode, 0);
    ASSERT_EQ (runRender ({ input.getFullPathName(), fastOut.getFullPathName(), "--engine", "fast" }).exitCode, 0);

    // Neither run passes --block, so the expected render uses the default of 512 frames.
    EXPECT_TRUE (
        sameSamples (clearOut,
                     processLikeTheApplication (read (input), 48000.0, 512, wobbleDefault, wearDefault, mixDefault,
                                                driveDefault, tapeDefault, TapeEngineKind::reference),
                     48000.0));
    EXPECT_TRUE (sameSamples (fastOut,
                              processLikeTheApplication (read (input), 48000.0, 512, wobbleDefault, wearDefault,
                                                         mixDefault, driveDefault, tapeDefault),
                              48000.0));
    // Shows that the option has an effect: if both names ran one engine, the two outputs would be
    // equal.
    EXPECT_FALSE (sameSamples (clearOut, fastOut));

    const auto wrong = runRender ({ input.getFullPathName(), clearOut.getFullPathName(), "--engine", "quick" });
    EXPECT_EQ (wrong.exitCode, 2) << wrong.output;
    EXPECT_TRUE (wrong.output.contains ("--engine")) << wrong.output;
}

TEST_F (RenderTool, FlacInputRendersExactlyLikeTheSameSamplesInWav)
{
    juce::WavAudioFormat wav;

    for (int bits : { 16, 24 })
    {
        SCOPED_TRACE (bits);
        // The WAV is written first and read back, so the samples encoded as FLAC below are already
        // rounded to this bit depth and nothing is lost in the second encoding.
        const auto source = writeInput ("source" + juce::String (bits) + ".wav", 2, 44100.0, 30000, wav, bits);
        const auto samples = read (source);
        // The samples read back are fractions of full scale; multiplying by 2^(bits - 1), which is
        // 32768 for 16 bits and 8388608 for 24, gives back whole sample values. A float holds
        // whole numbers of that size exactly.
        const auto flac = writeSound (
            "source" + juce::String (bits) + ".flac",
            SF_FORMAT_FLAC | (bits == 16 ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_24), 2, 44100, 30000,
            [&] (int c, int i) { return samples.getSample (c, i) * std::ldexp (1.0f, bits - 1); }, false);

        // The names do not contain the bit depth, so the second round renders over the first
        // round's files.
        const auto fromWav = dir.getChildFile ("from-wav.wav");
        const auto fromFlac = dir.getChildFile ("from-flac.wav");
        ASSERT_EQ (runRender ({ source.getFullPathName(), fromWav.getFullPathName(), "--block", "300" }).exitCode, 0);
        const auto run = runRender ({ flac.getFullPathName(), fromFlac.getFullPathName(), "--block", "300" });
        ASSERT_EQ (run.exitCode, 0) << run.output;

        EXPECT_TRUE (sameSamples (fromFlac, fromWav));
    }
}

TEST_F (RenderTool, WritesIntegerPcmOfTheRequestedDepth)
{
    juce::WavAudioFormat wav;
    const auto input = writeInput ("in.wav", 2, 48000.0, 4800, wav);
    const auto floatOut = dir.getChildFile ("float.wav");
    ASSERT_EQ (runRender ({ input.getFullPathName(), floatOut.getFullPathName() }).exitCode, 0);
    // The float render is the reference, since it holds the processor's output before any rounding
    // to integers.
    const auto reference = read (floatOut);

    for (int bits : { 16, 24, 32 })
    {
        SCOPED_TRACE (bits);
        const auto out = dir.getChildFile ("pcm" + juce::String (bits) + ".wav");
        const auto run = runRender ({ input.getFullPathName(), out.getFullPathName(), "--bits", juce::String (bits) });
        ASSERT_EQ (run.exitCode, 0) << run.output;

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        // Opens the file with a reader of its own because the checks need the stored format, not
        // just the samples.
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (out));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ ((int) reader->bitsPerSample, bits);
        // Bit depth alone cannot tell 32-bit integers from 32-bit floats, so the sample type is
        // checked too.
        EXPECT_FALSE (reader->usesFloatingPointData);

        const auto pcm = read (out);
        // One step of the integer format, 2^(1 - bits): for 16 bits 1/32768, about 0.00003. The
        // comparison needs the float render to stay within full scale, as integer PCM cannot hold
        // anything louder.
        const float step = std::ldexp (1.0f, 1 - bits);
        // Every 37th frame is enough here: 4800 frames give 130 comparisons per channel.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < pcm.getNumSamples(); i += 37)
                ASSERT_NEAR (pcm.getSample (c, i), reference.getSample (c, i), step);
    }
}

TEST_F (RenderTool, BadInputGetsAClearMessageAndNoOutputFile)
{
    juce::WavAudioFormat wav;
    // The count at the end of this test expects exactly the five files made here, so another input
    // file means raising that number.
    const auto good = writeInput ("good.wav", 2, 48000.0, 1000, wav);
    const auto surround = writeInput ("surround.wav", 3, 48000.0, 1000, wav);
    const auto text = dir.getChildFile ("notes.wav");
    text.replaceWithText ("this is not audio");
    // Begins with the FLAC marker, so it looks like FLAC at first glance and must fail on what
    // follows, unlike the plain text above.
    const auto brokenFlac = dir.getChildFile ("broken.flac");
    brokenFlac.replaceWithText ("fLaC and then nothing a decoder could use");
    // The rate still fits in a signed 32-bit int, so it is the size of the number that gets
    // refused and not a negative rate.
    const auto absurdRate = writeRawWav ("absurd-rate.wav", 2000000000u);
    const auto out = dir.getChildFile ("out.wav");
    const auto& in = good.getFullPathName();
    const auto& o = out.getFullPathName();

    // The message is a part of the expected output, so a row can pin as much or as little of the
    // wording as it needs.
    struct Case
    {
        juce::StringArray args;
        int exitCode;
        juce::String message;
    };
    // Rows with exit code 1 fail on a file or folder, rows with 2 on the command line. "-1" and
    // "--5" follow an option, so they must be read as its value and not as options themselves.
    // "nan" has a row of its own because many number parsers accept it and it fails every
    // comparison, so a check for "below 0 or above 100" would let it through.
    const Case cases[] {
        { { dir.getChildFile ("missing.wav").getFullPathName(), o }, 1, "no such file" },
        { { text.getFullPathName(), o }, 1, "not a readable audio file" },
        { { brokenFlac.getFullPathName(), o }, 1, "not a readable audio file" },
        { { surround.getFullPathName(), o }, 1, "only mono and stereo" },
        { { absurdRate.getFullPathName(), o }, 1, "unsupported sample rate" },
        { { in, o, "--wear", "101" }, 2, "--wear: expected a percentage from 0 to 100, got '101'" },
        { { in, o, "--mix", "-1" }, 2, "--mix: expected a percentage from 0 to 100" },
        { { in, o, "--drive", "loud" }, 2, "--drive: expected a percentage from 0 to 100, got 'loud'" },
        { { in, o, "--wobble", "50%" }, 2, "--wobble: expected a percentage" },
        { { in, o, "--wobble", "nan" }, 2, "--wobble: expected a percentage" },
        { { in, o, "--wobble", "--5" }, 2, "--wobble: expected a percentage" },
        { { in, o, "--tape", "vinyl" }, 2, "unknown tape type 'vinyl'" },
        { { in, o, "--block", "0" }, 2, "--block: expected a whole number" },
        { { in, o, "--block", "12.5" }, 2, "--block: expected a whole number" },
        { { in, o, "--block", "abc" }, 2, "--block: expected a whole number" },
        { { in, o, "--block", "65537" },
          2,
          "--block: expected a whole number of samples from 1 to 65536, got '65537'" },
        { { in, o, "--bits", "8" }, 2, "--bits: expected 16, 24 or 32" },
        { { in, o, "--wear" }, 2, "--wear: missing value" },
        { { in, o, "--speed", "2" }, 2, "unknown option '--speed'" },
        // A word that starts with '-' is never a file name, and "=value" belongs to its option.
        { { "-x", o }, 2, "unknown option '-x' (a file of that name: ./-x or after --)" },
        { { in, "-out.wav" }, 2, "unknown option '-out.wav'" },
        { { in, o, "--wear=101" }, 2, "--wear: expected a percentage from 0 to 100, got '101'" },
        { { in, o, "--version=2" }, 2, "--version: takes no value" },
        { { in, o, "--speed=2" }, 2, "unknown option '--speed'" },
        { { "-o", in, in }, 1, "-o: '" + in + "' is not a folder; -o names the folder the outputs are written into" },
        { { "-o", in + ".missing", in }, 1, "-o: no such folder" },
        { { in }, 2, "expected an input and an output file" },
        { { in, dir.getChildFile ("no/such/dir/out.wav").getFullPathName() }, 1, "no such directory" },
        { { in, dir.getFullPathName() }, 1, "it is a directory" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto run = runRender (c.args);
        EXPECT_EQ (run.exitCode, c.exitCode);
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        // Checked after each run because the rows share this path: a file left by one would
        // otherwise be blamed on a later row.
        EXPECT_FALSE (out.exists());
    }

    // Nothing but our own files is left behind: no partial output.
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFiles), 5);
}

TEST_F (RenderTool, AFailedRenderLeavesAnExistingOutputUntouched)
{
    // Plain text stands in for the old render, so truncating or replacing the file would show in
    // the comparison below.
    const auto out = dir.getChildFile ("keep.wav");
    out.replaceWithText ("previous render");
    const auto run = runRender ({ dir.getChildFile ("missing.wav").getFullPathName(), out.getFullPathName() });
    EXPECT_NE (run.exitCode, 0);
    EXPECT_EQ (out.loadFileAsString(), "previous render");
}

TEST_F (RenderTool, EveryOptionTakesItsValueAfterAnEqualsSignToo)
{
    juce::WavAudioFormat wav;
    const auto input = writeInput ("in.wav", 2, 44100.0, 3000, wav);
    const auto spaced = dir.getChildFile ("spaced.wav");
    const auto joined = dir.getChildFile ("joined.wav");

    // The options come before --preset, yet they win over the preset's values, as the preset test
    // checks against the processor. This test only asks that both spellings give one result.
    ASSERT_EQ (runRender ({ input.getFullPathName(),
                            spaced.getFullPathName(),
                            "--wobble",
                            "70",
                            "--wear",
                            "10",
                            "--mix",
                            "80",
                            "--drive",
                            "40",
                            "--tape",
                            "metal",
                            "--block",
                            "64",
                            "--bits",
                            "24",
                            "--engine",
                            "reference",
                            "--preset",
                            "Worn Portable" })
                   .exitCode,
               0);
    // The preset's name has a space in it, and the whole of "--preset=Worn Portable" is a single
    // argument.
    const auto run = runRender ({ input.getFullPathName(), joined.getFullPathName(), "--wobble=70", "--wear=10",
                                  "--mix=80", "--drive=40", "--tape=metal", "--block=64", "--bits=24",
                                  "--engine=reference", "--preset=Worn Portable" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // Compares the whole files, headers included, and not just the decoded samples.
    EXPECT_TRUE (bytesOf (spaced) == bytesOf (joined));

    // An exact comparison after trimming the line end, so nothing else may be printed with the
    // version.
    for (const auto* alias : { "-v", "--version" })
        EXPECT_EQ (runRender ({ alias }).output.trim(), juce::String ("velmor-render ") + VelmorProduct::version);

    EXPECT_EQ (runRender ({ "-h" }).output, runRender ({ "--help" }).output);
}

TEST_F (RenderTool, HelpDescribesEveryOption)
{
    const auto run = runRender ({ "--help" });
    EXPECT_EQ (run.exitCode, 0);
    // A new option must be added to this list by hand for its help text to be checked.
    for (auto option : { "--wobble", "--wear", "--mix", "--drive", "--tape", "--block", "--bits", "--engine",
                         "--preset", "--list-presets" })
        EXPECT_TRUE (run.output.contains (option)) << option;
}

TEST_F (RenderTool, ListsThePresetsAndRendersEachExactlyAsItsSettings)
{
    // A user preset beside the factory bank, in the folder this test run's environment names.
    const auto userFolder = userPresetFolder();
    // The values run wobble, wear, mix, tape, drive, so this preset has tape index 2 and a drive
    // of 15.
    ASSERT_TRUE (writeUserPreset (userFolder, "Test Hiss", { 5.0f, 95.0f, 80.0f, 2.0f, 15.0f }).wasOk());
    // Cut-off XML must cost only its own entry: the listing still succeeds and names the file it
    // skipped.
    userFolder.getChildFile ("broken.xml").replaceWithText ("<PARAMS");

    const auto list = runRender ({ "--list-presets" });
    ASSERT_EQ (list.exitCode, 0) << list.output;
    // The space after the name makes sure that the name ends there and is not just the start of a
    // longer word.
    for (const auto& preset : factoryPresets)
        EXPECT_TRUE (list.output.contains (juce::String (preset.name) + " ")) << preset.name;
    // One whole line pins the format: whole numbers without decimals, the tape by its lower-case
    // name, and drive after tape.
    EXPECT_TRUE (list.output.contains ("--wobble 65  --wear 70  --mix 100  --tape ferric  --drive 30")) << list.output;
    EXPECT_TRUE (list.output.contains ("Test Hiss")) << list.output;
    EXPECT_TRUE (list.output.contains ("broken.xml: skipped")) << list.output; // on stderr

    juce::WavAudioFormat wav;
    const auto input = writeInput ("presets.wav", 2, 44100.0, 3000, wav);

    struct Case
    {
        juce::StringArray args;
        PresetValues expected;
    };
    std::vector<Case> cases;
    // Each factory preset is asked for by its own name, so a preset added to the bank is covered
    // without a change here.
    for (const auto& preset : factoryPresets)
        cases.push_back ({ { "--preset", preset.name }, factoryPresetValues (preset) });

    // Any case when nothing matches exactly; a user preset; an option after or before wins.
    cases.push_back ({ { "--preset", "WORN PORTABLE" }, factoryPresetValues (factoryPresets[4]) });
    cases.push_back ({ { "--preset", "Test Hiss" }, { 5.0f, 95.0f, 80.0f, 2.0f, 15.0f } });
    // Index 4 has to be "Worn Portable", the name asked for below; reordering the factory bank
    // means changing this index.
    auto worn = factoryPresetValues (factoryPresets[4]);
    // Wear is index 1 and tape index 3. The run gives --wear before --preset and --tape after it,
    // so this one case covers both orders, while wobble, mix and drive must still come from the
    // preset.
    worn[1] = 10.0f;
    worn[3] = 1.0f;
    cases.push_back ({ { "--wear", "10", "--preset", "Worn Portable", "--tape", "chrome" }, worn });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto output = dir.getChildFile ("preset.wav");
        juce::StringArray args { input.getFullPathName(), output.getFullPathName() };
        args.addArray (c.args);
        const auto run = runRender (args);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto& v = c.expected;
        // The preset stores tape before drive but the function takes drive before tape, hence v[4]
        // ahead of v[3].
        EXPECT_TRUE (sameSamples (
            output, processLikeTheApplication (read (input), 44100.0, 512, v[0], v[1], v[2], v[4], (int) v[3]),
            44100.0));
    }

    const auto unknown =
        runRender ({ input.getFullPathName(), dir.getChildFile ("x.wav").getFullPathName(), "--preset", "Nonesuch" });
    EXPECT_EQ (unknown.exitCode, 2) << unknown.output;
    EXPECT_TRUE (unknown.output.contains ("no preset named 'Nonesuch'")) << unknown.output;

    // The next test that uses user presets gets the same folder and must not find these files in
    // it.
    userFolder.deleteRecursively();
}

namespace
{
    // The user presets --list-presets prints, by name, each with its line.
    std::map<juce::String, juce::String> listedUserPresets (const juce::String& output)
    {
        std::map<juce::String, juce::String> listed;

        // Keeps only lines that end in "(user)". The key is the text before the first option with
        // its padding cut off at the end only, so a space at the start of a name would still show.
        for (const auto& line : juce::StringArray::fromLines (output))
            if (line.endsWith ("(user)"))
                listed[line.upToFirstOccurrenceOf ("  --wobble", false, false).trimEnd()] = line;

        return listed;
    }

    // The renderer run with these arguments as they are: the framework's child process drops
    // an empty one.
    RunResult runRenderExactly (const std::vector<std::string>& args)
    {
        // The pointers refer to the caller's strings, which outlive this call; execv does not
        // change them, so casting away const is harmless. The list is built before the fork,
        // leaving the child nothing to allocate.
        std::vector<char*> argv { const_cast<char*> (VELMOR_RENDER_PATH) };
        for (const auto& arg : args)
            argv.push_back (const_cast<char*> (arg.c_str()));
        // execv finds the end of the arguments by this null pointer.
        argv.push_back (nullptr);

        int out[2];
        if (::pipe (out) != 0)
            return { -1, "no pipe" };

        // The child sends both standard output and standard error into the pipe, so the text holds
        // messages from either. If execv fails, _exit leaves at once with 127, without running the
        // test program's own cleanup in the child.
        const auto child = ::fork();
        if (child == 0)
        {
            ::dup2 (out[1], 1);
            ::dup2 (out[1], 2);
            ::close (out[0]);
            ::execv (argv[0], argv.data());
            ::_exit (127);
        }

        ::close (out[1]);
        // The parent has just closed its copy of the write end; with that still open, read would
        // never report the end and the loop below would hang.
        std::string text;
        char buffer[4096];
        // Reads to the end before waiting for the child: a child with more output than the pipe
        // holds would block on writing while the parent blocked on its exit.
        for (ssize_t n; (n = ::read (out[0], buffer, sizeof (buffer))) > 0;)
            text.append (buffer, (size_t) n);
        ::close (out[0]);

        // Collects the child so that it does not stay a zombie. One ended by a signal has no exit
        // code and gives -1, which no test expects.
        int status = 0;
        ::waitpid (child, &status, 0);
        return { WIFEXITED (status) ? WEXITSTATUS (status) : -1, juce::String::fromUTF8 (text.c_str()) };
    }

    // How the listing prints a plain value.
    juce::String listedValue (const ParameterInfo& info, float value)
    {
        // A choice's value is its index, printed as the choice's name in lower case, so index 2 of
        // the tape types gives "metal".
        if (info.isChoice())
            return juce::String (info.choices[(int) value]).toLowerCase();

        // Whole values print without a decimal and others with one: 65 gives "65" and 72.5 gives
        // "72.5".
        return std::floor (value) == value ? juce::String ((int) value) : juce::String (value, 1);
    }
}

TEST_F (RenderTool, ListsAndReadsTheUserPresetsThePresetBarDoes)
{
    const auto userFolder = userPresetFolder();
    // The file streams below do not create folders, so the folder has to exist before the first
    // file is put there.
    userFolder.createDirectory();
    // The name's bytes as they are, valid UTF-8 or not.
    const auto put = [&] (const char* name, const std::string& text)
    { std::ofstream (userFolder.getFullPathName().toStdString() + "/" + name + ".xml", std::ios::binary) << text; };

    // Each file is named after its case's label, which is how the listing is searched later. A
    // case without text gets a PARAM with no value attribute at all.
    for (const auto& c : PresetFileCases::oddValues)
        put (c.label, std::string ("<PARAMS><PARAM id=\"") + c.id + "\"" +
                          (c.text != nullptr ? std::string (" value=\"") + c.text + "\"" : std::string()) +
                          "/></PARAMS>");

    // Every name a file can have, whether the rule takes it or not; twins made outside.
    const auto someState = presetXmlText (factoryPresetValues (factoryPresets[3])).toStdString();
    // A name with '/' would be a path into another folder, and an empty one would leave just
    // ".xml", so neither gets a file.
    for (const auto& c : PresetFileCases::names)
        if (*c.name != 0 && std::strchr (c.name, '/') == nullptr)
            put (c.name, someState);
    // Two files only where the file system tells upper from lower case; elsewhere the second would
    // replace the first, and the request for "FOO" below would find just one match.
    put ("Foo", someState);
    put ("foo", someState);

    const auto list = runRender ({ "--list-presets" });
    ASSERT_EQ (list.exitCode, 0) << list.output;
    const auto listed = listedUserPresets (list.output);

    // The same names as the preset bar's list, which skips hidden files, " Spaced", "default".
    std::set<juce::String> inTheBar, inTheListing;
    // The same scan that the preset bar uses, run here on the same folder, so the renderer is held
    // to its result and not to a second list kept by hand.
    for (const auto& preset : scanUserPresets (userFolder).presets)
        inTheBar.insert (preset.name);
    for (const auto& [name, line] : listed)
        inTheListing.insert (name);
    EXPECT_EQ (inTheListing, inTheBar);

    // A null refusal marks a name the rule accepts, which must be listed; any other must be
    // absent. Names that got no file above can pass only if they carry a refusal.
    for (const auto& c : PresetFileCases::names)
        EXPECT_EQ (listed.count (juce::String::fromUTF8 (c.name)), c.refusal == nullptr ? 1u : 0u) << c.label;

    for (const auto& c : PresetFileCases::oddValues)
    {
        SCOPED_TRACE (c.label);
        // Must stop the test when the name is absent, since at() below would throw.
        ASSERT_EQ (listed.count (c.label), 1u);
        const auto& info = *findParameterInfo (c.id);
        // The parameter ids double as option names, so the expected text is built as "--id value"
        // in the listing's own format.
        EXPECT_TRUE (listed.at (c.label).contains ("--" + juce::String (c.id) + " " + listedValue (info, c.expected)))
            << listed.at (c.label);
    }

    // Asking for a preset: the exact name, else the one twin; an empty name, twins and slips refused.
    juce::WavAudioFormat wav;
    // A tenth of the usual care for sound is enough here: 100 mono frames keep the runs short, as
    // only exit codes and messages are checked.
    const auto input = writeInput ("presets.wav", 1, 44100.0, 100, wav).getFullPathName();
    const auto output = dir.getChildFile ("out.wav").getFullPathName();
    // "foo" succeeds although "Foo" exists too, because an exact match goes first; "FOO" matches
    // neither exactly and both by case, so it is refused. "-v" after --preset is a preset's name,
    // not the version option.
    const struct
    {
        const char* preset;
        int exitCode;
        const char* says;
    } asks[] = {
        { "foo", 0, "" },
        { "~z", 0, "" },
        { "-v", 0, "" },
        { "tape between two TYPES", 0, "" },
        { "", 2, "--preset: expected a preset's name, got an empty one" },
        { "FOO", 2, "'Foo' and 'foo' differ from it in case only" },
        { "worn", 2, "did you mean 'Worn Portable'" },
        { " Spaced", 2, "no preset named ' Spaced'" },
    };

    for (const auto& ask : asks)
    {
        SCOPED_TRACE (ask.preset);
        // The row with the empty name needs this way of running the renderer; the others use it
        // too, so that all rows go through one path.
        const auto run = runRenderExactly ({ input.toStdString(), output.toStdString(), "--preset", ask.preset });
        EXPECT_EQ (run.exitCode, ask.exitCode) << run.output;
        EXPECT_TRUE (run.output.contains (ask.says)) << run.output.toStdString();
    }

    userFolder.deleteRecursively();
}
