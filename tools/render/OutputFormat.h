#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The file type an output file asks for by its extension: .wav (also for a name without one,
// such as /dev/null), .aiff or .aif, .flac and .ogg. bits is --bits: 0 for the format's
// default (32-bit float for WAV and AIFF, 24-bit for FLAC), or 16, 24 or 32 for integer PCM.
// Returns libsndfile's format, or empty with the reason in error.
std::optional<int> outputFormatFor (const juce::File& file, int bits, juce::String& error);

// The extensions outputFormatFor knows, for messages and help: ".wav, .aiff, .aif, .flac or .ogg".
juce::String knownOutputExtensions();
