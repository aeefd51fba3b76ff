#include "plugins/standalone/VelmorSettingsFile.h"

#include "model/XmlCheck.h"
#include "state/SafeFiles.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>

namespace
{
    // Far more than the device set-up and a state take.
    constexpr std::size_t largestSettingsFile = std::size_t { 4 } * 1024 * 1024;

    // How often pending changes are written: a crash loses seconds, not the session.
    constexpr int saveIntervalMs = 2000;

    // Earlier versions saved through "<name>_temp<hex>.settings" beside the file; one killed
    // in between left it behind for good. Another copy's save in progress is younger than a
    // minute.
    void removeStaleFrameworkTemporaryFiles (const juce::File& settingsFile)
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

    bool isRegularFile (const juce::File& file)
    {
        struct stat info
        {
        };
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
    }

    // Moves a regular file (and nothing else) aside as "<name>.bad-<date>", or "-2", "-3"...
    // after it when that is taken, never over anything. The path it was moved to, or empty.
    juce::String keepAside (const juce::File& file)
    {
        if (! isRegularFile (file))
            return {};

        const auto& from = file.getFullPathName();
        const auto base = from + ".bad-" + juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");

        for (int n = 1; n <= 100; ++n)
        {
            auto kept = n == 1 ? base : base + "-" + juce::String (n);

            if (::renameat2 (AT_FDCWD, from.toRawUTF8(), AT_FDCWD, kept.toRawUTF8(), RENAME_NOREPLACE) == 0)
                return kept;

            if (errno != EEXIST)
                return {};
        }

        return {};
    }

    // The settings as the framework keeps them: "PROPERTIES" holding a "VALUE" per key, its
    // text in "val" or, for XML, as the child element. Null when the text is not that.
    std::unique_ptr<juce::XmlElement> parseSettings (const std::string& bytes)
    {
        if (! findXmlProblem (bytes.data(), bytes.size()).empty())
            return {};

        auto xml = juce::parseXML (juce::String::fromUTF8 (bytes.data(), (int) bytes.size()));
        return xml != nullptr && xml->hasTagName ("PROPERTIES") ? std::move (xml) : nullptr;
    }

    juce::String settingsText (juce::PropertySet& values)
    {
        juce::XmlElement root ("PROPERTIES");
        const auto& all = values.getAllProperties();

        for (int i = 0; i < all.size(); ++i)
        {
            auto* entry = root.createNewChildElement ("VALUE");
            entry->setAttribute ("name", all.getAllKeys()[i]);

            if (auto child = juce::parseXML (all.getAllValues()[i]))
                entry->addChildElement (child.release());
            else
                entry->setAttribute ("val", all.getAllValues()[i]);
        }

        return root.toString();
    }
}

VelmorSettingsFile::VelmorSettingsFile (const juce::PropertiesFile::Options& options)
    : path (juce::String::fromUTF8 (finalLinkTarget (options.getDefaultFile().getFullPathName().toStdString()).c_str()))
{
    removeStaleFrameworkTemporaryFiles (path);
    removeStaleTemporaryFiles (path.getParentDirectory().getFullPathName().toStdString());

    // The framework never touches the file itself: it holds the values, this class reads and
    // writes them.
    auto inMemory = options;
    inMemory.millisecondsBeforeSaving = -1;
    settings = std::make_unique<juce::PropertiesFile> (juce::File(), inMemory);
    load (options);
    startTimer (saveIntervalMs);
}

VelmorSettingsFile::~VelmorSettingsFile()
{
    stopTimer();
}

void VelmorSettingsFile::load (const juce::PropertiesFile::Options&)
{
    const auto read = readRegularFile (path.getFullPathName().toStdString(), largestSettingsFile);

    if (read.missing)
        return;

    const auto problem = juce::String::fromUTF8 (read.problem.c_str());

    if (problem.startsWith ("is a ") || problem == "is not a regular file")
    {
        saving = false;
        report ("the settings cannot be saved: " + path.getFullPathName() + " " +
                problem.fromFirstOccurrenceOf ("is ", true, false) + "; the defaults are used and nothing is saved");
        return;
    }

    const auto xml = read.problem.empty() ? parseSettings (read.bytes) : nullptr;

    if (xml != nullptr)
    {
        for (auto* entry : xml->getChildWithTagNameIterator ("VALUE"))
        {
            const auto name = entry->getStringAttribute ("name");

            if (name.isEmpty())
                continue;

            if (auto* child = entry->getFirstChildElement())
                settings->setValue (name,
                                    child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
            else
                settings->setValue (name, entry->getStringAttribute ("val"));
        }

        settings->setNeedsToBeSaved (false);
        return;
    }

    // An empty file holds no settings, and nothing worth keeping.
    if (read.problem.empty() && juce::String::fromUTF8 (read.bytes.data(), (int) read.bytes.size()).trim().isEmpty())
        return;

    if (const auto kept = keepAside (path); kept.isNotEmpty())
    {
        report ("the settings file " + path.getFullPathName() + " could not be read; it was kept as " + kept +
                " and the defaults are used");
    }
    else
    {
        // Never write over what could not be kept.
        saving = false;
        report ("the settings file " + path.getFullPathName() + " could not be read (" +
                (problem.isNotEmpty() ? problem : juce::String ("not Velmor's settings")) +
                ") nor kept aside; the defaults are used and nothing is saved");
    }
}

void VelmorSettingsFile::timerCallback()
{
    if (settings->needsToBeSaved())
        save();
}

void VelmorSettingsFile::save()
{
    if (! saving || ! settings->needsToBeSaved())
        return;

    if (! path.getParentDirectory().createDirectory())
    {
        report ("Not saved: the folder " + path.getParentDirectory().getFullPathName() + " cannot be created");
        return;
    }

    const auto problem = writeFileSafely (path.getFullPathName().toStdString(), settingsText (*settings).toStdString());

    if (problem.empty())
    {
        settings->setNeedsToBeSaved (false);
        lastProblem = {};
        return;
    }

    if (problem == "is a folder")
        report ("the settings cannot be saved: " + path.getFullPathName() + " is a folder");
    else
        report ("Not saved: the settings file " + path.getFullPathName() + " " +
                juce::String::fromUTF8 (problem.c_str()));
}

void VelmorSettingsFile::report (const juce::String& line)
{
    // Once: the same problem at every save would say nothing new.
    if (line == lastProblem)
        return;

    lastProblem = line;
    std::cerr << "Velmor: " << line << std::endl;

    if (onProblem != nullptr)
        onProblem (line);
}
