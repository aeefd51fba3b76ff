// velmor-render: runs audio files through the same processor the application hosts.

#include "RenderOptions.h"
#include "WavFileWriter.h"

#if VELMOR_RENDER_FLAC
 #include "FlacReader.h"
#endif

#include "processor/VelmorParameters.h"
#include "processor/VelmorProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace
{
    constexpr int exitUsage = 2;
    constexpr int exitFailure = 1;

   #if VELMOR_RENDER_FLAC
    const char* const supportedInputs = "WAV, AIFF or FLAC";
   #else
    const char* const supportedInputs = "WAV or AIFF";
   #endif

    int fail (const juce::String& message, int code = exitFailure)
    {
        std::fprintf (stderr, "velmor-render: %s\n", message.toRawUTF8());
        return code;
    }

    void setPlainValue (VelmorProcessor& processor, const char* id, float plain)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    double sumOfSquares (const juce::AudioBuffer<float>& buffer)
    {
        double sum = 0.0;

        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            const auto* samples = buffer.getReadPointer (c);

            for (int i = 0; i < buffer.getNumSamples(); ++i)
                sum += (double) samples[i] * samples[i];
        }

        return sum;
    }

    juce::String decibels (double rms)
    {
        return rms > 0.0 ? juce::String (20.0 * std::log10 (rms), 1) + " dBFS" : juce::String ("-inf dBFS");
    }

    class ProgressBar
    {
    public:
        explicit ProgressBar (juce::int64 totalFrames, double sampleRate)
            : total (totalFrames),
              // Only worth drawing for files of more than a few seconds, and only for a person.
              enabled (isatty (fileno (stderr)) && totalFrames > (juce::int64) (sampleRate * 5.0))
        {
        }

        void update (juce::int64 done)
        {
            if (! enabled)
                return;

            const int percent = (int) (100 * done / juce::jmax ((juce::int64) 1, total));
            if (percent == lastPercent)
                return;

            lastPercent = percent;
            const int width = 40;
            const int filled = percent * width / 100;
            std::fprintf (stderr, "\r[%s%s] %3d%%", juce::String::repeatedString ("#", filled).toRawUTF8(),
                          juce::String::repeatedString (" ", width - filled).toRawUTF8(), percent);
            std::fflush (stderr);
        }

        void finish()
        {
            if (enabled)
                std::fprintf (stderr, "\r%s\r", juce::String::repeatedString (" ", 48).toRawUTF8());
        }

    private:
        juce::int64 total;
        bool enabled;
        int lastPercent = -1;
    };

    int render (const RenderOptions& options)
    {
        if (! options.input.existsAsFile())
            return fail ("cannot read input '" + options.input.getFullPathName() + "': no such file");

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (options.input));

       #if VELMOR_RENDER_FLAC
        if (reader == nullptr)
            reader = createFlacReader (options.input);
       #endif

        if (reader == nullptr)
            return fail ("cannot read input '" + options.input.getFullPathName()
                         + "': not a readable " + supportedInputs + " file");

        const int channels = (int) reader->numChannels;
        const double sampleRate = reader->sampleRate;

        if (channels < 1 || channels > 2)
            return fail ("input has " + juce::String (channels) + " channels; only mono and stereo files can be processed");

        // The tape needs 0.12 s of delay line per channel: an absurd rate in a damaged
        // header would ask for gigabytes.
        if (! (sampleRate > 0.0 && sampleRate <= 768000.0))
            return fail ("input has an unsupported sample rate (" + juce::String (sampleRate) + " Hz); up to 768 kHz can be processed");

        VelmorProcessor processor;
        const auto layout = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses.add (layout);
        buses.outputBuses.add (layout);

        if (! processor.setBusesLayout (buses))
            return fail ("the processor refused a " + juce::String (channels) + "-channel layout");

        setPlainValue (processor, VelmorParameterIds::wobble, options.wobble);
        setPlainValue (processor, VelmorParameterIds::wear, options.wear);
        setPlainValue (processor, VelmorParameterIds::mix, options.mix);
        setPlainValue (processor, VelmorParameterIds::drive, options.drive);
        setPlainValue (processor, VelmorParameterIds::tape, (float) options.tapeType);

        processor.setRateAndBufferSizeDetails (sampleRate, options.blockSize);
        processor.prepareToPlay (sampleRate, options.blockSize);

        // Written beside the target and renamed at the end, so a failure never leaves a
        // half-written file under the requested name.
        const auto target = options.output;
        const auto partial = target.getSiblingFile ("." + target.getFileName() + ".partial-"
                                                    + juce::String ((int) getpid()));

        if (! target.getParentDirectory().isDirectory())
            return fail ("cannot write output '" + target.getFullPathName() + "': no such directory");

        if (target.isDirectory())
            return fail ("cannot write output '" + target.getFullPathName() + "': it is a directory");

        bool written = false;
        double inputSum = 0.0, outputSum = 0.0;
        const auto totalFrames = reader->lengthInSamples;
        const auto started = juce::Time::getMillisecondCounterHiRes();

        {
            auto stream = std::make_unique<juce::FileOutputStream> (partial);

            if (stream->failedToOpen())
                return fail ("cannot write output '" + target.getFullPathName() + "': "
                             + stream->getStatus().getErrorMessage());

            WavFileWriter writer (*stream, sampleRate, channels, options.bits);
            juce::AudioBuffer<float> buffer (channels, options.blockSize);
            juce::MidiBuffer midi;
            ProgressBar progress (totalFrames, sampleRate);
            bool ok = true;

            for (juce::int64 position = 0; position < totalFrames && ok; position += options.blockSize)
            {
                const int n = (int) juce::jmin ((juce::int64) options.blockSize, totalFrames - position);
                buffer.setSize (channels, n, false, false, true);

                if (! reader->read (&buffer, 0, n, position, true, true))
                {
                    ok = false;
                    break;
                }

                inputSum += sumOfSquares (buffer);

                processor.processBlock (buffer, midi);

                outputSum += sumOfSquares (buffer);

                ok = writer.write (buffer.getArrayOfReadPointers(), n);
                progress.update (position + n);
            }

            progress.finish();
            written = ok && writer.finish();
        }

        if (! written || ! partial.moveFileTo (target))
        {
            partial.deleteFile();
            return fail ("cannot write output '" + target.getFullPathName() + "'");
        }

        const double seconds = (double) totalFrames / sampleRate;
        const double elapsed = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
        const double count = juce::jmax (1.0, (double) totalFrames * channels);

        std::printf ("%lld frames, %.3f s at %g Hz, %.1fx realtime, input RMS %s, output RMS %s\n",
                     (long long) totalFrames, seconds, sampleRate,
                     elapsed > 0.0 ? seconds / elapsed : 0.0,
                     decibels (std::sqrt (inputSum / count)).toRawUTF8(),
                     decibels (std::sqrt (outputSum / count)).toRawUTF8());
        return 0;
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const auto parsed = parseRenderOptions (args);

    if (! parsed.options.has_value())
        return fail (parsed.error + "\n" + "Try 'velmor-render --help'.", exitUsage);

    if (parsed.options->showHelp)
    {
        std::printf ("%s", renderUsage().toRawUTF8());
        return 0;
    }

    return render (*parsed.options);
}
