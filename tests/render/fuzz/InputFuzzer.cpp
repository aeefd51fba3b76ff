// libFuzzer target for velmor-render's input path: a file's bytes decoded block by block as
// the renderer hands them to the processor.

#include "tools/common/AudioInput.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    std::string error;
    auto input = AudioInput::openMemory (data, size, error);

    if (input == nullptr)
        return 0;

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

    return 0;
}
