#pragma once

#include "engine/ReferenceTapeEngine.h"
#include "engine/TapeEngine.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Small helpers for driving the engine the way the processor does.
namespace EngineFixture
{
    struct Stereo
    {
        std::vector<float> left, right;
    };

    // Flushes denormal results (and, on x86, inputs) to zero while alive, as the processor's
    // audio callback does. On processors other than x86-64 and arm64 it does nothing.
    class ScopedNoDenormals
    {
    public:
        ScopedNoDenormals()
            : saved (read())
        {
            write (saved | flushBits);
        }
        ~ScopedNoDenormals() { write (saved); }

    private:
#if defined(__x86_64__)
        // MXCSR: flush to zero, denormals are zero.
        static constexpr unsigned long flushBits = 0x8040;
        static unsigned long read()
        {
            return __builtin_ia32_stmxcsr();
        }
        static void write (unsigned long bits)
        {
            __builtin_ia32_ldmxcsr ((unsigned) bits);
        }
#elif defined(__aarch64__)
        // FPCR: flush to zero.
        static constexpr unsigned long flushBits = 1ul << 24;
        static unsigned long read()
        {
            unsigned long bits;
            asm volatile("mrs %0, fpcr" : "=r"(bits));
            return bits;
        }
        static void write (unsigned long bits)
        {
            asm volatile("msr fpcr, %0" : : "r"(bits));
        }
#else
        static constexpr unsigned long flushBits = 0;
        static unsigned long read()
        {
            return 0;
        }
        static void write (unsigned long) {}
#endif
        unsigned long saved;
    };

    // A freshly constructed reference engine, prepared for the rate, with the controls written.
    ReferenceTapeEngine makeReferenceEngine (double sampleRate, const TapeControls& controls = {});

    // A freshly constructed fast engine on a kernel target, prepared likewise.
    FastTapeEngine makeFastEngine (std::int64_t target, double sampleRate, const TapeControls& controls = {});

    // One engine to test: the reference engine, or the fast one on a kernel target.
    struct EngineChoice
    {
        TapeEngineKind kind = TapeEngineKind::reference;
        std::int64_t target = 0;
    };

    // The reference engine, then the fast engine on every kernel target this processor runs.
    std::vector<EngineChoice> everyEngine();

    // "reference", or "fast_" and the target's name ("fast_avx2").
    std::string nameOf (const EngineChoice& choice);

    // The product's engine record running the chosen engine, prepared for the rate, with the
    // controls written.
    TapeEngine makeEngine (const EngineChoice& choice, double sampleRate, const TapeControls& controls = {});

    // The state of the engine a record runs (rate, modulation, ramps, random generator).
    inline const TapeEngineState& stateOf (TapeEngine& engine)
    {
        return engine.withChosen ([] (auto& chosen) -> const TapeEngineState& { return chosen; });
    }

    std::vector<float> sine (double sampleRate, double frequency, float peak, int numSamples, double phase = 0.0);

    // Deterministic white noise in [-amplitude, amplitude].
    std::vector<float> noise (int numSamples, float amplitude, std::uint32_t seed);

    // A loud drum loop: kicks with falling pitch on the beats, snares (a noise burst over a
    // tone) on two and four, differentiated-noise hats on the eighths, at 120 beats a minute,
    // peaking at -0.4 dBFS.
    std::vector<float> drumLoop (double sampleRate, int numSamples);

    // Processes the signal in place in blocks of blockSize (the last block may be shorter),
    // under the same denormal mode the processor uses.
    template <typename Engine>
    void processInBlocks (Engine& engine, Stereo& signal, int blockSize)
    {
        ScopedNoDenormals noDenormals;
        const int total = (int) signal.left.size();

        for (int start = 0; start < total; start += blockSize)
        {
            const int n = std::min (blockSize, total - start);
            engine.process (signal.left.data() + start, signal.right.data() + start, n);
        }
    }

    template <typename Engine>
    void processInBlocks (Engine& engine, std::vector<float>& mono, int blockSize)
    {
        ScopedNoDenormals noDenormals;
        const int total = (int) mono.size();

        for (int start = 0; start < total; start += blockSize)
            engine.process (mono.data() + start, nullptr, std::min (blockSize, total - start));
    }

    double rms (const std::vector<float>& samples, std::size_t from, std::size_t to);

    // How many xorshift steps lead from one generator state to another (up to a limit).
    int drawsBetween (std::uint32_t from, std::uint32_t to, int limit = 1 << 20);

    bool bitEqual (const std::vector<float>& a, const std::vector<float>& b);
}
