#pragma once

#include "model/PresetTable.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>
#include <vector>

// One preset's settings: a plain value (a choice's index) per row of the parameter table.
using PresetValues = std::array<float, std::size (parameterTable)>;

PresetValues factoryPresetValues (const FactoryPreset& preset);

// User presets are files of the state's XML, one per preset, named after it ("Name.xml"), in
// $XDG_DATA_HOME/Velmor/Presets (an absolute XDG_DATA_HOME only), else ~/.local/share/Velmor/Presets.
juce::File userPresetFolder();

struct UserPreset
{
    juce::String name;
    juce::File file;
    PresetValues values;
};

struct UserPresetScan
{
    std::vector<UserPreset> presets; // by name, ignoring case
    juce::StringArray problems;      // one line per file that was skipped
};

// Reads every "*.xml" in the folder with the state's strict reader; a file that is not a
// preset (damaged, too large, not our XML) is skipped and named in problems.
UserPresetScan scanUserPresets (const juce::File& folder);

// The values a preset file holds, or nothing with the reason in problem. A parameter the file
// does not name, or names with a value that is not a finite number, takes its default.
std::optional<PresetValues> readUserPresetFile (const juce::File& file, juce::String& problem);

// The state's XML for these values, as a preset file holds it.
juce::String presetXmlText (const PresetValues& values);

// Why a name cannot name a user preset (empty when it can): it becomes a file name, so no
// path separators, no leading dot, no control characters, at most 64 characters; and no
// factory preset's name, so a name always says which preset it is.
juce::String presetNameProblem (const juce::String& name);

// These write whole files: a new file replaces the old one only once it is complete.
juce::Result writeUserPreset (const juce::File& folder, const juce::String& name, const PresetValues& values);
juce::Result renameUserPreset (const juce::File& folder, const juce::String& oldName, const juce::String& newName);
juce::Result deleteUserPreset (const juce::File& folder, const juce::String& name);
