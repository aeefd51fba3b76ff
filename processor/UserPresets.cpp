/*
 * Translates between JUCE's types and the state module's standard ones: paths and names go in as
 * UTF-8 strings, and texts and values come back converted. The state module reports a failure as a
 * text, which ends up in a juce::Result, a problem argument or the scan's list.
 */
#include "processor/UserPresets.h"

#include "state/PresetNames.h"
#include "state/StateDocument.h"

namespace
{
    std::string pathOf (const juce::File& file)
    {
        return file.getFullPathName().toStdString();
    }

    juce::String fromUtf8 (const std::string& text)
    {
        // The size is passed along, so the conversion does not depend on a terminating zero.
        return juce::String::fromUTF8 (text.data(), (int) text.size());
    }

    ParameterValues asParameterValues (const PresetValues& values)
    {
        ParameterValues parameters;

        // The row index is the parameter index on both sides, so values carry over without looking
        // up IDs.
        for (int i = 0; i < numParameters; ++i)
            parameters.set (i, values[(std::size_t) i]);

        return parameters;
    }

    juce::Result resultOf (const std::string& problem)
    {
        // An empty text means success; anything else becomes the message of the failure.
        return problem.empty() ? juce::Result::ok() : juce::Result::fail (fromUtf8 (problem));
    }
}

PresetValues factoryPresetValues (const FactoryPreset& preset)
{
    PresetValues values {};

    // Relies on params having a value for each row of the parameter table, in the same order.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = preset.params[i];

    return values;
}

juce::File userPresetFolder()
{
    return juce::File (fromUtf8 (userPresetFolderPath()));
}

std::optional<PresetValues> readUserPresetFile (const juce::File& file, juce::String& problem)
{
    std::string why;

    // problem is written only on failure, so a caller should test the returned optional and not
    // the text.
    if (const auto values = readUserPresetValues (pathOf (file), why))
        return values->plain;

    problem = fromUtf8 (why);
    return std::nullopt;
}

UserPresetScan scanUserPresets (const juce::File& folder)
{
    UserPresetScan scan;
    const auto listing = listUserPresets (pathOf (folder));

    for (const auto& preset : listing.presets)
        scan.presets.push_back ({ fromUtf8 (preset.name), preset.values.plain });

    for (const auto& problem : listing.problems)
        scan.problems.add (fromUtf8 (problem));

    return scan;
}

juce::String presetXmlText (const PresetValues& values)
{
    return fromUtf8 (stateDocumentText (asParameterValues (values)));
}

juce::String userPresetNameProblem (const juce::String& name)
{
    return fromUtf8 (presetNameProblem (name.toStdString()));
}

juce::Result writeUserPreset (const juce::File& folder, const juce::String& name, const PresetValues& values)
{
    return resultOf (saveUserPresetFile (pathOf (folder), name.toStdString(), asParameterValues (values)));
}

juce::Result renameUserPreset (const juce::File& folder, const juce::String& oldName, const juce::String& newName)
{
    return resultOf (renameUserPresetFile (pathOf (folder), oldName.toStdString(), newName.toStdString()));
}

juce::Result deleteUserPreset (const juce::File& folder, const juce::String& name)
{
    return resultOf (deleteUserPresetFile (pathOf (folder), name.toStdString()));
}
