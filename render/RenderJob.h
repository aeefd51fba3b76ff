#pragma once

#include "render/RenderOptions.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

// Renders one file through its own audio core; safe to run on several threads at once.
struct RenderJob
{
    std::string input; // as given; "-" is standard input
    std::string output;
    int outputFormat = 0;       // libsndfile's format
    bool inputIsStream = false; // standard input, a pipe or a FIFO: read once, length unknown ahead
    std::string refusal;        // why the job is not run, found before anything was read

    // What a progress display reads while the job runs.
    struct Progress
    {
        std::atomic<std::int64_t> framesDone { 0 };
        std::atomic<std::int64_t> totalFrames { -1 }; // -1 until known, or when the input does not say
        std::atomic<double> sampleRate { 0.0 };
        std::atomic<bool> finished { false };
    };

    struct Result
    {
        bool succeeded = false;
        std::string message; // the summary, or the one-line reason for the failure
    };

    // warn() gets each warning the decoder printed about the input, as a line naming it.
    Result run (const RenderOptions& options, Progress& progress,
                const std::function<void (const std::string&)>& warn) const;
};
