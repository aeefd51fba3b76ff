#pragma once

// The user's presets, for every product: NAME.xml files of the state's document in
// $XDG_DATA_HOME/Velmor/Presets (an absolute XDG_DATA_HOME only), else
// ~/.local/share/Velmor/Presets. A preset's path is always the folder joined with a name that
// passed presetNameProblem, so no name leads out of the folder; nothing a user typed is ever
// read as a path. Plain POSIX, no framework.

#include "core/ParameterValues.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// Far more than any preset the product writes (about 250 bytes).
inline constexpr std::size_t largestPresetFile = std::size_t { 64 } * 1024;

std::string userPresetFolderPath();

// The folder joined with NAME.xml; only for a name without a problem.
std::string userPresetFilePath (const std::string& folder, const std::string& name);

struct UserPresetFile
{
    std::string name;
    ParameterValues values;
};

struct UserPresetListing
{
    std::vector<UserPresetFile> presets; // in presetNameBefore order
    std::vector<std::string> problems;   // "PATH: skipped, REASON", one per file left out (printableName)
};

// Every "NAME.xml" in the folder whose name passes the name rule and which holds a state
// naming a parameter. Hidden files (an editor's backup, the writer's temporaries) are passed
// over without a word; others that are left out are named in problems. Temporary files that a
// killed save left behind are removed.
UserPresetListing listUserPresets (const std::string& folder);

// The values a preset file holds (a regular file of at most largestPresetFile bytes), or
// nothing with the reason in problem.
std::optional<ParameterValues> readUserPresetValues (const std::string& path, std::string& problem);

// These return why nothing was done, or an empty string. The folder is created when missing.
// A name that differs only in case from another user preset's is refused: on a file system
// that ignores case they would be the same file.
std::string saveUserPresetFile (const std::string& folder, const std::string& name, const ParameterValues& values);
// Never over an existing preset; a new spelling of the same name's case is a rename.
std::string renameUserPresetFile (const std::string& folder, const std::string& oldName, const std::string& newName);
std::string deleteUserPresetFile (const std::string& folder, const std::string& name);
