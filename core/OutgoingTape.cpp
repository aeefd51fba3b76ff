#include "core/OutgoingTape.h"

#include <algorithm>
#include <cstring>

void OutgoingTape::prepare (TapeEngine& engine, int maximumBlockSize)
{
    tape.copyStateOf (engine);
    fade.prepare (engine.sampleRate);
    fading = false;

    // A frame reads no further back than the longest delay: of the line as it was before a
    // run, this tape reads only the places the frames just before the run wrote, the last
    // longestDelay of the line counted from the run's first write, and only while its own
    // writes have not yet come round to them.
    lineLength = (int) engine.delayLine (0).size();
    firstKept = std::max (0, lineLength - engine.longestDelay());
    const int kept = std::max (0, std::min (maximumBlockSize, lineLength) - firstKept);

    for (auto& channel : overwritten)
        channel.assign ((std::size_t) kept, 0.0f);
}

void OutgoingTape::start (TapeEngine& engine)
{
    tape.copyStateOf (engine);
    fade.reset (true);
    fading = true;
}

namespace
{
    // Copies count places of a circular line from place `from` on (rounding its end), into
    // or out of a straight buffer.
    template <typename Copy>
    void roundTheLine (std::vector<float>& line, int from, int count, Copy&& copy)
    {
        const int length = (int) line.size();

        for (int done = 0; done < count;)
        {
            const int run = std::min (count - done, length - from);
            copy (line.data() + from, done, run);
            done += run;
            from = 0;
        }
    }
}

void OutgoingTape::keepOverwritten (TapeEngine& engine, int numChannels, int numSamples)
{
    // The engine's run of numSamples writes them over (once or, round the line, more often).
    keptLength = std::max (0, std::min (numSamples, lineLength) - firstKept);

    for (int c = 0; c < numChannels && keptLength > 0; ++c)
    {
        keptAt[c] = (engine.writeIndex (c) + firstKept) % lineLength;
        roundTheLine (engine.delayLine (c), keptAt[c], keptLength,
                      [&] (const float* line, int done, int run)
                      { std::memcpy (overwritten[c].data() + done, line, sizeof (float) * (std::size_t) run); });
    }
}

void OutgoingTape::crossOver (TapeEngine& engine, float* const* outputs, const float* const* inputs, int numChannels,
                              int numSamples)
{
    // Back to those places as they were: the tape writes every place the engine wrote, with
    // the same samples, before it reads them again, so the lines end as the engine left them.
    for (int c = 0; c < numChannels && keptLength > 0; ++c)
        roundTheLine (engine.delayLine (c), keptAt[c], keptLength,
                      [&] (float* line, int done, int run)
                      { std::memcpy (line, overwritten[c].data() + done, sizeof (float) * (std::size_t) run); });

    static_cast<TapeControls&> (tape) = engine;
    tape.beginPieces (numSamples);

    for (int done = 0; done < numSamples; done += pieceLength)
    {
        const int length = std::min (pieceLength, numSamples - done);
        float* old[maximumCoreChannels] {};
        float* out[maximumCoreChannels] {};

        for (int c = 0; c < numChannels; ++c)
        {
            std::memcpy (piece[c], inputs[c] + done, sizeof (float) * (std::size_t) length);
            old[c] = piece[c];
            out[c] = outputs[c] + done;
        }

        tape.processBeside (engine, old[0], numChannels > 1 ? old[1] : nullptr, length);

        // The fade's "input" side is the old tape; it moves over to the new one.
        fade.blend (out, old, numChannels, length, false);
    }

    fading = fade.isActive (false);
}
