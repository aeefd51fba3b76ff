#include "tests/support/SampleComparison.h"

#include "render/audio/AudioInput.h"

#include <cstdio>
#include <cstring>

namespace SampleComparison
{
    bool read (const std::string& path, Samples& samples, std::string& error)
    {
        auto input = AudioInput::openFile (path, error);

        if (input == nullptr)
            return false;

        samples.sampleRate = input->getSampleRate();
        samples.channels.assign ((std::size_t) input->getNumChannels(), {});

        constexpr int blockFrames = 65536;
        std::vector<std::vector<float>> block (samples.channels.size(), std::vector<float> (blockFrames));
        std::vector<float*> destination;
        destination.reserve (block.size());

        for (auto& channel : block)
            destination.push_back (channel.data());

        for (;;)
        {
            const int n = input->read (destination.data(), blockFrames);

            if (n < 0)
                return (error = input->getError(), false);

            if (n == 0)
                return true;

            for (std::size_t c = 0; c < block.size(); ++c)
                samples.channels[c].insert (samples.channels[c].end(), block[c].begin(), block[c].begin() + n);
        }
    }

    std::string difference (const Samples& a, const Samples& b)
    {
        const auto shape = [] (const Samples& s)
        {
            char text[80];
            std::snprintf (text, sizeof (text), "%zu x %d at %g Hz", s.channels.size(), s.frames(), s.sampleRate);
            return std::string (text);
        };

        if (a.channels.size() != b.channels.size() || a.frames() != b.frames() || a.sampleRate != b.sampleRate)
            return "different shapes: " + shape (a) + " vs " + shape (b);

        long differing = 0;
        std::string first;

        for (std::size_t c = 0; c < a.channels.size(); ++c)
            for (int i = 0; i < a.frames(); ++i)
            {
                const float x = a.channels[c][(std::size_t) i], y = b.channels[c][(std::size_t) i];

                // Bits, not values: -0 and 0 differ, and so do two NaNs.
                if (std::memcmp (&x, &y, sizeof (float)) == 0)
                    continue;

                if (differing++ == 0)
                {
                    char text[120];
                    std::snprintf (text, sizeof (text), "first at frame %d of channel %zu: %.9g vs %.9g", i, c,
                                   (double) x, (double) y);
                    first = text;
                }
            }

        return differing == 0 ? std::string() : std::to_string (differing) + " samples differ, " + first;
    }
}
