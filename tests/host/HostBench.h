#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// One plug-in timed by the peer comparison, with the name its figures are printed under.
struct BenchSubject
{
    juce::String name;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

// Times ours and, when it is there, the peer in this one process: both fed the same
// music-like stereo material at 48 kHz in blocks of each of blockSizes, in turns, repetitions
// times.
// Prints ns of CPU per stereo frame and the realtime factor (medians) for each, and the
// ratio peer / ours. settings are "name=value" assignments for ours, each set timed in turn
// (the peer runs at its own defaults). Returns a process exit code.
struct BenchSettings
{
    juce::String name;
    juce::StringArray assignments;
    // Switched on where the plug-in has it as a parameter (the LV2's port; the VST3 keeps it in
    // its state).
    bool latencyCompensation = false;
};

int runPeerBench (BenchSubject& ours, BenchSubject* peer, const std::vector<BenchSettings>& settings,
                  const std::vector<int>& blockSizes, int repetitions);
