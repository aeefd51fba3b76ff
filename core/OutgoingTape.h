#pragma once

#include "core/BypassFade.h"
#include "core/CoreChannels.h"
#include "engine/TapeEngine.h"

#include <vector>

// The tape as it was before a restart with audio flowing, faded out under the restarted one
// within the bypass fade's 10 ms. It hears the same input as the core's engine from the same
// tape, so the two hold the same delay lines: it keeps none of its own and runs on the engine's
// after the engine has run the same frames, in pieces through a small buffer.
class OutgoingTape
{
public:
    // Sizes for pieces of up to maximumBlockSize frames of a prepared engine. Allocates: not
    // on the audio thread.
    void prepare (TapeEngine& engine, int maximumBlockSize);

    // The engine as it is becomes the outgoing tape, which starts to fade out. Allocates
    // nothing.
    void start (TapeEngine& engine);
    void stop() { fading = false; }
    bool isFading() const { return fading; }

    // Called before the engine runs numSamples frames: keeps what the engine's writes will
    // cover that this tape, running them after it, still has to read as it was.
    void keepOverwritten (TapeEngine& engine, int numChannels, int numSamples);

    // Called after: runs the same input (inputs) through the outgoing tape and blends the
    // engine's output (outputs) in from it.
    void crossOver (TapeEngine& engine, float* const* outputs, const float* const* inputs, int numChannels,
                    int numSamples);

private:
    static constexpr int pieceLength = 64;

    TapeEngine tape;
    BypassFade fade;
    bool fading = false;

    // The places of the line as they were before the engine's run that this tape, running the
    // same frames after it, reads before it writes them: from firstKept places after the run's
    // first write on, keptLength of them, kept in `overwritten` from place keptAt on.
    int lineLength = 0;
    int firstKept = 0;
    int keptLength = 0;
    int keptAt[maximumCoreChannels] {};
    std::vector<float> overwritten[maximumCoreChannels];

    float piece[maximumCoreChannels][pieceLength] {};
};
