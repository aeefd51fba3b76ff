#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

// The application's settings file, opened so that nothing the user has is lost on the way:
// - only a regular file is read (at most a size no settings file reaches): a FIFO, a device,
//   a socket or a folder in its place is never read, renamed or replaced, the defaults are
//   used and nothing is saved, said once;
// - a regular file that cannot be read is kept beside as "<name>.bad-<date>" (said on stderr)
//   and the defaults are used, instead of being overwritten at the next save;
// - a symbolic link is read and written at its final target, so the link stays;
// - every save is the one safe write (state/SafeFiles.h): a full disk, a file-size limit or a
//   read-only file leave the old file whole, and the problem is told once.
// Text the framework's recursive parser would choke on is refused before it sees it.
class VelmorSettingsFile : private juce::Timer
{
public:
    explicit VelmorSettingsFile (const juce::PropertiesFile::Options& options);
    ~VelmorSettingsFile() override;

    juce::PropertiesFile& get() { return *settings; }

    // Writes pending changes now; a failure is reported unless one was already.
    void save();

    // Where a problem is told besides stderr (the application's window), once per problem.
    std::function<void (const juce::String& line)> onProblem;

private:
    void timerCallback() override;
    void load (const juce::PropertiesFile::Options& options);
    void report (const juce::String& line);

    juce::File path;
    std::unique_ptr<juce::PropertiesFile> settings;
    bool saving = true;
    juce::String lastProblem;
};
