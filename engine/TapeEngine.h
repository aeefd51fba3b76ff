#pragma once

#include "engine/FastTapeEngine.h"
#include "engine/ReferenceTapeEngine.h"
#include "engine/TapeControls.h"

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

    FastTapeEngine fast;
    ReferenceTapeEngine reference;

private:
    TapeEngineKind kind = TapeEngineKind::fast;
};
