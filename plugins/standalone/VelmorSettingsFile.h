#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The application's settings file, opened so that nothing the user has is lost on the way:
// - a file that cannot be read is kept beside as "<name>.bad-<date>" (said on stderr) and
//   the defaults are used, instead of being overwritten at the next save;
// - a symbolic link is read and written at its final target, so the link stays;
// - a path that cannot be written (a folder in its place) is said on stderr, once.
// Text the framework's recursive parser would choke on is refused before it sees it.
class VelmorSettingsFile
{
public:
    explicit VelmorSettingsFile (const juce::PropertiesFile::Options& options);

    juce::PropertiesFile& get() { return *settings; }

    // Writes pending changes now; a failure is reported unless it was already.
    void save();

private:
    void report (const juce::String& line);

    juce::File path;
    std::unique_ptr<juce::PropertiesFile> settings;
    bool saving = true;
    bool problemReported = false;
};
