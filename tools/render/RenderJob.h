#pragma once

#include "RenderOptions.h"

#include <atomic>
#include <cstdint>

// Renders one file through its own processor; safe to run on several threads at once.
struct RenderJob
{
    juce::File input;
    juce::File output;
    int outputFormat = 0; // libsndfile's format

    struct Result
    {
        bool succeeded = false;
        juce::String message; // the summary, or the one-line reason for the failure
    };

    // framesDone grows as the input is read, for a progress display.
    Result run (const RenderOptions& options, std::atomic<std::int64_t>& framesDone) const;
};
