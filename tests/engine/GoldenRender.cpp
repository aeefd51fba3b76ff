// velmor-engine-golden write FILE | compare FILE
//
// Renders the loud drum loop through the reference engine at three settings and writes the samples
// (32-bit floats in this machine's byte order) to FILE, or compares them with a FILE written on
// another machine: the reference engine computes in single precision in the written order, so only
// the C library's last bit of a sine or a tanh may differ between processors.
// tools/cross-arm64.sh writes the file on x86-64 and compares on arm64 under qemu.

#include "tests/engine/EngineFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

using namespace EngineFixture;

namespace
{
    constexpr double tolerance = 1e-5;

    std::vector<float> render()
    {
        const double rate = 48000.0;
        const int length = 96000;
        const auto loop = drumLoop (rate, length);
        const TapeControls settings[] { {}, { 0.0f, 0.6f, 1.0f, 0.0f, 0 }, { 1.0f, 1.0f, 1.0f, 1.0f, 2 } };
        std::vector<float> all;

        for (const auto& controls : settings)
        {
            auto engine = makeReferenceEngine (rate, controls);
            Stereo signal { loop, loop };
            processInBlocks (engine, signal, 512);
            all.insert (all.end(), signal.left.begin(), signal.left.end());
            all.insert (all.end(), signal.right.begin(), signal.right.end());
        }

        return all;
    }
}

int main (int argc, char** argv)
{
    if (argc != 3 || (std::strcmp (argv[1], "write") != 0 && std::strcmp (argv[1], "compare") != 0))
    {
        std::fprintf (stderr, "usage: velmor-engine-golden write|compare FILE\n");
        return 2;
    }

    const auto samples = render();
    const auto bytes = (std::streamsize) (samples.size() * sizeof (float));

    if (std::strcmp (argv[1], "write") == 0)
    {
        std::ofstream out (argv[2], std::ios::binary);
        out.write (reinterpret_cast<const char*> (samples.data()), bytes);
        return out.good() ? 0 : 1;
    }

    std::vector<float> reference (samples.size());
    std::ifstream in (argv[2], std::ios::binary);
    in.read (reinterpret_cast<char*> (reference.data()), bytes);

    if (in.gcount() != bytes || in.peek() != EOF)
    {
        std::fprintf (stderr, "velmor-engine-golden: %s is not a render of this material\n", argv[2]);
        return 1;
    }

    double largest = 0.0;
    size_t differing = 0;

    for (size_t i = 0; i < samples.size(); ++i)
    {
        const double difference = std::abs ((double) samples[i] - (double) reference[i]);
        largest = std::max (largest, difference);
        differing += samples[i] != reference[i];
    }

    std::printf ("reference engine against the stored render: %zu of %zu samples differ, by up to %.3g\n", differing,
                 samples.size(), largest);
    return largest <= tolerance ? 0 : 1;
}
