// Reads and writes the processor state kept in the standalone application's settings file,
// so that end-to-end scripts can seed it and check what the application saved.
//
//   velmor-settings-probe seed <settings file> [id=value ...]
//       stores a processor state with the given plain parameter values in the settings
//       file, keeping what else it holds (the audio set-up the session wrote)
//   velmor-settings-probe read <settings file>
//       prints "id=value" for every parameter of the saved state; exit 2 if there is none
//   velmor-settings-probe xml <settings file>
//       prints the XML text of the saved state as it is, without restoring it
//   velmor-settings-probe preset <factory preset name>
//   velmor-settings-probe preset-file <user preset file>
//       print "id=value" for every parameter of a factory preset, or of a user preset file

#include "model/ParameterTable.h"
#include "processor/UserPresets.h"
#include "processor/VelmorProcessor.h"

#include <iostream>

namespace
{
    juce::PropertiesFile openSettings (const juce::String& path)
    {
        juce::PropertiesFile::Options options;
        options.millisecondsBeforeSaving = -1;
        return juce::PropertiesFile (juce::File (path), options);
    }

    int seed (const juce::String& path, const juce::StringArray& assignments)
    {
        VelmorProcessor processor;

        for (const auto& assignment : assignments)
        {
            auto* parameter = processor.parameters.getParameter (assignment.upToFirstOccurrenceOf ("=", false, false));

            if (parameter == nullptr)
            {
                std::cerr << "unknown parameter in " << assignment << "\n";
                return 1;
            }

            const auto plain = assignment.fromFirstOccurrenceOf ("=", false, false).getFloatValue();
            parameter->setValueNotifyingHost (
                processor.parameters.getParameterRange (parameter->paramID).convertTo0to1 (plain));
        }

        juce::MemoryBlock state;
        processor.getStateInformation (state);

        juce::File (path).getParentDirectory().createDirectory();
        auto settings = openSettings (path);

        settings.setValue ("filterState", state.toBase64Encoding());

        return settings.save() ? 0 : 1;
    }

    bool readState (const juce::String& path, juce::MemoryBlock& state)
    {
        if (! juce::File (path).existsAsFile())
        {
            std::cout << "no settings file\n";
            return false;
        }

        auto settings = openSettings (path);

        if (! settings.containsKey ("filterState") || ! state.fromBase64Encoding (settings.getValue ("filterState")) ||
            state.isEmpty())
        {
            std::cout << "no saved state\n";
            return false;
        }

        return true;
    }

    int printXml (const juce::String& path)
    {
        juce::MemoryBlock state;

        if (! readState (path, state))
            return 2;

        if (state.getSize() > 8)
            std::cout << juce::String::fromUTF8 (static_cast<const char*> (state.getData()) + 8,
                                                 (int) state.getSize() - 8)
                      << "\n";

        return 0;
    }

    int read (const juce::String& path)
    {
        juce::MemoryBlock state;

        if (! readState (path, state))
            return 2;

        VelmorProcessor processor;
        processor.setStateInformation (state.getData(), (int) state.getSize());

        for (const auto& info : parameterTable)
            std::cout << info.id << "=" << processor.parameters.getRawParameterValue (info.id)->load() << "\n";

        return 0;
    }

    int printValues (const PresetValues& values)
    {
        for (size_t row = 0; row < values.size(); ++row)
            std::cout << parameterTable[row].id << "=" << values[row] << "\n";

        return 0;
    }

    int factoryPreset (const juce::String& name)
    {
        for (const auto& preset : factoryPresets)
            if (name == preset.name)
                return printValues (factoryPresetValues (preset));

        std::cerr << "no factory preset " << name << "\n";
        return 1;
    }

    int presetFile (const juce::String& path)
    {
        juce::String problem;

        if (const auto values = readUserPresetFile (juce::File (path), problem))
            return printValues (*values);

        std::cerr << path << ": " << problem << "\n";
        return 1;
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    if (argc >= 3 && juce::String (argv[1]) == "seed")
    {
        juce::StringArray assignments;

        for (int i = 3; i < argc; ++i)
            assignments.add (argv[i]);

        return seed (argv[2], assignments);
    }

    if (argc == 3 && juce::String (argv[1]) == "read")
        return read (argv[2]);

    if (argc == 3 && juce::String (argv[1]) == "xml")
        return printXml (argv[2]);

    if (argc == 3 && juce::String (argv[1]) == "preset")
        return factoryPreset (juce::String::fromUTF8 (argv[2]));

    if (argc == 3 && juce::String (argv[1]) == "preset-file")
        return presetFile (juce::String::fromUTF8 (argv[2]));

    std::cerr << "usage: velmor-settings-probe seed <file> [id=value ...] | read <file> | xml <file> | preset <name> | "
                 "preset-file <file>\n";
    return 1;
}
