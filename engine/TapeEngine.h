#pragma once

#include "engine/FastTapeEngine.h"
#include "engine/ReferenceTapeEngine.h"
#include "engine/TapeControls.h"

#include <vector>

// Which engine runs the tape chain: the fast one (the product's), or the reference one, the
// straightforward form that the fast one is tested against.
enum class TapeEngineKind
{
    fast,
    reference
};

// The tape engine a processor owns: the controls, preparation and levels of either engine,
// forwarded to the one chosen. Choose before prepare(); only the chosen engine is prepared
// (and allocates).
struct TapeEngine : TapeControls
{
    float sampleRate = 48000.0f;

    float inputRms = 0.0f;
    float outputRms = 0.0f;

    void useKind (TapeEngineKind newKind) { kind = newKind; }
    TapeEngineKind currentKind() const { return kind; }

    // Calls f with the chosen engine.
    template <typename Function>
    decltype (auto) withChosen (Function&& f)
    {
        return kind == TapeEngineKind::fast ? f (fast) : f (reference);
    }

    void prepare (double newSampleRate, int maximumBlockSize)
    {
        withChosen (
            [&] (auto& engine)
            {
                engine.prepare (newSampleRate, maximumBlockSize);
                sampleRate = engine.sampleRate;
            });

        inputRms = outputRms = 0.0f;
    }

    void reset()
    {
        withChosen ([] (auto& engine) { engine.reset(); });
        inputRms = outputRms = 0.0f;
    }

    // Back to the state of a newly prepared engine, random generator included.
    void restart()
    {
        withChosen ([] (auto& engine) { engine.restart(); });
        inputRms = outputRms = 0.0f;
    }

    // The modulation and the random generator as in a newly prepared engine, the signal's
    // memory kept.
    void restartModulation()
    {
        withChosen ([] (auto& engine) { engine.restartModulation(); });
        inputRms = outputRms = 0.0f;
    }

    void process (float* left, float* right, int numSamples)
    {
        withChosen (
            [&] (auto& engine)
            {
                engine.controls() = controls();
                engine.process (left, right, numSamples);
                inputRms = engine.inputRms;
                outputRms = engine.outputRms;
            });
    }

    // Marks the next runs as pieces of one block of blockLength frames, run with the controls
    // unchanged: together they give the bits of one run of the whole block.
    void beginPieces (int blockLength)
    {
        withChosen (
            [&] (auto& engine)
            {
                engine.controls() = controls();
                engine.beginPieces (blockLength);
            });
    }

    // Two engines that hear the same input from the same tape hold the same delay lines, so the
    // second of them (the tape before a restart, crossed over into the restarted one) holds
    // none of its own: it takes the first one's state without its delay lines and work arrays,
    // and runs on them. For an engine that was never prepared; allocates nothing.
    void copyStateOf (TapeEngine& other)
    {
        Storage parked;
        other.swapStorage (parked);
        *this = other;
        other.swapStorage (parked);
    }

    // Runs this engine on the delay lines and work arrays of `lender` (prepared alike, fed the
    // same input up to here): every write into the lines is one `lender` made or makes in its
    // run of the same frames. The caller keeps what `lender`'s run of these frames overwrote
    // where this run still reads it (see delayLine).
    void processBeside (TapeEngine& lender, float* left, float* right, int numSamples)
    {
        Storage parked;
        lender.swapStorage (parked);
        swapStorage (parked);
        process (left, right, numSamples);
        swapStorage (parked);
        lender.swapStorage (parked);
    }

    // Channel c's delay line, the place its next sample goes to, and the longest delay read
    // from it: a run of n frames writes places writeIndex to writeIndex + n - 1 (round the
    // line), and each frame reads no further back than longestDelay() frames before it.
    std::vector<float>& delayLine (int c)
    {
        return withChosen ([&] (auto& engine) -> std::vector<float>& { return engine.channels[c].delayLine; });
    }

    int writeIndex (int c)
    {
        return withChosen ([&] (auto& engine) { return engine.channels[c].writeIndex; });
    }

    int longestDelay()
    {
        return withChosen ([] (auto& engine) { return engine.longestDelay(); });
    }

    FastTapeEngine fast;
    ReferenceTapeEngine reference;

private:
    // What copyStateOf leaves out and processBeside lends: the delay lines and work arrays.
    struct Storage
    {
        std::vector<float> fastLines[2], referenceLines[2];
        std::vector<FastTapeScratch> scratch;
    };

    void swapStorage (Storage& storage)
    {
        for (int c = 0; c < 2; ++c)
        {
            fast.channels[c].delayLine.swap (storage.fastLines[c]);
            reference.channels[c].delayLine.swap (storage.referenceLines[c]);
        }

        fast.scratch.swap (storage.scratch);
    }

    TapeEngineKind kind = TapeEngineKind::fast;
};
