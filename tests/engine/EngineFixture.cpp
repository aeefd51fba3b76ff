#include "engine/EngineFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <xmmintrin.h>

namespace enginetest
{
    namespace
    {
        // Flushes denormal results and inputs to zero while alive, as the processor's audio
        // callback does.
        class ScopedNoDenormals
        {
        public:
            ScopedNoDenormals() : saved (_mm_getcsr()) { _mm_setcsr (saved | flushToZero | denormalsAreZero); }
            ~ScopedNoDenormals() { _mm_setcsr (saved); }

        private:
            static constexpr unsigned flushToZero = 0x8000;
            static constexpr unsigned denormalsAreZero = 0x0040;
            unsigned saved;
        };
    }

    void applyControls (TapeEngine& engine, const Controls& controls)
    {
        engine.wobble = controls.wobble;
        engine.wear = controls.wear;
        engine.mix = controls.mix;
        engine.drive = controls.drive;
        engine.tapeType = controls.tapeType;
    }

    TapeEngine makeEngine (double sampleRate, const Controls& controls)
    {
        TapeEngine engine;
        engine.prepare (sampleRate, 512);
        applyControls (engine, controls);
        return engine;
    }

    std::vector<float> sine (double sampleRate, double frequency, float peak, int numSamples, double phase)
    {
        std::vector<float> out ((size_t) numSamples);

        for (int i = 0; i < numSamples; ++i)
            out[(size_t) i] = peak * (float) std::sin (2.0 * M_PI * frequency * i / sampleRate + phase);

        return out;
    }

    std::vector<float> noise (int numSamples, float amplitude, std::uint32_t seed)
    {
        std::vector<float> out ((size_t) numSamples);

        for (auto& s : out)
        {
            seed = seed * 1664525u + 1013904223u;
            s = amplitude * ((float) (seed >> 8) / 8388608.0f - 1.0f);
        }

        return out;
    }

    void processInBlocks (TapeEngine& engine, Stereo& signal, int blockSize)
    {
        ScopedNoDenormals noDenormals;
        const int total = (int) signal.left.size();

        for (int start = 0; start < total; start += blockSize)
        {
            const int n = std::min (blockSize, total - start);
            engine.process (signal.left.data() + start, signal.right.data() + start, n);
        }
    }

    void processInBlocks (TapeEngine& engine, std::vector<float>& mono, int blockSize)
    {
        ScopedNoDenormals noDenormals;
        const int total = (int) mono.size();

        for (int start = 0; start < total; start += blockSize)
            engine.process (mono.data() + start, nullptr, std::min (blockSize, total - start));
    }

    double rms (const std::vector<float>& samples, std::size_t from, std::size_t to)
    {
        double sum = 0.0;

        for (size_t i = from; i < to; ++i)
            sum += (double) samples[i] * samples[i];

        return std::sqrt (sum / (double) (to - from));
    }

    int drawsBetween (std::uint32_t from, std::uint32_t to, int limit)
    {
        for (int n = 0; n <= limit; ++n)
        {
            if (from == to)
                return n;

            from ^= from << 13;
            from ^= from >> 17;
            from ^= from << 5;
        }

        return -1;
    }

    bool bitEqual (const std::vector<float>& a, const std::vector<float>& b)
    {
        return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
    }
}
