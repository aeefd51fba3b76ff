#pragma once

#include "engine/FastTapeEngine.h"
#include "engine/TapeEngine.h"

// Which engine runs the tape chain: the fast one (the product's), or the clear one, the
// straightforward reference that the fast one is tested against.
enum class TapeEngineKind
{
    fast,
    clear
};

// The engine a processor owns: the same controls, preparation and levels as either engine,
// forwarded to the one chosen. Choose before prepare(); only the chosen engine is prepared
// (and allocates).
struct SelectableTapeEngine
{
    float sampleRate = 48000.0f;
    int tapeType = 0;

    float wobble = 0.25f;
    float wear = 0.3f;
    float mix = 1.0f;
    float drive = 0.0f;

    float inputRms = 0.0f;
    float outputRms = 0.0f;

    void useKind (TapeEngineKind newKind) { kind = newKind; }
    TapeEngineKind currentKind() const { return kind; }

    void prepare (double newSampleRate, int maximumBlockSize)
    {
        if (kind == TapeEngineKind::fast)
        {
            fast.prepare (newSampleRate, maximumBlockSize);
            sampleRate = fast.sampleRate;
        }
        else
        {
            clear.prepare (newSampleRate, maximumBlockSize);
            sampleRate = clear.sampleRate;
        }

        inputRms = outputRms = 0.0f;
    }

    void reset()
    {
        if (kind == TapeEngineKind::fast)
            fast.reset();
        else
            clear.reset();

        inputRms = outputRms = 0.0f;
    }

    // Back to the state of a newly prepared engine, random generator included.
    void restart()
    {
        if (kind == TapeEngineKind::fast)
            fast.restart();
        else
            clear.restart();

        inputRms = outputRms = 0.0f;
    }

    void process (float* left, float* right, int numSamples)
    {
        if (kind == TapeEngineKind::fast)
            run (fast, left, right, numSamples);
        else
            run (clear, left, right, numSamples);
    }

    FastTapeEngine fast;
    TapeEngine clear;

private:
    TapeEngineKind kind = TapeEngineKind::fast;

    template <typename Engine>
    void run (Engine& engine, float* left, float* right, int numSamples)
    {
        engine.tapeType = tapeType;
        engine.wobble = wobble;
        engine.wear = wear;
        engine.mix = mix;
        engine.drive = drive;
        engine.process (left, right, numSamples);
        inputRms = engine.inputRms;
        outputRms = engine.outputRms;
    }
};
