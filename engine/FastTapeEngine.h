#pragma once

#include "engine/TapeEngineState.h"
#include "engine/TapeOversampler.h"
#include "engine/TapeRandom.h"

#include <cstdint>
#include <string>
#include <vector>

// One channel of the fast engine: the state of the same stages as the reference engine's
// TapeChannelState, with the oversampler's histories laid out for vector loads.
struct FastTapeChannel
{
    static constexpr int factor = TapeOversampler::factor;
    static constexpr int upHistory = TapeOversampler::tapsPerPhase - 1;
    static constexpr int downHistory = TapeOversampler::tapsPerPhase - 1;
    static constexpr int chunk = 32;

    std::vector<float> delayLine;
    int writeIndex = 0;
    float bumpState = 0.0f;
    float envelope = 0.0f;
    float lastDriven = 0.0f;
    float hysteresisState = 0.0f;
    float dcInput = 0.0f;
    float dcOutput = 0.0f;
    float hissState = 0.0f;
    float toneState = 0.0f;

    // Compressed base-rate samples: the previous 15, then the current chunk's.
    alignas (64) float compressed[upHistory + chunk + 8] {};
    // Saturated sub-samples by phase: the previous 15 samples' and the current chunk's.
    alignas (64) float saturated[factor][downHistory + chunk + 8] {};

    void reset();
};

// Work arrays of the chunks in flight. The kernel runs three chunks at once: while one chunk's
// hysteresis follower runs, the next chunk's head bump and envelope and the previous chunk's
// tape-out stage run in the same loop, so that their sample-to-sample recurrences overlap. What
// a chunk's stages hand to later steps lives in rings indexed by the chunk's number in the
// block; the rest lives within one step. Nothing outlives the block.
struct FastTapeScratch
{
    static constexpr int length = FastTapeChannel::chunk + 8;
    static constexpr int factor = TapeOversampler::factor;

    // Made with the chunk's modulation and read by its tape-out and output stages two steps
    // later: the mix, the sanitised input, the flutter gain, the hiss draws and the tape-out
    // coefficients that follow Wear.
    struct Late
    {
        alignas (64) float mix[length] {};
        alignas (64) float dry[2][length] {};
        alignas (64) float flutterGain[2][length] {};
        alignas (64) float hissNoise[2][length] {};
        alignas (64) float makeUp[length] {};
        alignas (64) float kTone[length] {};
        alignas (64) float hissGain[length] {};
    };

    // Made in one step and read in the next: the saturation's coefficients that follow Wear and
    // Drive, the bumped samples and their envelope, and the decimated signal.
    struct Middle
    {
        alignas (64) float compression[length] {};
        alignas (64) float preGain[length] {};
        alignas (64) float bias[length] {};
        alignas (64) float hysteresisAmount[length] {};
        alignas (64) float bumped[2][length] {};
        alignas (64) float level[2][length] {};
        alignas (64) float decimated[2][length] {};
    };

    Late late[3];
    Middle middle[2];

    // Within one step: the modulation sources per sample, as the reference engine computes
    // them, the head bump's amount, the delay times and the delay line's output.
    alignas (64) float wobble[length] {};
    alignas (64) float drift[length] {};
    alignas (64) float smoothNoise[length] {};
    alignas (64) float jitterNoise[length] {};
    alignas (64) float wowPhase[length] {};
    alignas (64) float flutterPhase[length] {};
    alignas (64) float bumpAmount[length] {};
    alignas (64) float delay[2][length] {};
    alignas (64) float delayed[2][length] {};
    alignas (64) float wet[2][length] {};

    // Per channel and phase: the driven sub-samples (one sample of history in front), the
    // hysteresis direction (+1 or -1) and the hysteresis follower after each sub-sample.
    alignas (64) float driven[2][factor][1 + length] {};
    alignas (64) float direction[2][factor][length] {};
    alignas (64) float hysteresis[2][factor][length] {};

    alignas (64) float out[length] {};

    // The coefficients of a Wear and Drive that do not ramp, written into every slot of the
    // rings above, are kept for the next block while its inputs stay. Kept with the arrays, so
    // that an engine running on another's work arrays finds out whose they are.
    struct Filled
    {
        bool valid = false;
        float rate = 0.0f;
        int tape = 0;
        float wear = 0.0f;
        float drive = 0.0f;
    };

    Filled filled;
};

// The tape chain of ReferenceTapeEngine, computed in chunks with vector arithmetic. Same controls, same
// random sequence and same stages. Everything that decides a branch or carries state from
// sample to sample is bit-identical to the reference engine's: the modulation and the wow delay,
// the head bump, the envelope, the oversampled signal, the hysteresis direction and follower,
// the DC blocker, the hiss and the wear low-pass. Only what feeds no decision and no recurrence
// is computed differently and agrees with it to rounding: the tanh (a rational function), the
// decimator (fused sums in another order) and the flutter's sine. A sample's result does not
// depend on the block size, and the audio path allocates nothing.
//
// The kernel is written once on Highway and compiled for each instruction set it supports
// (targets are Highway's bits: HWY_AVX2, HWY_NEON, ...); the best one this processor runs is
// chosen at construction.
// The NOLINT: copying the engine (the core keeps a copy to fade out) makes the compiler write
// array loops whose counters clang-tidy takes for ours.
struct FastTapeEngine : TapeEngineState // NOLINT(bugprone-reserved-identifier,readability-identifier-naming)
{
    static constexpr int chunkSize = FastTapeChannel::chunk;

    // Draws made ahead of use: the generator is a chain of dependent steps, so the kernel
    // spreads the stepping over loops that have time to spare. The sequence itself is the
    // reference engine's; prepare and reset keep it going.
    static constexpr int drawsAhead = 256;
    static constexpr int drawRingSize = 512;
    std::uint32_t drawRing[drawRingSize] {};
    std::uint32_t drawRead = 0;
    std::uint32_t drawWrite = 0;
    std::uint32_t producerState = rngSeed;

    // The interpolation taps by tap and phase, and the decimation taps by age in samples and
    // phase: decimationTaps[r][p] weighs phase p of the sample r samples before the newest.
    alignas (64) float interpolationTaps[TapeOversampler::tapsPerPhase][TapeOversampler::factor] {};
    alignas (64) float decimationTaps[TapeOversampler::tapsPerPhase][TapeOversampler::factor] {};

    FastTapeChannel channels[2];

    // The work arrays, one set from prepare on. Nothing in them but the kept coefficients
    // outlives a block, so a second engine hearing the same input can run on them between
    // this one's blocks (see TapeEngine::processBeside).
    std::vector<FastTapeScratch> scratch;

    // What a block computes before its first sample, kept for the next block while its inputs
    // stay: the constants of the rate and tape type.
    struct BlockCache
    {
        bool constantsValid = false;
        float rate = 0.0f;
        int tape = 0;
        TapeBlockConstants constants {};
    };

    BlockCache blockCache;

    FastTapeEngine();

    // The targets the kernel is compiled for that this processor runs, best first; the
    // scalar fallback is always among them. Not on the audio thread.
    static std::vector<std::int64_t> availableTargets();

    // The target dynamic dispatch picks: the best of availableTargets().
    static std::int64_t bestTarget();

    // bestTarget(), unless the environment variable VELMOR_ENGINE_PATH names another available
    // target (targetName's spelling: "scalar", "sse4", "avx2", "avx3", "neon").
    static std::int64_t defaultTarget();

    // A target's name in lower case, as VELMOR_ENGINE_PATH spells it.
    static std::string targetName (std::int64_t target);

    // Chooses the kernel; a target that is not available falls back to bestTarget().
    // Not on the audio thread.
    void useTarget (std::int64_t target);
    std::int64_t currentTarget() const { return target; }

    // The kernel's sine, on a given target, for checking it against the C library's.
    static void sineOnTarget (std::int64_t target, const float* x, float* out, int n);

    void prepare (double newSampleRate, int maximumBlockSize);
    void reset();

    // Back to the state of a newly prepared engine: reset(), the generator at its seed and
    // the draws ahead made again.
    void restart();

    // The modulation, the ramps and the generator as after restart(); the signal's memory
    // (delay lines, filters, hysteresis) kept.
    void restartModulation();
    void process (float* left, float* right, int numSamples);

    // Makes the next draw of the sequence available.
    void produceDraw()
    {
        producerState = stepTapeRandom (producerState);
        drawRing[drawWrite++ % drawRingSize] = producerState;
    }

private:
    void restartDraws();

    using Kernel = void (*) (FastTapeEngine&, float*, float*, int);

    std::int64_t target = 0;
    Kernel kernel = nullptr;
};
