/*
 * Renders one file as a stream: decode a block, process it in place, write it, and commit the
 * output once the input has ended. The input's rate and channel count decide how the output and
 * the core are set up, so the input is opened first. Any failure returns a one-line reason before
 * commit() has succeeded. While it runs, the job publishes its position through Progress, and at
 * the end it reports length, speed and levels.
 */
#include "render/RenderJob.h"

#include "render/OutputFormat.h"

#include "render/audio/AudioInput.h"
#include "render/audio/AudioOutput.h"
#include "state/PresetNames.h"

#include "core/VelmorCore.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
    // The audio path every format runs, for one file: parameters set once, then blocks.
    class FileProcessor
    {
    public:
        // The engine is chosen before prepare() and the parameters are set after it.
        // options.parameters is in the core's parameter order, and blockSize is the largest block
        // process() will be given.
        FileProcessor (const RenderOptions& options, int, double sampleRate)
        {
            core.engine.useKind (options.referenceEngine ? TapeEngineKind::reference : TapeEngineKind::fast);
            core.prepare (sampleRate, options.blockSize);

            for (std::size_t i = 0; i < RenderOptions::parameterCount; ++i)
                core.setParameter ((int) i, options.parameters[i]);
        }

        void process (float* const* channelData, int channels, int frames)
        {
            // Input and output are the same arrays, so the caller's samples are overwritten.
            core.process (channelData, channelData, channels, frames, false);
        }

    private:
        VelmorCore core;
    };

    // Sums in double, because over a long file a float total would grow until small squares no
    // longer changed it.
    double sumOfSquares (const float* const* channelData, int channels, int frames)
    {
        double sum = 0.0;

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                sum += (double) channelData[c][i] * channelData[c][i];

        return sum;
    }

    std::string decibels (double rms)
    {
        char text[32];
        // The logarithm of zero is minus infinity, so silence is written out by hand. An RMS of
        // 1.0 gives "0.0 dBFS" and 0.5 gives "-6.0 dBFS".
        if (rms > 0.0)
            std::snprintf (text, sizeof (text), "%.1f dBFS", 20.0 * std::log10 (rms));
        else
            std::snprintf (text, sizeof (text), "-inf dBFS");

        return text;
    }
}

// Does not look at refusal or inputIsStream and does not set progress.finished.
RenderJob::Result RenderJob::run (const RenderOptions& options, Progress& progress,
                                  const std::function<void (const std::string&)>& warn) const
{
    const auto inputName = printableName (input);
    const auto outputName = printableName (output);

    auto inputFailed = [&] (const std::string& reason) {
        return Result { false, "cannot read input '" + inputName + "': " + reason };
    };
    auto outputFailed = [&] (const std::string& reason) {
        return Result { false, "cannot write output '" + outputName + "': " + reason };
    };
    auto passOnWarnings = [&] (AudioInput& in)
    {
        // Each prefix is tried once, in this order, on what the earlier ones left: "Warning: note:
        // x" becomes "x", but "note: Warning: x" keeps its "Warning: ".
        for (auto line : in.takeWarnings())
        {
            // The library's own "Warning:" or "Note:" would only repeat ours.
            for (const char* prefix : { "Warning: ", "warning: ", "Note: ", "note: " })
                if (line.rfind (prefix, 0) == 0)
                    line.erase (0, std::strlen (prefix));

            warn ("warning: '" + inputName + "': " + printableName (line));
        }
    };

    std::string error;
    auto in = AudioInput::openFile (input, error);

    if (in == nullptr)
        return inputFailed (error);

    passOnWarnings (*in);

    const int channels = in->getNumChannels();
    const double sampleRate = in->getSampleRate();
    // Published before the first block, so a display can turn frames into time from the start. The
    // total stays at -1 when the input does not declare its length.
    progress.sampleRate = sampleRate;
    progress.totalFrames = in->getDeclaredFrames().value_or (-1);

    // Asked before the output is created, so a rate the format cannot hold leaves the output path
    // untouched.
    if (const auto tooFast = sampleRateRefusal (outputFormat, (int) sampleRate); ! tooFast.empty())
        return outputFailed (tooFast);

    auto out = AudioOutput::create (output, outputFormat, channels, sampleRate, error);

    if (out == nullptr)
        return outputFailed (error);

    FileProcessor processor (options, channels, sampleRate);

    double inputSum = 0.0, outputSum = 0.0;
    // Started after opening and preparing, so the speed in the summary covers the block loop and
    // the commit.
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::vector<float>> buffers ((std::size_t) channels,
                                             std::vector<float> ((std::size_t) options.blockSize));
    // Taken once all channel buffers exist; buffers must not be resized after this, or the
    // pointers would dangle.
    std::vector<float*> pointers;
    pointers.reserve (buffers.size());
    for (auto& b : buffers)
        pointers.push_back (b.data());

    for (;;)
    {
        const int n = in->read (pointers.data(), options.blockSize);
        // Passed on before n is checked, so warnings that came with a failed read are still shown
        // ahead of the error.
        passOnWarnings (*in);

        if (n < 0)
            return inputFailed (in->getError());

        if (n == 0)
            break;

        // The last block is shorter: the processor sees exactly the frames the file holds.
        inputSum += sumOfSquares (pointers.data(), channels, n);
        processor.process (pointers.data(), channels, n);
        // The levels are taken on both sides of process(), which overwrites the buffers: the input
        // sum cannot be moved below it.
        outputSum += sumOfSquares (pointers.data(), channels, n);

        if (! out->write (pointers.data(), n))
            return outputFailed (out->getError());

        // Counted after the write succeeded, so progress shows frames handed to the output rather
        // than frames decoded.
        progress.framesDone += n;
    }

    // Even with all blocks written, the job fails if the commit does.
    if (! out->commit())
        return outputFailed (out->getError());

    // The frames actually read, since the declared length may be absent.
    const auto totalFrames = in->getFramesRead();
    const double seconds = (double) totalFrames / sampleRate;
    const double elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    // The RMS is taken over the samples of all channels: 48000 stereo frames divide by 96000. The
    // minimum of 1 keeps an empty file from dividing zero by zero.
    const double count = std::max (1.0, (double) totalFrames * channels);

    char summary[256];
    std::snprintf (summary, sizeof (summary),
                   "%lld frames, %.3f s at %g Hz, %.1fx realtime, input RMS %s, output RMS %s", (long long) totalFrames,
                   seconds, sampleRate, elapsed > 0.0 ? seconds / elapsed : 0.0,
                   decibels (std::sqrt (inputSum / count)).c_str(), decibels (std::sqrt (outputSum / count)).c_str());
    return { true, summary };
}
