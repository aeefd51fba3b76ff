// libFuzzer target for velmor-render's input path: a file's bytes decoded block by block as
// the renderer hands them to the processor. An input that starts with "PIPE" is handed over
// through a pipe instead, the way standard input or a FIFO arrives: read once, unable to seek.

#include "render/audio/AudioInput.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace
{
    std::unique_ptr<AudioInput> openThroughPipe (const std::uint8_t* data, std::size_t size, std::string& error)
    {
        int ends[2];
        if (::pipe (ends) != 0)
            std::abort();

        std::thread writer (
            [&]
            {
                for (std::size_t done = 0; done < size;)
                {
                    const auto n = ::write (ends[1], data + done, size - done);
                    if (n <= 0)
                        break;
                    done += (std::size_t) n;
                }
                ::close (ends[1]);
            });

        auto input = AudioInput::openDescriptor (ends[0], error);
        writer.join();
        return input;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    std::string error;
    const bool throughPipe = size >= 4 && std::memcmp (data, "PIPE", 4) == 0;
    auto input = throughPipe ? openThroughPipe (data + 4, size - 4, error) : AudioInput::openMemory (data, size, error);

    if (input == nullptr)
        return 0;

    if (throughPipe && ! input->wasStream())
        std::abort();

    constexpr int blockSize = 512;
    static float left[blockSize], right[blockSize];
    float* channels[] { left, right };

    // A few bytes of a compressed stream can stand for hours of audio: enough is enough.
    for (std::int64_t total = 0; total < 4'000'000;)
    {
        const int n = input->read (channels, blockSize);

        if (n <= 0)
            break;

        if (n > blockSize)
            std::abort();

        // The processor gets only finite samples.
        for (int c = 0; c < input->getNumChannels(); ++c)
            for (int i = 0; i < n; ++i)
                if (! std::isfinite (channels[c][i]))
                    std::abort();

        total += n;
    }

    input->takeWarnings();
    return 0;
}
