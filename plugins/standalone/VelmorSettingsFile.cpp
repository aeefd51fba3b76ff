#include "plugins/standalone/VelmorSettingsFile.h"

#include "model/XmlCheck.h"

#include <iostream>
#include <utility>

namespace
{
    // Saving replaces the file with a new one, which for a symbolic link would replace the
    // link itself.
    juce::File finalTarget (juce::File file)
    {
        for (int hops = 0; hops < 40 && file.isSymbolicLink(); ++hops)
            file = file.getLinkedTarget();

        return file;
    }

    // A save writes "<name>_temp<hex>.settings" beside the file and renames it into place; one
    // killed in between leaves it behind for good. Another copy's save in progress is
    // younger than a minute.
    void removeStaleTemporaryFiles (const juce::File& settingsFile)
    {
        const auto prefix = settingsFile.getFileNameWithoutExtension() + "_temp";
        const auto suffix = settingsFile.getFileExtension();
        const auto aMinuteAgo = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (1);

        for (const auto& entry : juce::RangedDirectoryIterator (settingsFile.getParentDirectory(), false,
                                                                prefix + "*" + suffix, juce::File::findFiles))
        {
            const auto name = entry.getFile().getFileName();
            const auto hex = name.substring (prefix.length(), name.length() - suffix.length());

            if (name.startsWith (prefix) && name.endsWith (suffix) && hex.isNotEmpty() && hex.length() <= 8 &&
                hex.containsOnly ("0123456789abcdef") && ! entry.getFile().isSymbolicLink() &&
                entry.getModificationTime() < aMinuteAgo)
                entry.getFile().deleteFile();
        }
    }

    // The framework reads the file with its own parser, which must not see what the check refuses.
    bool passesXmlCheck (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        return file.loadFileAsData (bytes) &&
               findXmlProblem (static_cast<const char*> (bytes.getData()), bytes.getSize()).empty();
    }
}

VelmorSettingsFile::VelmorSettingsFile (const juce::PropertiesFile::Options& options)
    : path (finalTarget (options.getDefaultFile()))
{
    removeStaleTemporaryFiles (path);

    if (path.isDirectory())
    {
        report ("the settings cannot be saved: " + path.getFullPathName() + " is a folder");
    }
    else if (path.existsAsFile())
    {
        if (passesXmlCheck (path))
            settings = std::make_unique<juce::PropertiesFile> (path, options);

        if (settings == nullptr || ! settings->isValidFile())
        {
            settings.reset();

            const auto kept = path.getSiblingFile (path.getFileName() + ".bad-" +
                                                   juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S"))
                                  .getNonexistentSibling (false);

            if (path.moveFileTo (kept))
            {
                report ("the settings file " + path.getFullPathName() + " could not be read; it was kept as " +
                        kept.getFullPathName() + " and the defaults are used");
            }
            else
            {
                // Never write over what could not be kept.
                auto readOnly = options;
                readOnly.doNotSave = true;
                settings = std::make_unique<juce::PropertiesFile> (juce::File(), readOnly);
                saving = false;
                report ("the settings file " + path.getFullPathName() +
                        " could not be read nor kept aside; the defaults are used and nothing is saved");
            }
        }
    }

    if (settings == nullptr)
        settings = std::make_unique<juce::PropertiesFile> (path, options);
}

void VelmorSettingsFile::save()
{
    if (saving && ! settings->saveIfNeeded())
        report ("the settings could not be saved to " + path.getFullPathName());
}

void VelmorSettingsFile::report (const juce::String& line)
{
    if (std::exchange (problemReported, true))
        return;

    std::cerr << "Velmor: " << line << std::endl;
}
