// velmor-render: runs audio files through the same audio core the application hosts.

#include "render/OutputFormat.h"
#include "render/RenderJob.h"
#include "render/RenderOptions.h"
#include "render/RenderPool.h"

#include "render/audio/OutputNames.h"
#include "render/audio/StderrCapture.h"
#include "render/audio/TemporaryFiles.h"
#include "state/PresetNames.h"
#include "velmor/Version.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
    constexpr int exitUsage = 2;
    constexpr int exitFailure = 1;

    int fail (const std::string& message, int code = exitFailure)
    {
        std::fprintf (StderrCapture::terminal(), "velmor-render: %s\n", message.c_str());
        return code;
    }

    // One line on a terminal, redrawn in place; nothing when standard error is not a terminal.
    class ProgressLine
    {
    public:
        ProgressLine()
            : enabled (isatty (fileno (StderrCapture::terminal())) != 0)
        {
        }

        // fraction < 0: the length is unknown, so the time rendered is shown instead.
        void show (double fraction, double secondsRendered, int filesDone, int files)
        {
            if (! enabled)
                return;

            std::string line;

            if (fraction < 0.0)
            {
                char text[64];
                std::snprintf (text, sizeof (text), "%d:%04.1f rendered", (int) (secondsRendered / 60.0),
                               std::fmod (secondsRendered, 60.0));
                line = text;
            }
            else
            {
                const int percent = std::clamp ((int) (100.0 * fraction), 0, 100);
                const int width = 40;
                const int filled = percent * width / 100;
                char number[8];
                std::snprintf (number, sizeof (number), "%3d%%", percent);
                line = "[" + std::string ((std::size_t) filled, '#') +
                       std::string ((std::size_t) (width - filled), ' ') + "] " + number;
            }

            if (files > 1)
                line += "  " + std::to_string (filesDone) + " of " + std::to_string (files) + " files";

            std::fprintf (StderrCapture::terminal(), "\r%s\033[K", line.c_str());
            drawn = true;
        }

        void clear()
        {
            if (drawn)
                std::fprintf (StderrCapture::terminal(), "\r\033[K");

            drawn = false;
        }

    private:
        bool enabled;
        bool drawn = false;
    };

    // The file an input names, links followed; standard input for "-".
    bool statInput (const std::string& name, struct stat& info)
    {
        return (name == "-" ? ::fstat (0, &info) : ::stat (name.c_str(), &info)) == 0;
    }

    bool isStream (const struct stat& info)
    {
        return S_ISFIFO (info.st_mode) || S_ISSOCK (info.st_mode) || S_ISCHR (info.st_mode);
    }

    std::string baseNameWithoutExtension (const std::string& path)
    {
        const auto slash = path.find_last_of ('/');
        auto name = slash == std::string::npos ? path : path.substr (slash + 1);
        const auto dot = name.find_last_of ('.');
        return dot == std::string::npos || dot == 0 ? name : name.substr (0, dot);
    }

    // The output of each input: given, or in the -o folder under the input's name. Every
    // problem that can be seen before reading anything is found here, so that nothing is
    // written where one of them stands: a job with a refusal is reported and not run, and the
    // others still render.
    std::optional<std::vector<RenderJob>> planJobs (const RenderOptions& options, std::string& usageError)
    {
        std::vector<RenderJob> jobs;
        std::vector<std::pair<struct stat, std::string>> inputFiles;

        for (const auto& input : options.inputs)
        {
            RenderJob job;
            job.input = input;

            if (options.outputIsFolder && input == "-")
            {
                usageError = "-o: the standard input has no name to give its output; use velmor-render - OUT";
                return std::nullopt;
            }

            job.output = options.outputIsFolder
                             ? options.output + (options.output.empty() || options.output.back() != '/' ? "/" : "") +
                                   baseNameWithoutExtension (input) + options.folderType
                             : options.output;

            // A folder in the output's place is reported as such when the output is made.
            struct stat outputInfo
            {
            };
            const bool outputExists = job.output != "-" && ::stat (job.output.c_str(), &outputInfo) == 0;
            std::string error;
            // Standard output and other descriptors have no extension: --type says, WAV by default.
            const auto typeName = OutputNames::descriptorNamed (job.output).has_value() ? "/x" + options.folderType
                                  : outputExists && S_ISDIR (outputInfo.st_mode)        ? std::string ("/.wav")
                                                                                        : job.output;
            const auto format = outputFormatFor (typeName, options.bits, error);

            if (! format.has_value())
            {
                usageError = error;
                return std::nullopt;
            }

            job.outputFormat = *format;

            struct stat inputInfo
            {
            };
            if (statInput (input, inputInfo))
            {
                job.inputIsStream = isStream (inputInfo);
                inputFiles.emplace_back (inputInfo, input);

                if (input == "-" && isatty (0))
                    job.refusal = "cannot read input '-': the standard input is a terminal, not audio";
            }

            jobs.push_back (job);
        }

        // With -o, two inputs of one name would overwrite each other: neither is rendered.
        for (auto& job : jobs)
            for (const auto& other : jobs)
                if (&other != &job && other.output == job.output && job.refusal.empty())
                {
                    job.refusal = "cannot write output '" + printableName (job.output) + "' for '" +
                                  printableName (job.input) + "': '" + printableName (other.input) +
                                  "' would be written there too; neither is rendered";
                    break;
                }

        // An output that is one of the inputs, by whatever name or link it is reached.
        for (auto& job : jobs)
        {
            struct stat outputInfo
            {
            };
            if (! job.refusal.empty() ||
                (job.output == "-" ? ::fstat (1, &outputInfo) : ::stat (job.output.c_str(), &outputInfo)) != 0)
                continue;

            for (const auto& [inputInfo, name] : inputFiles)
                if (inputInfo.st_dev == outputInfo.st_dev && inputInfo.st_ino == outputInfo.st_ino)
                {
                    job.refusal = "cannot write output '" + printableName (job.output) + "': it is the input '" +
                                  printableName (name) + "' itself";
                    break;
                }
        }

        return jobs;
    }

    int renderAll (const RenderOptions& options)
    {
        struct stat folder
        {
        };
        if (options.outputIsFolder && ::stat (options.output.c_str(), &folder) != 0)
            return fail ("-o: no such folder '" + printableName (options.output) + "'");

        if (options.outputIsFolder && ! S_ISDIR (folder.st_mode))
            return fail ("-o: '" + printableName (options.output) +
                         "' is not a folder; -o names the folder the outputs are written into (to render one file: "
                         "velmor-render IN OUT)");

        std::string usageError;
        auto planned = planJobs (options, usageError);

        if (! planned.has_value())
            return fail (usageError, exitUsage);

        const auto& jobs = *planned;
        const int numJobs = (int) jobs.size();
        std::deque<RenderJob::Progress> progress ((std::size_t) numJobs);
        std::atomic<int> filesDone { 0 }, failures { 0 };
        std::mutex printing;
        ProgressLine progressLine;

        auto warn = [&] (const std::string& line)
        {
            std::lock_guard<std::mutex> lock (printing);
            progressLine.clear();
            fail (line);
        };

        // The summaries go where the audio does not.
        const bool audioOnStandardOutput =
            std::any_of (jobs.begin(), jobs.end(),
                         [] (const RenderJob& job) { return OutputNames::descriptorNamed (job.output) == 1; });
        FILE* const report = audioOnStandardOutput ? StderrCapture::terminal() : stdout;

        auto runJob = [&] (int i)
        {
            const auto result = jobs[(std::size_t) i].run (options, progress[(std::size_t) i], warn);

            if (! result.succeeded)
                ++failures;

            {
                std::lock_guard<std::mutex> lock (printing);
                progressLine.clear();

                if (! result.succeeded)
                    fail (result.message);
                else if (numJobs > 1)
                    std::fprintf (report, "%s: %s\n", printableName (jobs[(std::size_t) i].output).c_str(),
                                  result.message.c_str());
                else
                    std::fprintf (report, "%s\n", result.message.c_str());

                std::fflush (report);
            }

            progress[(std::size_t) i].finished = true;
            ++filesDone;
        };

        // Streams wait for their writers, so they run in slots of their own: a FIFO nobody
        // writes to holds up only its slot, never the files. The files share one thread for
        // each processor the process may run on.
        std::vector<int> files, streams;

        for (int i = 0; i < numJobs; ++i)
        {
            const auto& job = jobs[(std::size_t) i];

            if (! job.refusal.empty())
            {
                fail (job.refusal);
                ++failures;
                progress[(std::size_t) i].finished = true;
                ++filesDone;
            }
            else
            {
                (job.inputIsStream ? streams : files).push_back (i);
            }
        }

        std::optional<RenderPool> pool (std::in_place, files, streams, runJob);

        const bool single = numJobs == 1;

        while (filesDone.load() < numJobs)
        {
            double fractions = 0.0, seconds = 0.0;
            bool lengthKnown = true, worthShowing = ! single;

            for (auto& p : progress)
            {
                const auto total = p.totalFrames.load();
                const auto done = p.framesDone.load();
                const auto rate = p.sampleRate.load();
                seconds += rate > 0.0 ? (double) done / rate : 0.0;

                if (p.finished)
                    fractions += 1.0;
                else if (total > 0)
                    fractions += std::min (1.0, (double) done / (double) total);
                else if (total < 0 && rate > 0.0)
                    lengthKnown = false;

                // A single file only when it lasts more than a few seconds.
                if (single && rate > 0.0 && (double) (total < 0 ? done : total) > 5.0 * rate)
                    worthShowing = true;
            }

            if (worthShowing)
            {
                std::lock_guard<std::mutex> lock (printing);
                progressLine.show (single && ! lengthKnown ? -1.0 : fractions / numJobs, seconds, filesDone.load(),
                                   numJobs);
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (100));
        }

        pool.reset();

        progressLine.clear();
        return failures.load() == 0 ? 0 : exitFailure;
    }
}

int main (int argc, char** argv)
{
    // Before any thread: the messages' own copy of standard error, and a closed pipe as an
    // error to report rather than a silent death.
    StderrCapture::terminal();
    TemporaryFiles::installSignalHandlers();
    RenderPool::raiseOpenFileLimit();

    const std::vector<std::string> args (argv + 1, argv + argc);
    const auto parsed = parseRenderOptions (args);

    if (! parsed.options.has_value())
        return fail (parsed.error + "\nTry 'velmor-render --help'.", exitUsage);

    if (parsed.options->showHelp)
    {
        std::printf ("%s", renderUsage().c_str());
        return 0;
    }

    if (parsed.options->listPresets)
    {
        std::printf ("%s", presetListing().c_str());
        return 0;
    }

    if (parsed.options->showVersion)
    {
        std::printf ("velmor-render %s\n", VelmorProduct::version);
        return 0;
    }

    return renderAll (*parsed.options);
}
