#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// Reads FLAC files through the system's libFLAC. (The shared code's JUCE is built without
// its own FLAC codec, so the renderer brings this small reader along.)
// Returns null when the file is not a FLAC stream this reader can decode.
std::unique_ptr<juce::AudioFormatReader> createFlacReader (const juce::File& file);
