#pragma once

#include "model/PresetTable.h"
#include "state/UserPresetFolder.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// The user preset folder (state/UserPresetFolder.h) in the framework's types, for the
// processor's preset manager and the editor's preset bar. Every rule (the folder, the names,
// what is listed, how a file is read and written) is the state module's, which the renderer
// uses too, so all products list and read the same presets.

// One preset's settings: a plain value (a choice's index) per row of the parameter table.
using PresetValues = std::array<float, numParameters>;

PresetValues factoryPresetValues (const FactoryPreset& preset);

juce::File userPresetFolder();

struct UserPreset
{
    juce::String name;
    PresetValues values;
};

struct UserPresetScan
{
    std::vector<UserPreset> presets; // in the listing order (ignoring case, numbers by value)
    juce::StringArray problems;      // one line per file that was skipped
};

UserPresetScan scanUserPresets (const juce::File& folder);

// The values a preset file holds, or nothing with the reason in problem.
std::optional<PresetValues> readUserPresetFile (const juce::File& file, juce::String& problem);

// The state's XML for these values, as a preset file holds it.
juce::String presetXmlText (const PresetValues& values);

// Why a name cannot name a user preset (empty when it can); see presetNameProblem.
juce::String userPresetNameProblem (const juce::String& name);

// These write whole files: a new file replaces the old one only once it is complete.
juce::Result writeUserPreset (const juce::File& folder, const juce::String& name, const PresetValues& values);
juce::Result renameUserPreset (const juce::File& folder, const juce::String& oldName, const juce::String& newName);
juce::Result deleteUserPreset (const juce::File& folder, const juce::String& name);
