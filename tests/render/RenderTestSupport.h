/*
 * Runs a program as a child process, keeps its status and output, and compares the files it leaves
 * behind. The fixtures build on each other: one makes an empty folder for each test, the next adds
 * an input and a first render, so an overriding SetUp has to call its base before it uses the
 * folder. Files are compared either as raw bytes or as decoded samples, and the sameSamples
 * overloads all end in the one that takes a file and expected samples.
 */
#pragma once

#include "tests/support/SampleComparison.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <sndfile.h>

#include <cmath>
#include <functional>

// Runs velmor-render (path from the build) and a temporary folder per test to run it in.
namespace RenderTest
{
    struct RunResult
    {
        // -1 when the process could not be started, otherwise the status it ended with.
        int exitCode;
        juce::String output; // stdout and stderr together
    };

    // The arguments go to the process as separate strings with no shell between, so spaces and
    // quotes in a path need no escaping.
    inline RunResult run (const juce::String& program, const juce::StringArray& args)
    {
        juce::StringArray command { program };
        command.addArray (args);

        juce::ChildProcess process;
        if (! process.start (command))
            return { -1, "could not start " + command.joinIntoString (" ") };

        // Reading comes before waiting: a child that fills the pipe would block for ever if nobody
        // emptied it. The 60 seconds count only from the end of its output.
        const auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        return { (int) process.getExitCode(), output };
    }

    inline RunResult runRender (const juce::StringArray& args)
    {
        return run (VELMOR_RENDER_PATH, args);
    }

    // The test signal: a sine per channel at 0.4 of full scale.
    inline float testSample (int channel, int frame, double rate)
    {
        // Channel 0 is 220 Hz and channel 1 is 330 Hz, so swapped or merged channels change the
        // samples. At 44100 Hz, frame 50 of channel 0 is about a quarter period in, close to the
        // peak of 0.4.
        return 0.4f * (float) std::sin (2.0 * M_PI * (220.0 + 110.0 * channel) * frame / rate);
    }

    // A file that cannot be read gives an empty block, not an error.
    inline juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    class Folder : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // createTempFile only picks a name that is not in use; the folder itself has to be
            // made.
            dir = juce::File::createTempFile ("velmor-render-test");
            dir.createDirectory();
        }

        void TearDown() override { dir.deleteRecursively(); }

        // Writes a file through libsndfile; sample(channel, frame) gives each value, as a fraction
        // of full scale or, with normalised false, in integer steps (which libsndfile stores exactly).
        juce::File writeSound (const juce::String& name, int format, int channels, int rate, int frames,
                               const std::function<float (int, int)>& sample = {}, bool normalised = true)
        {
            const auto file = dir.getChildFile (name);
            SF_INFO info {};
            info.samplerate = rate;
            info.channels = channels;
            info.format = format;

            // A failed open is recorded without ending the test, because a fatal assertion cannot
            // be used in a function that returns a value. The caller still gets the file's name.
            SNDFILE* sound = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
            EXPECT_NE (sound, nullptr) << sf_strerror (nullptr);
            if (sound == nullptr)
                return file;

            // The PEAK chunk carries a time stamp, which would make two files with equal samples
            // differ in their bytes.
            sf_command (sound, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
            sf_command (sound, SFC_SET_NORM_FLOAT, nullptr, normalised ? SF_TRUE : SF_FALSE);
            // The product is worked out in int before the cast, so it has to fit: a minute of
            // stereo at 48 kHz is 5,760,000.
            std::vector<float> interleaved ((size_t) (frames * channels));

            for (int i = 0; i < frames; ++i)
                for (int c = 0; c < channels; ++c)
                    interleaved[(size_t) (i * channels + c)] = sample ? sample (c, i) : testSample (c, i, rate);

            // The count is in frames, not values: 22050 stereo frames take 44100 floats.
            sf_writef_float (sound, interleaved.data(), frames);
            // Closing completes the header, so it has to happen before another process reads the
            // file.
            sf_close (sound);
            return file;
        }

        juce::File writeBytes (const juce::String& name, const juce::MemoryBlock& bytes)
        {
            const auto file = dir.getChildFile (name);
            file.replaceWithData (bytes.getData(), bytes.getSize());
            return file;
        }

        // Names in the folder that the test did not make itself: partial or temporary files.
        juce::StringArray strayFiles (const juce::StringArray& expected) const
        {
            // Only the folder's own level is searched, but subfolders and hidden names count too,
            // so a leftover starting with a dot is found. An expected name that is missing is not
            // reported.
            juce::StringArray stray;
            for (const auto& entry :
                 juce::RangedDirectoryIterator (dir, false, "*", juce::File::findFilesAndDirectories))
                if (! expected.contains (entry.getFile().getFileName()))
                    stray.add (entry.getFile().getFileName());

            return stray;
        }

        juce::File dir;
    };

    // A folder with an input, in.wav (stereo, 44.1 kHz, half a second, float), and its render
    // at the default settings, reference.wav, to compare other renders with.
    class WithReference : public Folder
    {
    protected:
        void SetUp() override
        {
            Folder::SetUp();
            input = writeSound ("in.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 44100, 22050);
            reference = dir.getChildFile ("reference.wav");
            // A fatal failure here makes gtest skip the test body, so no test compares against a
            // missing reference.
            ASSERT_EQ (runRender ({ input.getFullPathName(), reference.getFullPathName() }).exitCode, 0);
        }

        juce::File input, reference;
    };

    // An unreadable file gives an empty buffer and leaves rate as it was. The length is narrowed
    // to int, so this suits short files.
    inline juce::AudioBuffer<float> readWithJuce (const juce::File& file, double* rate = nullptr)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        if (reader == nullptr)
            return {};

        juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        if (rate != nullptr)
            *rate = reader->sampleRate;
        return buffer;
    }

    // The one comparison of renders (velmor-host compare makes it too): the same samples, bit for
    // bit, at the same rate.
    inline SampleComparison::Samples samplesOf (const juce::AudioBuffer<float>& buffer, double rate)
    {
        SampleComparison::Samples samples { rate, {} };

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            samples.channels.emplace_back (buffer.getReadPointer (c),
                                           buffer.getReadPointer (c) + buffer.getNumSamples());

        return samples;
    }

    // A read error and a difference in samples both fail, each with its own message.
    inline ::testing::AssertionResult sameSamples (const juce::File& file, const SampleComparison::Samples& expected)
    {
        SampleComparison::Samples actual;
        std::string error;

        if (! SampleComparison::read (file.getFullPathName().toStdString(), actual, error))
            return ::testing::AssertionFailure() << "cannot read " << file.getFullPathName() << ": " << error;

        const auto difference = SampleComparison::difference (actual, expected);

        if (! difference.empty())
            return ::testing::AssertionFailure() << file.getFileName() << ": " << difference;

        return ::testing::AssertionSuccess() << file.getFileName() << " holds the same samples";
    }

    inline ::testing::AssertionResult sameSamples (const juce::File& file, const juce::AudioBuffer<float>& expected,
                                                   double rate)
    {
        return sameSamples (file, samplesOf (expected, rate));
    }

    // The first file is the one under test and the second the expected one. The second is read
    // first, so when neither can be read, the message names that one.
    inline ::testing::AssertionResult sameSamples (const juce::File& a, const juce::File& b)
    {
        SampleComparison::Samples expected;
        std::string error;

        if (! SampleComparison::read (b.getFullPathName().toStdString(), expected, error))
            return ::testing::AssertionFailure() << "cannot read " << b.getFullPathName() << ": " << error;

        return sameSamples (a, expected);
    }
}
