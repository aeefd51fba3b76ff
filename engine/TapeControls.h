#pragma once

// The five controls of the tape chain, plain values written by the owner before each call to
// process(): Wobble, Wear, Mix and Drive from 0 to 1, and the tape type (0 Ferric, 1 Chrome,
// 2 Metal).
struct TapeControls
{
    float wobble = 0.25f;
    float wear = 0.3f;
    float mix = 1.0f;
    float drive = 0.0f;
    int tapeType = 0;

    // The controls alone, for copying them from one engine to another.
    TapeControls& controls() { return *this; }
    const TapeControls& controls() const { return *this; }
};
