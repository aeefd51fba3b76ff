/*
 * Streams one input file block by block through a newly made processor into one output file, and
 * answers with a summary or the reason it stopped. The input is opened first, because its channel
 * count and rate configure both the processor and the output. The processor, the buffer and the
 * level sums are local to run(), while progress goes into the caller's atomic counter.
 */
#include "RenderJob.h"

#include "tools/common/AudioInput.h"
#include "tools/common/AudioOutput.h"

#include "processor/VelmorParameters.h"
#include "processor/VelmorProcessor.h"

#include <cmath>

namespace
{
    // Parameters take normalised values, so the plain one, such as a percentage, is converted
    // through the parameter's own range first.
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

    // An RMS of 0.5 gives "-6.0 dBFS"; silence is handled apart because the logarithm of zero is
    // not a finite number.
    juce::String decibels (double rms)
    {
        return rms > 0.0 ? juce::String (20.0 * std::log10 (rms), 1) + " dBFS" : juce::String ("-inf dBFS");
    }
}

RenderJob::Result RenderJob::run (const RenderOptions& options, std::atomic<std::int64_t>& framesDone) const
{
    const auto inputName = input.getFullPathName();
    const auto outputName = output.getFullPathName();

    auto inputFailed = [&] (const juce::String& reason) {
        return Result { false, "cannot read input '" + inputName + "': " + reason };
    };
    auto outputFailed = [&] (const juce::String& reason) {
        return Result { false, "cannot write output '" + outputName + "': " + reason };
    };

    if (! input.exists() || input.isDirectory())
        return inputFailed (input.isDirectory() ? "it is a directory" : "no such file");

    std::string error;
    auto in = AudioInput::openFile (inputName.toStdString(), error);

    if (in == nullptr)
        return inputFailed (error);

    const int channels = in->getNumChannels();
    const double sampleRate = in->getSampleRate();

    VelmorProcessor processor;
    const auto layout = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (layout);
    buses.outputBuses.add (layout);

    if (! processor.setBusesLayout (buses))
        return inputFailed ("the processor refused a " + juce::String (channels) + "-channel layout");

    // The settings and the engine kind are in place before prepareToPlay, so preparation already
    // sees this job's values.
    setPlainValue (processor, VelmorParameterIds::wobble, options.wobble);
    setPlainValue (processor, VelmorParameterIds::wear, options.wear);
    setPlainValue (processor, VelmorParameterIds::mix, options.mix);
    setPlainValue (processor, VelmorParameterIds::drive, options.drive);
    setPlainValue (processor, VelmorParameterIds::tape, (float) options.tapeType);

    processor.engine.useKind (options.clearEngine ? TapeEngineKind::clear : TapeEngineKind::fast);
    processor.setRateAndBufferSizeDetails (sampleRate, options.blockSize);
    processor.prepareToPlay (sampleRate, options.blockSize);

    // Created after the input and the layout have been accepted, so a failure up to here does not
    // touch the output path.
    auto out = AudioOutput::create (outputName.toStdString(), outputFormat, channels, sampleRate, error);

    if (out == nullptr)
        return outputFailed (error);

    double inputSum = 0.0, outputSum = 0.0;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    juce::AudioBuffer<float> buffer (channels, options.blockSize);
    juce::MidiBuffer midi;

    for (;;)
    {
        const int n = in->read (buffer.getArrayOfWritePointers(), options.blockSize);

        if (n < 0)
            return inputFailed (in->getError());

        if (n == 0)
            break;

        // The last block is shorter: the processor sees exactly the frames the file holds.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), channels, n);
        // Measured before processBlock, which overwrites the block in place; afterwards the input
        // samples are gone.
        inputSum += sumOfSquares (block);
        processor.processBlock (block, midi);
        outputSum += sumOfSquares (block);

        if (! out->write (block.getArrayOfReadPointers(), n))
            return outputFailed (out->getError());

        // Adds instead of assigning, because several jobs may count into the same total.
        framesDone += n;
    }

    // Reached only when the input was read to its end without an error; each failure in the loop
    // returns before the commit.
    if (! out->commit())
        return outputFailed (out->getError());

    const auto totalFrames = in->getFramesRead();
    const double seconds = (double) totalFrames / sampleRate;
    const double elapsed = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    // The RMS is taken over all channels together: 48000 stereo frames count as 96000 samples. The
    // minimum of 1 makes an empty input 0 / 1, reported as "-inf dBFS", instead of 0 / 0.
    const double count = juce::jmax (1.0, (double) totalFrames * channels);

    // Ten seconds of audio rendered in half a second reads "20.0x realtime". The raw text pointers
    // stay valid because their temporary strings live until the whole expression ends.
    return { true, juce::String::formatted ("%lld frames, %.3f s at %g Hz, %.1fx realtime, input RMS %s, output RMS %s",
                                            (long long) totalFrames, seconds, sampleRate,
                                            elapsed > 0.0 ? seconds / elapsed : 0.0,
                                            decibels (std::sqrt (inputSum / count)).toRawUTF8(),
                                            decibels (std::sqrt (outputSum / count)).toRawUTF8()) };
}
