#include "core/VelmorCore.h"

#include "core/ScopedFlushDenormals.h"
#include "engine/TapeCoefficients.h"
#include "engine/TapeOversampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

void VelmorCore::prepare (double newSampleRate, int maximumBlockSize)
{
    maximumBlock = std::max (1, maximumBlockSize);

    for (auto& channel : input)
        channel.assign ((std::size_t) maximumBlock, 0.0f);

    engine.prepare (newSampleRate, maximumBlock);
    engine.restart();
    bypassFade.prepare (engine.sampleRate);
    bypassFade.reset (false);
    started = false;

    outgoing.prepare (engine, maximumBlock);
    transport.reset();
    silenceForRestart = (std::int64_t) std::ceil (engine.sampleRate * tailSeconds);
    silentFrames = silenceForRestart; // a new instance has heard nothing

    tapeLatency = tapeLatencyAt (newSampleRate);
    dryDelay.prepare (maximumChannels, tapeLatency);
    lastMix = -1.0f;
    meterIn = meterOut = 0.0f;
}

int VelmorCore::tapeLatencyAt (double rate)
{
    // The delay line's centre at the rate the engines run at, and the oversampler's two
    // filters, which delay by (numTaps - 1) / 2 sub-samples each: of the numTaps - 1
    // together, the decimation keeps whole base-rate samples.
    const auto baseDelay = TapeBlockConstants::make ((float) TapeEngineState::rateFor (rate), 0).baseDelay;
    return (int) std::lround (baseDelay) + (TapeOversampler::numTaps - 1) / TapeOversampler::factor;
}

void VelmorCore::setLatencyCompensation (bool shouldCompensate)
{
    if (shouldCompensate == compensating)
        return;

    compensating = shouldCompensate;
    dryDelay.reset();
    lastMix = -1.0f;
}

void VelmorCore::setTransport (bool rolling, std::int64_t frame)
{
    const auto start = transport.report (rolling, frame, getLatencySamples());

    if (start != TransportWatch::Start::none && repeatable && maximumBlock > 0)
        restartPlayback (start == TransportWatch::Start::always);
}

void VelmorCore::restartPlayback (bool evenWithAudioFlowing)
{
    if (silentFrames >= silenceForRestart)
    {
        // Nothing of the input is left in the tape, only hiss: start as a new instance.
        engine.restart();
        dryDelay.reset();
        lastMix = -1.0f;
        outgoing.stop();
        return;
    }

    if (! evenWithAudioFlowing)
        return;

    outgoing.start (engine);
    engine.restartModulation();
}

namespace
{
    // The meter's sum in independent partial sums: one serial chain of additions would cost
    // more than the rest of the core. The order differs from a plain loop's only in the last
    // bits of a display value.
    double sumOfSquares (const float* samples, int numSamples)
    {
        constexpr int ways = 8;
        double partial[ways] {};
        int i = 0;

        for (; i + ways <= numSamples; i += ways)
            for (int k = 0; k < ways; ++k)
                partial[k] += (double) samples[i + k] * (double) samples[i + k];

        for (; i < numSamples; ++i)
            partial[0] += (double) samples[i] * (double) samples[i];

        double sum = 0.0;

        for (const double p : partial)
            sum += p;

        return sum;
    }
}

bool VelmorCore::outputsOverlapInputs (const float* const* inputs, const float* const* outputs, int numChannels,
                                       int numSamples)
{
    // Compared as addresses: the buffers may belong to different allocations.
    const auto bytes = sizeof (float) * (std::size_t) numSamples;

    for (int o = 0; o < numChannels; ++o)
        for (int i = 0; i < numChannels; ++i)
        {
            const auto out = reinterpret_cast<std::uintptr_t> (outputs[o]);
            const auto in = reinterpret_cast<std::uintptr_t> (inputs[i]);

            if (! (o == i && out == in) && out < in + bytes && in < out + bytes)
                return true;
        }

    return false;
}

void VelmorCore::countSilence (const float* const* inputs, int numChannels, int numSamples)
{
    int lastSound = -1;

    for (int c = 0; c < numChannels; ++c)
        for (int i = numSamples - 1; i > lastSound; --i)
            if (inputs[c][i] != 0.0f) // NaN counts as sound
            {
                lastSound = i;
                break;
            }

    const auto silentHere = (std::int64_t) (numSamples - 1 - lastSound);
    silentFrames = lastSound < 0 ? std::min (silentFrames + silentHere, silenceForRestart) : silentHere;
}

void VelmorCore::process (const float* const* inputs, float* const* outputs, int numChannels, int numSamples,
                          bool bypassed)
{
    ScopedFlushDenormals flushDenormals;
    numChannels = std::clamp (numChannels, 0, maximumChannels);

    if (numSamples <= 0 || numChannels == 0)
    {
        meterIn = meterOut = 0.0f;
        return;
    }

    if (maximumBlock == 0)
    {
        for (int c = 0; c < numChannels; ++c)
            if (outputs[c] != inputs[c])
                std::memmove (outputs[c], inputs[c], sizeof (float) * (std::size_t) numSamples);

        meterIn = meterOut = 0.0f;
        return;
    }

    for (int done = 0; done < numSamples; done += maximumBlock)
    {
        const float* in[maximumChannels] {};
        float* out[maximumChannels] {};

        for (int c = 0; c < numChannels; ++c)
        {
            in[c] = inputs[c] + done;
            out[c] = outputs[c] + done;
        }

        const int length = std::min (maximumBlock, numSamples - done);
        processPiece (in, out, numChannels, length, bypassed);
        transport.advance (length);
    }
}

void VelmorCore::processPiece (const float* const* inputs, float* const* outputs, int numChannels, int numSamples,
                               bool bypassed)
{
    // An instance that starts bypassed passes its input from the first frame.
    if (! started)
    {
        bypassFade.reset (bypassed);
        started = true;
    }

    // The bypass, a crossfade and the dry path read the unprocessed input after the engine
    // has written the outputs, and a host may hand an input's buffer as the other channel's
    // output: then every input is copied before any output is written. Otherwise the inputs
    // go to the outputs directly: two copies fewer per channel and block.
    const float* kept[maximumChannels] {};
    const bool crossing = outgoing.isFading();
    const bool keepInput = compensating || crossing || bypassFade.isActive (bypassed);

    if (keepInput || outputsOverlapInputs (inputs, outputs, numChannels, numSamples))
    {
        for (int c = 0; c < numChannels; ++c)
        {
            std::memcpy (input[c].data(), inputs[c], sizeof (float) * (std::size_t) numSamples);
            kept[c] = input[c].data();
        }

        for (int c = 0; c < numChannels; ++c)
            std::memcpy (outputs[c], kept[c], sizeof (float) * (std::size_t) numSamples);
    }
    else
        for (int c = 0; c < numChannels; ++c)
        {
            kept[c] = inputs[c];

            if (outputs[c] != inputs[c])
                std::memcpy (outputs[c], inputs[c], sizeof (float) * (std::size_t) numSamples);
        }

    // Before the engine runs: in place, kept[] is the outputs' buffer.
    countSilence (kept, numChannels, numSamples);
    values.applyTo (engine);
    const float mix = engine.mix;

    // Compensating, the engine gives the tape alone and the core blends it with the input
    // delayed to meet it.
    if (compensating)
        engine.mix = 1.0f;

    if (crossing)
        outgoing.keepOverwritten (engine, numChannels, numSamples);

    engine.process (outputs[0], numChannels > 1 ? outputs[1] : nullptr, numSamples);
    meterIn = engine.inputRms;

    if (crossing)
        outgoing.crossOver (engine, outputs, kept, numChannels, numSamples);

    if (compensating)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            // As in the engine, a sample that is no number enters the dry path as silence
            // (x - x is 0 for every finite x and NaN for the rest).
            float* dry = input[c].data();

            for (int i = 0; i < numSamples; ++i)
                dry[i] = dry[i] - dry[i] == 0.0f ? dry[i] : 0.0f;

            dryDelay.process (c, input[c].data(), numSamples);
        }

        engine.mix = mix;
        mixWithDelayedDry (outputs, kept, numChannels, numSamples);
    }

    if (! bypassFade.isActive (bypassed) && ! compensating && ! crossing)
    {
        meterOut = engine.outputRms;
        return;
    }

    // Bypassed or fading: the engine ran on, so that leaving the bypass picks the tape up
    // where it is, and its output is blended with the input.
    if (bypassFade.isActive (bypassed))
        bypassFade.blend (outputs, kept, numChannels, numSamples, bypassed);

    double sum = 0.0;

    for (int c = 0; c < numChannels; ++c)
        sum += sumOfSquares (outputs[c], numSamples);

    meterOut = (float) std::sqrt (sum / (double) (numChannels * numSamples));
}

void VelmorCore::mixWithDelayedDry (float* const* outputs, const float* const* dry, int numChannels, int numSamples)
{
    // The engine's own blend: the mix ramps linearly over the piece from the last piece's.
    const float mix = engine.mix;

    if (lastMix < 0.0f)
        lastMix = mix;

    const float step = (mix - lastMix) / (float) numSamples;

    if (step == 0.0f)
    {
        // Without a ramp every sample's mix is the first one's, and the samples are
        // independent of each other.
        const float mixNow = lastMix + step;

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                outputs[c][i] = outputs[c][i] * mixNow + (1.0f - mixNow) * dry[c][i];
    }
    else
    {
        // One ramp for every channel: each channel's ramp would take the same steps.
        float mixNow = lastMix;

        for (int i = 0; i < numSamples; ++i)
        {
            mixNow += step;

            for (int c = 0; c < numChannels; ++c)
                outputs[c][i] = outputs[c][i] * mixNow + (1.0f - mixNow) * dry[c][i];
        }
    }

    lastMix = mix;
}
