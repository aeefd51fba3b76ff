#pragma once

#include "engine/TapeEngineState.h"
#include "engine/TapeOversampler.h"
#include "engine/TapeRandom.h"

#include <cstdint>
#include <vector>

// Instruction sets the fast engine has a kernel for.
enum class FastTapePath
{
    sse2, // every x86-64 processor
    avx2  // AVX2 with fused multiply-add
};

// One channel of the fast engine: the state of the same stages as the clear engine's
// TapeChannelState, with the oversampler's histories laid out for vector loads.
struct FastTapeChannel
{
    static constexpr int upHistory = TapeOversampler::tapsPerPhase - 1;
    static constexpr int downHistory = TapeOversampler::numTaps;
    static constexpr int chunk = 64;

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
    alignas (32) float compressed[upHistory + chunk + 8] {};
    // Saturated sub-samples in time order: the previous 64, then the current chunk's.
    alignas (32) float saturated[downHistory + TapeOversampler::factor * (chunk + 8)] {};

    void reset();
};

// Work arrays for one chunk of the block; nothing in them outlives the chunk.
struct FastTapeScratch
{
    static constexpr int length = FastTapeChannel::chunk + 8;
    static constexpr int factor = TapeOversampler::factor;

    // Modulation per sample, as the clear engine computes it.
    alignas (32) float wobble[length] {};
    alignas (32) float mix[length] {};
    alignas (32) float drift[length] {};
    alignas (32) float smoothNoise[length] {};
    alignas (32) float jitterNoise[length] {};
    alignas (32) float wowPhase[length] {};
    alignas (32) float flutterPhase[length] {};
    alignas (32) float hissNoise[2][length] {};

    // Coefficients that follow Wear and Drive, one per sample while they ramp.
    alignas (32) float bumpAmount[length] {};
    alignas (32) float compression[length] {};
    alignas (32) float preGain[length] {};
    alignas (32) float bias[length] {};
    alignas (32) float hysteresisAmount[length] {};
    alignas (32) float makeUp[length] {};
    alignas (32) float kTone[length] {};
    alignas (32) float hissGain[length] {};

    // Per channel: delay, flutter gain, the sanitised input, the delay line's output, the
    // bumped samples and their envelope, the hysteresis follower before each sample, the
    // decimated and the wet signal.
    alignas (32) float delay[2][length] {};
    alignas (32) float flutterGain[2][length] {};
    alignas (32) float dry[2][length] {};
    alignas (32) float delayed[2][length] {};
    alignas (32) float bumped[2][length] {};
    alignas (32) float level[2][length] {};
    alignas (32) float hysteresisBefore[2][length] {};
    alignas (32) float decimated[2][length] {};
    alignas (32) float wet[2][length] {};

    // Per channel and phase: the driven sub-samples (one sample of history in front) and the
    // hysteresis follower's pull within each sample.
    alignas (32) float driven[2][factor][1 + length] {};
    alignas (32) float pull[2][factor][length] {};

    alignas (32) float out[length] {};
};

// The tape chain of TapeEngine, computed in chunks with vector arithmetic. Same controls,
// same random sequence and same stages: the wow delay, the random modulation and every
// control value are bit-identical to the clear engine's; the filters, the saturation and the
// hysteresis follower agree with it to rounding. A sample's result does not depend on the
// block size, and the audio path allocates nothing.
struct FastTapeEngine : TapeEngineState
{
    static constexpr int chunkSize = FastTapeChannel::chunk;

    // Draws made ahead of use: the generator is a chain of dependent steps, so the kernel
    // spreads the stepping over loops that have time to spare. The sequence itself is the
    // clear engine's; prepare and reset keep it going.
    static constexpr int drawsAhead = 256;
    static constexpr int drawRingSize = 512;
    std::uint32_t drawRing[drawRingSize] {};
    std::uint32_t drawRead = 0;
    std::uint32_t drawWrite = 0;
    std::uint32_t producerState = rngSeed;

    // The interpolation taps by tap and phase, and the decimation taps oldest sub-sample first.
    alignas (32) float interpolationTaps[TapeOversampler::tapsPerPhase][TapeOversampler::factor] {};
    alignas (32) float decimationTaps[TapeOversampler::numTaps] {};

    FastTapeChannel channels[2];
    FastTapeScratch scratch;

    FastTapeEngine();

    // The best path this processor runs, unless the environment variable VELMOR_ENGINE_PATH
    // asks for "sse2" (or for "avx2", which is taken only where the processor has it).
    static FastTapePath defaultPath();
    static bool processorHas (FastTapePath path);

    // Chooses the kernel; a path the processor lacks falls back to SSE2. Not on the audio thread.
    void usePath (FastTapePath path);
    FastTapePath currentPath() const { return path; }

    void prepare (double newSampleRate, int maximumBlockSize);
    void reset();

    // Back to the state of a newly prepared engine: reset(), the generator at its seed and
    // the draws ahead made again.
    void restart();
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

    FastTapePath path = FastTapePath::sse2;
    Kernel kernel = nullptr;
};

// The kernels, one per instruction set, each in a translation unit compiled for it.
void processFastTapeSse2 (FastTapeEngine& engine, float* left, float* right, int numSamples);
void processFastTapeAvx2 (FastTapeEngine& engine, float* left, float* right, int numSamples);
