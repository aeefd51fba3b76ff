#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// A small WAV writer: 32-bit float, or integer PCM of 16, 24 or 32 bits. (JUCE's own WAV
// writer always writes 32-bit samples as float, so it cannot give 32-bit integer PCM.)
// The header's sizes are patched when the writer finishes.
class WavFileWriter
{
public:
    // bits 0 means 32-bit float.
    WavFileWriter (juce::OutputStream& stream, double sampleRate, int numChannels, int bits);

    bool write (const float* const* channels, int numSamples);

    // Rewrites the header with the final sizes; false if the stream failed at any point.
    bool finish();

private:
    bool writeHeader();

    juce::OutputStream& out;
    double rate;
    int channelCount;
    int bitsPerSample;
    bool isFloat;
    std::uint64_t frames = 0;
    bool ok = true;
    juce::HeapBlock<char> scratch;
    int scratchFrames = 0;
};
