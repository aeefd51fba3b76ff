/*
 * Moves presets between an array of values in parameterTable's row order, the state's XML, and
 * files in a folder. Reading lays a file's values over the defaults, while writing puts out every
 * row. Scanning, writing and renaming share one name rule, so a file that cannot be listed cannot
 * be written under that name either. Nothing is cached: each call works on the folder as it
 * stands, and failures come back as text.
 */
#include "processor/UserPresets.h"

#include "processor/StateXml.h"

#include <cmath>
#include <cstdlib>

namespace
{
    // Far more than any preset this product writes (about 250 bytes).
    constexpr juce::int64 largestPresetFile = juce::int64 { 64 } * 1024;
    constexpr int longestPresetName = 64;

    // The suffix is appended, not set as an extension, which would turn "Take 1.5" into "Take
    // 1.xml".
    juce::File presetFile (const juce::File& folder, const juce::String& name)
    {
        return folder.getChildFile (name + ".xml");
    }

    // The match is case-sensitive, and -1 means the table has no such parameter.
    int parameterRow (const juce::String& id)
    {
        for (int i = 0; i < (int) std::size (parameterTable); ++i)
            if (id == parameterTable[i].id)
                return i;

        return -1;
    }

    PresetValues defaultValues()
    {
        PresetValues values {};

        for (size_t i = 0; i < values.size(); ++i)
            values[i] = parameterTable[i].defaultValue;

        return values;
    }
}

// Values are looked up by id for each row, so the result is in table order.
PresetValues factoryPresetValues (const FactoryPreset& preset)
{
    PresetValues values {};

    for (size_t i = 0; i < values.size(); ++i)
        values[i] = presetValue (preset, parameterTable[i].id);

    return values;
}

juce::File userPresetFolder()
{
    juce::File dataHome;

    // An unset, empty or relative variable falls back to the home folder. The null test must come
    // first, as the path test reads the string.
    if (const auto* xdg = std::getenv ("XDG_DATA_HOME"); xdg != nullptr && juce::File::isAbsolutePath (xdg))
        dataHome = juce::File (juce::CharPointer_UTF8 (xdg));
    else
        dataHome = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");

    // This only builds the path. The folder may not exist yet: scanning then finds no presets, and
    // writeUserPreset creates it.
    return dataHome.getChildFile ("Velmor").getChildFile ("Presets");
}

// Every failing return sets problem first; on success problem is left as it was.
std::optional<PresetValues> readUserPresetFile (const juce::File& file, juce::String& problem)
{
    if (! file.existsAsFile())
    {
        problem = "not a readable file";
        return {};
    }

    // The size is tested before loading, so a huge file never reaches memory. A file of exactly
    // 65536 bytes still passes.
    if (file.getSize() > largestPresetFile)
    {
        problem = "too large for a preset";
        return {};
    }

    juce::MemoryBlock data;

    if (! file.loadFileAsData (data))
    {
        problem = "cannot be read";
        return {};
    }

    const auto xml = readStrictStateXml (static_cast<const char*> (data.getData()), data.getSize());

    if (xml == nullptr)
    {
        problem = "not a Velmor state (damaged, or not its XML)";
        return {};
    }

    auto values = defaultValues();
    // Set for a known id even if its value is unusable. A file with no known id is refused, as it
    // would otherwise load as a preset made purely of defaults.
    bool namesAParameter = false;

    for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
    {
        const auto row = parameterRow (child->getStringAttribute ("id"));

        // Unknown ids are passed over, so the rest of the file still loads.
        if (row < 0)
            continue;

        namesAParameter = true;
        const auto value = child->getStringAttribute ("value").getFloatValue();

        // A missing attribute reads as 0, which is a finite number, so its presence is tested
        // separately. "1e39" overflows a float and keeps the default. If an id occurs twice, the
        // later usable value wins.
        if (child->hasAttribute ("value") && std::isfinite (value))
            values[(size_t) row] = value;
    }

    if (! namesAParameter)
    {
        problem = "names no Velmor parameter";
        return {};
    }

    return values;
}

// A folder that does not exist gives an empty scan and no problem line.
UserPresetScan scanUserPresets (const juce::File& folder)
{
    UserPresetScan scan;

    if (! folder.isDirectory())
        return scan;

    // Hidden files (an editor's backup, say) are not presets.
    auto files = folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false, "*.xml");
    // Both lists are filled in file order, so sorting here orders them too. The natural comparison
    // puts "Take 2" before "Take 10".
    std::sort (files.begin(), files.end(),
               [] (const juce::File& a, const juce::File& b)
               { return a.getFileName().compareNatural (b.getFileName()) < 0; });

    for (const auto& file : files)
    {
        const auto name = file.getFileNameWithoutExtension();
        // Files copied in by hand may carry any name, so the rule for writing applies here as
        // well, before the file is opened.
        juce::String problem = presetNameProblem (name);

        if (problem.isEmpty())
        {
            // A failed read fills problem, so bad names and bad contents share the report line
            // below.
            if (const auto values = readUserPresetFile (file, problem))
            {
                scan.presets.push_back ({ name, file, *values });
                continue;
            }
        }

        scan.problems.add (file.getFullPathName() + ": skipped, " + problem);
    }

    return scan;
}

juce::String presetXmlText (const PresetValues& values)
{
    juce::XmlElement root (stateRootName);

    for (size_t i = 0; i < values.size(); ++i)
    {
        // The root owns its new child, so this pointer must not be deleted.
        auto* parameter = root.createNewChildElement ("PARAM");
        parameter->setAttribute ("id", parameterTable[i].id);
        parameter->setAttribute ("value", (double) values[i]);
    }

    return root.toString();
}

// Returns the first problem found, so the order of the tests decides which message a name with
// several faults gets.
juce::String presetNameProblem (const juce::String& name)
{
    if (name.trim().isEmpty())
        return "the name is empty";

    if (name != name.trim())
        return "the name starts or ends with a space";

    if (name.length() > longestPresetName)
        return "the name is longer than " + juce::String (longestPresetName) + " characters";

    // This also rules out "..", and a name whose file would be hidden, which scanUserPresets would
    // never list.
    if (name.startsWithChar ('.'))
        return "the name starts with a dot";

    for (auto c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f)
            return "the name holds a slash, a backslash or a control character";

    for (const auto& preset : factoryPresets)
        if (name.equalsIgnoreCase (preset.name))
            return "\"" + name + "\" is a factory preset";

    return {};
}

// A user preset of the same name is replaced without asking; a caller that wants a confirmation
// must get it first.
juce::Result writeUserPreset (const juce::File& folder, const juce::String& name, const PresetValues& values)
{
    if (const auto problem = presetNameProblem (name); problem.isNotEmpty())
        return juce::Result::fail (problem);

    if (const auto created = folder.createDirectory(); created.failed())
        return juce::Result::fail ("cannot create " + folder.getFullPathName() + ": " + created.getErrorMessage());

    const auto target = presetFile (folder, name);
    // The temporary file sits beside the target, so the last step can be a rename within one
    // folder. Its destructor removes what a failed write leaves behind.
    juce::TemporaryFile temporary (target);

    // The target is replaced only if the text was written. The two false flags select UTF-8
    // without a byte order mark, which the strict reader accepts.
    if (! temporary.getFile().replaceWithText (presetXmlText (values), false, false, "\n") ||
        ! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot write " + target.getFullPathName());

    return juce::Result::ok();
}

juce::Result renameUserPreset (const juce::File& folder, const juce::String& oldName, const juce::String& newName)
{
    if (const auto problem = presetNameProblem (newName); problem.isNotEmpty())
        return juce::Result::fail (problem);

    const auto from = presetFile (folder, oldName);
    // If both names are equal, the move succeeds and changes nothing. The XML does not hold the
    // preset's name, so moving the file is the whole rename.
    const auto to = presetFile (folder, newName);

    if (! from.existsAsFile())
        return juce::Result::fail ("there is no user preset \"" + oldName + "\"");

    // An existing preset is never overwritten.
    if (to.exists() && to != from)
        return juce::Result::fail ("a preset \"" + newName + "\" exists already");

    if (! from.moveFileTo (to))
        return juce::Result::fail ("cannot rename " + from.getFullPathName());

    return juce::Result::ok();
}

juce::Result deleteUserPreset (const juce::File& folder, const juce::String& name)
{
    const auto file = presetFile (folder, name);

    // Tested here because deleteFile also reports success for a file that does not exist.
    if (! file.existsAsFile())
        return juce::Result::fail ("there is no user preset \"" + name + "\"");

    if (! file.deleteFile())
        return juce::Result::fail ("cannot delete " + file.getFullPathName());

    return juce::Result::ok();
}
