#pragma once

#include "processor/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <optional>

// What velmor-render was asked to do. Percent values are the parameters' plain values.
struct RenderOptions
{
    juce::Array<juce::File> inputs;
    juce::File output; // one input: the output file; with -o, the folder for all outputs
    bool outputIsFolder = false;
    juce::String folderType = ".wav"; // with -o, the type of every output (--type)
    float wobble = parameterDefault (VelmorParameterIds::wobble);
    float wear = parameterDefault (VelmorParameterIds::wear);
    float mix = parameterDefault (VelmorParameterIds::mix);
    float drive = parameterDefault (VelmorParameterIds::drive);
    int tapeType = (int) parameterDefault (VelmorParameterIds::tape);
    int blockSize = 512;
    int bits = 0;             // 0: 32-bit float; 16, 24 or 32: integer PCM
    bool clearEngine = false; // --engine clear: the reference engine instead of the fast one
    juce::String preset;      // --preset: the factory or user preset the values start from
    bool listPresets = false; // --list-presets
    bool showHelp = false;
    bool showVersion = false;
};

struct ParseResult
{
    std::optional<RenderOptions> options;
    juce::String error; // set when options is empty
};

ParseResult parseRenderOptions (const juce::StringArray& args);

juce::String renderUsage();

// The factory presets, then the user's, one a line: the name, then its values as options.
juce::String presetListing();
