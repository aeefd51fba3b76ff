/*
 * Sets up, rewinds and runs the fast tape engine, while the sample work itself happens in the
 * kernel chosen through useTarget at construction. prepare sizes the delay lines and work arrays,
 * and process hands a block to the kernel only once the delay lines exist. reset clears signal and
 * modulation state but lets the random sequence run on; the two restart methods also rewind it to
 * its seed.
 */
#include "engine/FastTapeEngine.h"

#include <algorithm>

void FastTapeChannel::reset()
{
    // Zeroes the samples but keeps the length, so a prepared channel stays prepared.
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
    for (auto& phase : saturated)
        std::fill (std::begin (phase), std::end (phase), 0.0f);
}

FastTapeEngine::FastTapeEngine()
{
    useTarget (defaultTarget());
    restartDraws();
}

void FastTapeEngine::restartDraws()
{
    rngState = rngSeed;
    producerState = rngSeed;
    drawRead = 0;
    drawWrite = 0;

    // Counting from zero, this makes 256 draws and fills half of the 512-slot ring, so no unread
    // draw is overwritten.
    while (drawWrite < (std::uint32_t) drawsAhead)
        produceDraw();
}

void FastTapeEngine::restart()
{
    reset();
    restartDraws();
}

void FastTapeEngine::restartModulation()
{
    resetModulation();
    restartDraws();
}

void FastTapeEngine::prepare (double newSampleRate, int /*maximumBlockSize: the engine works in chunks of its own*/)
{
    const auto design = prepareRate (newSampleRate);

    for (int k = 0; k < TapeOversampler::tapsPerPhase; ++k)
        for (int p = 0; p < TapeOversampler::factor; ++p)
            interpolationTaps[k][p] = design.phaseTaps[p][k];

    // The newest sub-sample (phase 3 of the newest sample) meets prototype tap 0.
    for (int r = 0; r < TapeOversampler::tapsPerPhase; ++r)
        for (int p = 0; p < TapeOversampler::factor; ++p)
            decimationTaps[r][p] = design.prototype[TapeOversampler::factor * r + TapeOversampler::factor - 1 - p];

    for (auto& ch : channels)
        ch.delayLine.assign ((size_t) delayLength, 0.0f);

    scratch.resize (1);
    // Dropping both kept sets clears their valid flags, so no coefficients of the old rate are
    // reused.
    scratch.front().filled = {};
    blockCache = {};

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
