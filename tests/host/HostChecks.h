#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// Validator-style checks against a loaded plug-in. Each prints one line, "PASS name" or
// "FAIL name: what went wrong"; the result is the number of failures.
// makePlugin loads a fresh instance at the given sample rate and block size.
using PluginFactory = std::function<std::unique_ptr<juce::AudioPluginInstance> (double sampleRate, int blockSize)>;

int runHostChecks (const juce::String& format, const PluginFactory& makePlugin);
