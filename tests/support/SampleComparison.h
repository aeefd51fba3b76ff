#pragma once

#include <string>
#include <vector>

// Whether two pieces of audio hold the same samples bit for bit at the same rate, whatever
// their files' headers say: the one comparison of renders that velmor-host compare and the
// tests make.
namespace SampleComparison
{
    struct Samples
    {
        double sampleRate = 0.0;
        std::vector<std::vector<float>> channels;

        int frames() const { return channels.empty() ? 0 : (int) channels.front().size(); }
    };

    // A whole file, read as velmor-render reads its inputs; false, with the reason, when it
    // cannot be read.
    bool read (const std::string& path, Samples& samples, std::string& error);

    // Empty when both hold the same samples bit for bit at the same rate; else what differs:
    // the shape, or how many samples differ and where the first one is.
    std::string difference (const Samples& a, const Samples& b);
}
