#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Loads one plug-in from a built bundle: format "lv2" (the .lv2 folder) or "vst3" (the
// .vst3 folder). Returns null and fills error when it cannot.
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::String& format, const juce::File& bundle,
                                                       double sampleRate, int blockSize, juce::String& error);

// Loads an installed LV2 plug-in by its URI from the folders in searchPath (for instance
// "/usr/lib/lv2"). Returns null and fills error when it cannot.
std::unique_ptr<juce::AudioPluginInstance> loadLv2ByUri (const juce::String& uri,
                                                         const juce::FileSearchPath& searchPath, double sampleRate,
                                                         int blockSize, juce::String& error);

// Gives the plug-in one stereo input and one stereo output and prepares it to play. False if
// it does not take that layout.
bool prepareStereo (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize);

// Finds a parameter by its name ("Tape Type"), the first word of its name ("tape") or the
// last part of its ID, ignoring case.
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& plugin, const juce::String& key);

// Applies "key=text" assignments through the parameters' own text parsing, after checking the
// text as velmor-render checks its options ("metal" in any case; percentages 0 to 100).
bool applyAssignments (juce::AudioProcessor& plugin, const juce::StringArray& assignments, juce::String& error);
