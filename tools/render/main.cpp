// velmor-render: runs audio files through the same processor the application hosts.

#include "OutputFormat.h"
#include "RenderJob.h"
#include "RenderOptions.h"

#include "tools/common/AudioInput.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace
{
    // 2 means the request itself was not usable, such as a bad option or output type; 1 means that
    // planning or rendering the files failed.
    constexpr int exitUsage = 2;
    constexpr int exitFailure = 1;

    // Hands the code back so that a caller can print and leave in one statement; callers that just
    // want the message ignore it.
    int fail (const juce::String& message, int code = exitFailure)
    {
        std::fprintf (stderr, "velmor-render: %s\n", message.toRawUTF8());
        return code;
    }

    // One line on a terminal, redrawn in place; nothing when stderr is not a terminal.
    class ProgressLine
    {
    public:
        ProgressLine()
            : enabled (isatty (fileno (stderr)) != 0)
        {
        }

        // The class has no lock of its own: while workers run, show() and clear() must be called
        // with the printing mutex held.
        void show (std::int64_t done, std::int64_t total, int filesDone, int files)
        {
            if (! enabled)
                return;

            // Multiplies before dividing, as integer division would otherwise give 0 until the
            // end: 3 of 8 frames is 37 percent, which fills 14 of the 40 places. The limit is
            // needed because inputs of undeclared length add to done but not to total, and a total
            // of 0 stays at 0 percent.
            const int percent =
                total > 0 ? (int) juce::jlimit ((std::int64_t) 0, (std::int64_t) 100, 100 * done / total) : 0;
            const int width = 40;
            const int filled = percent * width / 100;
            auto line = "[" + juce::String::repeatedString ("#", filled) +
                        juce::String::repeatedString (" ", width - filled) + "] " +
                        juce::String (percent).paddedLeft (' ', 3) + "%";

            if (files > 1)
                line << "  " << filesDone << " of " << files << " files";

            std::fprintf (stderr, "\r%s", line.toRawUTF8());
            std::fflush (stderr);
            drawn = true;
        }

        void clear()
        {
            // The bar takes 47 columns and the file count adds 12 plus its digits, so 72 spaces
            // cover the line with up to 13 digits. The final carriage return lets the next output
            // start at the left edge.
            if (drawn)
                std::fprintf (stderr, "\r%s\r", juce::String::repeatedString (" ", 72).toRawUTF8());

            drawn = false;
        }

    private:
        bool enabled;
        bool drawn = false;
    };

    // The output of each input: given, or in the -o folder under the input's name.
    std::optional<std::vector<RenderJob>> planJobs (const RenderOptions& options, juce::StringArray& errors)
    {
        std::vector<RenderJob> jobs;

        for (const auto& input : options.inputs)
        {
            RenderJob job;
            job.input = input;
            job.output = options.outputIsFolder
                             ? options.output.getChildFile (input.getFileNameWithoutExtension() + options.folderType)
                             : options.output;

            // A folder in the output's place is reported as such when the output is made.
            juce::String error;
            const auto format =
                outputFormatFor (job.output.isDirectory() ? juce::File ("/.wav") : job.output, options.bits, error);

            if (! format.has_value())
            {
                // A type or depth that cannot be used ends the planning at once. The clashes below
                // are collected instead, so the user sees them all in one run.
                errors.add (error);
                return std::nullopt;
            }

            job.outputFormat = *format;

            // With -o, two inputs of one name, or an input in the output folder, would overwrite.
            if (options.outputIsFolder)
            {
                // With folder type .wav, "a/kick.wav" and "b/kick.aiff" both become "kick.wav" in
                // the folder. Comparing with the earlier jobs is enough, since later ones make the
                // same check against this one.
                for (const auto& other : jobs)
                    if (other.output == job.output)
                        errors.add ("cannot write output '" + job.output.getFullPathName() + "': '" +
                                    other.input.getFullPathName() + "' and '" + input.getFullPathName() +
                                    "' would both be written there");

                if (job.output == input)
                    errors.add ("cannot write output '" + job.output.getFullPathName() + "': it is the input itself");
            }

            jobs.push_back (job);
        }

        return jobs;
    }

    int renderAll (const RenderOptions& options)
    {
        juce::StringArray errors;
        const auto planned = planJobs (options, errors);

        // An empty plan means unusable options, while a plan with errors means clashing files; the
        // exit codes differ accordingly. Both are settled before any rendering starts, so no
        // output has been written yet.
        if (! planned.has_value())
            return fail (errors[0], exitUsage);

        for (const auto& error : errors)
            fail (error);

        if (! errors.isEmpty())
            return exitFailure;

        if (options.outputIsFolder && ! options.output.isDirectory())
            return fail ("-o: no such folder '" + options.output.getFullPathName() + "'");

        const auto& jobs = *planned;
        const bool several = jobs.size() > 1;

        // The progress line's whole: what the headers declare (a stream of unknown length adds nothing).
        std::int64_t totalFrames = 0;
        double longest = 0.0;
        for (const auto& job : jobs)
        {
            // The reason is dropped because this pass just measures lengths. The job opens the
            // file again and reports the failure itself.
            std::string ignored;
            if (auto input = AudioInput::openFile (job.input.getFullPathName().toStdString(), ignored))
            {
                totalFrames += input->getDeclaredFrames().value_or (0);
                longest =
                    juce::jmax (longest, (double) input->getDeclaredFrames().value_or (0) / input->getSampleRate());
            }
        }

        std::atomic<std::int64_t> framesDone { 0 };
        std::atomic<int> next { 0 }, filesDone { 0 }, failures { 0 };
        std::mutex printing;
        ProgressLine progress;

        // Only worth drawing for more than a few seconds of audio.
        const bool showProgress = several || longest > 5.0;

        auto report = [&] (const RenderJob& job, const RenderJob::Result& result)
        {
            // The lock covers both clearing the bar and printing, so the bar cannot be redrawn in
            // between and the lines of two workers do not mix.
            std::lock_guard<std::mutex> lock (printing);
            progress.clear();

            if (! result.succeeded)
                fail (result.message);
            else if (several)
                std::printf ("%s: %s\n", job.output.getFullPathName().toRawUTF8(), result.message.toRawUTF8());
            else
                std::printf ("%s\n", result.message.toRawUTF8());

            std::fflush (stdout);
        };

        // One file per core, each through its own processor.
        auto worker = [&]
        {
            // The atomic increment gives each index to exactly one worker, and a worker ends when
            // it draws an index past the last job. A slow file therefore holds up one thread while
            // the others go on.
            for (int i; (i = next++) < (int) jobs.size();)
            {
                const auto result = jobs[i].run (options, framesDone);

                if (! result.succeeded)
                    ++failures;

                report (jobs[i], result);
                // Counted last, after the failure count and the report, because the main thread
                // stops waiting once this reaches the number of jobs.
                ++filesDone;
            }
        };

        // hardware_concurrency() may return 0, which the lower limit turns into one thread. Three
        // files on eight cores get three threads. The parser guarantees at least one job, so the
        // limits stay in order.
        const int threads = juce::jlimit (1, (int) jobs.size(), (int) std::thread::hardware_concurrency());
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back (worker);

        // The calling thread does no rendering; it redraws the progress about ten times a second
        // until all files are counted.
        while (filesDone.load() < (int) jobs.size())
        {
            if (showProgress)
            {
                std::lock_guard<std::mutex> lock (printing);
                progress.show (framesDone.load(), totalFrames, filesDone.load(), (int) jobs.size());
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (100));
        }

        // The workers use this function's locals by reference, so they must have ended before it
        // returns.
        for (auto& thread : pool)
            thread.join();

        progress.clear();
        return failures.load() == 0 ? 0 : exitFailure;
    }
}

int main (int argc, char** argv)
{
    // Kept for the whole of main, so JUCE stays initialised until the last processor is gone.
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray args;
    // Skips the program name and decodes as UTF-8, so that file names with accented letters
    // survive.
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const auto parsed = parseRenderOptions (args);

    if (! parsed.options.has_value())
        return fail (parsed.error + "\n" + "Try 'velmor-render --help'.", exitUsage);

    if (parsed.options->showHelp)
    {
        // What was asked for goes to stdout with status 0, so it can be piped; error messages go
        // to stderr.
        std::printf ("%s", renderUsage().toRawUTF8());
        return 0;
    }

    if (parsed.options->listPresets)
    {
        std::printf ("%s", presetListing().toRawUTF8());
        return 0;
    }

    if (parsed.options->showVersion)
    {
        std::printf ("velmor-render %s\n", VELMOR_VERSION);
        return 0;
    }

    return renderAll (*parsed.options);
}
