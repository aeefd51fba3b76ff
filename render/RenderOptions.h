#pragma once

#include "model/ParameterTable.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

// What velmor-render was asked to do. A new option is one more row in the tables of
// RenderOptions.cpp (an option with a value, or a flag) and, where it needs one, a field here.
struct RenderOptions
{
    std::vector<std::string> inputs; // as given: "-" is standard input
    std::string output;              // one input: the output file; with -o, the folder for all outputs
    bool outputIsFolder = false;
    std::string folderType = ".wav"; // with -o, the type of every output (--type)

    // Plain values (percent, a choice's index) in the order of parameterTable.
    static constexpr std::size_t parameterCount = std::size (parameterTable);
    std::array<float, parameterCount> parameters = []
    {
        std::array<float, parameterCount> defaults {};
        for (std::size_t i = 0; i < parameterCount; ++i)
            defaults[i] = parameterTable[i].defaultValue;
        return defaults;
    }();

    int blockSize = 512;
    int bits = 0;                 // 0: 32-bit float; 16, 24 or 32: integer PCM
    bool referenceEngine = false; // --engine reference: the reference engine instead of the fast one
    std::string preset;           // --preset: the factory or user preset the values start from
    bool listPresets = false;     // --list-presets
    bool showHelp = false;
    bool showVersion = false;

    float& parameter (const char* id) { return parameters[(std::size_t) (findParameterInfo (id) - parameterTable)]; }
    float parameter (const char* id) const
    {
        return parameters[(std::size_t) (findParameterInfo (id) - parameterTable)];
    }
};

struct ParseResult
{
    std::optional<RenderOptions> options;
    std::string error; // set when options is empty
};

ParseResult parseRenderOptions (const std::vector<std::string>& args);

std::string renderUsage();

// The factory presets, then the user's, one a line: the name, then its values as options.
// Problems with user preset files go to stderr.
std::string presetListing();
