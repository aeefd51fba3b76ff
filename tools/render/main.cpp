// velmor-render: runs audio files through the same processor the application hosts.

#include "RenderOptions.h"

#include "tools/common/AudioInput.h"
#include "tools/common/AudioOutput.h"

#include "processor/VelmorParameters.h"
#include "processor/VelmorProcessor.h"

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace
{
    constexpr int exitUsage = 2;
    constexpr int exitFailure = 1;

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
        const auto inputName = options.input.getFullPathName();
        const auto outputName = options.output.getFullPathName();

        auto inputFailed = [&] (const juce::String& reason) { return fail ("cannot read input '" + inputName + "': " + reason); };
        auto outputFailed = [&] (const juce::String& reason) { return fail ("cannot write output '" + outputName + "': " + reason); };

        if (! options.input.existsAsFile())
            return inputFailed ("no such file");

        std::string error;
        auto input = AudioInput::openFile (inputName.toStdString(), error);

        if (input == nullptr)
            return inputFailed (error);

        const int channels = input->getNumChannels();
        const double sampleRate = input->getSampleRate();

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

        const int encoding = options.bits == 16 ? SF_FORMAT_PCM_16
                           : options.bits == 24 ? SF_FORMAT_PCM_24
                           : options.bits == 32 ? SF_FORMAT_PCM_32
                                                : SF_FORMAT_FLOAT;

        auto output = AudioOutput::create (outputName.toStdString(), SF_FORMAT_WAV | encoding, channels, sampleRate, error);

        if (output == nullptr)
            return outputFailed (error);

        double inputSum = 0.0, outputSum = 0.0;
        const auto started = juce::Time::getMillisecondCounterHiRes();
        juce::AudioBuffer<float> buffer (channels, options.blockSize);
        juce::MidiBuffer midi;
        ProgressBar progress (input->getDeclaredFrames().value_or (0), sampleRate);

        for (;;)
        {
            const int n = input->read (buffer.getArrayOfWritePointers(), options.blockSize);

            if (n < 0)
            {
                progress.finish();
                return inputFailed (input->getError());
            }

            if (n == 0)
                break;

            // The last block is shorter: the processor sees exactly the frames the file holds.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), channels, n);
            inputSum += sumOfSquares (block);
            processor.processBlock (block, midi);
            outputSum += sumOfSquares (block);

            if (! output->write (block.getArrayOfReadPointers(), n))
            {
                progress.finish();
                return outputFailed (output->getError());
            }

            progress.update (input->getFramesRead());
        }

        progress.finish();

        if (! output->commit())
            return outputFailed (output->getError());

        const auto totalFrames = input->getFramesRead();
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
