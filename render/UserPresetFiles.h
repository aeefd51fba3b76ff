#pragma once

#include "model/ParameterTable.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

// The user's presets as the renderer reads them, without the framework: NAME.xml files in
// $XDG_DATA_HOME/Velmor/Presets (~/.local/share/Velmor/Presets), each a saved state. A file
// that is not a well-formed, shallow Velmor state is skipped with the reason.
namespace UserPresetFiles
{
    using Values = std::array<float, std::size (parameterTable)>;

    struct Preset
    {
        std::string name;
        Values values;
    };

    struct Scan
    {
        std::vector<Preset> presets;       // in the order of their names
        std::vector<std::string> problems; // "FILE: skipped, REASON", one per file left out
    };

    std::string folder();
    Scan scan (const std::string& folder);

    // The values of a state's XML text; every parameter it does not name keeps its default.
    std::optional<Values> read (const std::string& xmlText, std::string& problem);
}
