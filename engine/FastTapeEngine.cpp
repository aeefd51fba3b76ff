#include "engine/FastTapeEngine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

void FastTapeChannel::reset()
{
    std::fill (delayLine.begin(), delayLine.end(), 0.0f);
    writeIndex = 0;
    bumpState = 0.0f;
    envelope = 0.0f;
    lastDriven = 0.0f;
    hysteresisState = 0.0f;
    dcInput = 0.0f;
    dcOutput = 0.0f;
    hissState = 0.0f;
    toneState = 0.0f;
    std::fill (std::begin (compressed), std::end (compressed), 0.0f);
    std::fill (std::begin (saturated), std::end (saturated), 0.0f);
}

FastTapeEngine::FastTapeEngine()
{
    usePath (defaultPath());
    restartDraws();
}

void FastTapeEngine::restartDraws()
{
    rngState = rngSeed;
    producerState = rngSeed;
    drawRead = 0;
    drawWrite = 0;

    while (drawWrite < (std::uint32_t) drawsAhead)
        produceDraw();
}

void FastTapeEngine::restart()
{
    reset();
    restartDraws();
}

bool FastTapeEngine::processorHas (FastTapePath wanted)
{
    if (wanted == FastTapePath::sse2)
        return true;

    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
}

FastTapePath FastTapeEngine::defaultPath()
{
    const char* forced = std::getenv ("VELMOR_ENGINE_PATH");

    if (forced != nullptr && std::strcmp (forced, "sse2") == 0)
        return FastTapePath::sse2;

    return processorHas (FastTapePath::avx2) ? FastTapePath::avx2 : FastTapePath::sse2;
}

void FastTapeEngine::usePath (FastTapePath wanted)
{
    path = processorHas (wanted) ? wanted : FastTapePath::sse2;
    kernel = path == FastTapePath::avx2 ? &processFastTapeAvx2 : &processFastTapeSse2;
}

void FastTapeEngine::prepare (double newSampleRate, int /*maximumBlockSize: the engine works in chunks of its own*/)
{
    // The negated test also catches NaN.
    if (! (newSampleRate >= 8000.0))
        newSampleRate = 8000.0;

    sampleRate = (float) newSampleRate;
    delayLength = (int) (sampleRate * 0.12f);

    TapeOversampler design;
    design.design (4.0 * (double) sampleRate, std::min (0.45 * (double) sampleRate, 20000.0));

    for (int k = 0; k < TapeOversampler::tapsPerPhase; ++k)
        for (int p = 0; p < TapeOversampler::factor; ++p)
            interpolationTaps[k][p] = design.phaseTaps[p][k];

    // Reversed, so that tap j meets the j-th oldest of the 64 sub-samples in time order.
    std::reverse_copy (std::begin (design.prototype), std::end (design.prototype), decimationTaps);

    for (auto& ch : channels)
        ch.delayLine.assign ((size_t) delayLength, 0.0f);

    reset();
}

void FastTapeEngine::reset()
{
    for (auto& ch : channels)
        ch.reset();

    resetModulation();
}

void FastTapeEngine::process (float* left, float* right, int numSamples)
{
    // An unprepared engine has no delay lines to write into: treat it like an empty block.
    if (numSamples <= 0 || left == nullptr || channels[0].delayLine.empty())
    {
        inputRms = outputRms = 0.0f;
        return;
    }

    kernel (*this, left, right, numSamples);
}
