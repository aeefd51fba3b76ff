#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>

struct AudioFile
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

// Reads a whole WAV or AIFF file; empty on failure.
std::optional<AudioFile> readAudioFile (const juce::File& file);

// Writes 32-bit float WAV, so that the samples come back bit for bit.
bool writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate);
