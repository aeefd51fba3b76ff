#pragma once

#include <string>

// Temporary files that must not outlive an interrupted run: while one is registered, every
// signal that ends the process (SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGALRM, a crash...) removes
// it before the process ends as the signal asks; one the caller ignores (nohup) stays ignored.
// Any number of files may be registered at once. SIGPIPE and SIGXFSZ
// are ignored from the first registration on, so that a closed pipe or a file-size limit is a
// write error rather than a death that would leave the files behind.
namespace TemporaryFiles
{
    // Creates a new file exclusively (never through an existing name or link) in the folder,
    // with an unpredictable name that starts with prefix, and registers it. Returns the open
    // descriptor, or -1 with errno set. The random part is 12 characters long.
    int createExclusive (const std::string& folder, const std::string& prefix, std::string& path);

    // Registers a file another writer created (and removes once it is done with it). Returns
    // false with errno set when it cannot be registered.
    bool track (const std::string& path);

    // Forgets a file that was renamed or deleted.
    void release (const std::string& path);

    // A file without a name in $TMPDIR (or /tmp): nothing to clean up, whatever happens.
    // Returns the descriptor, or -1 with errno set; folder says where it is, for messages.
    int createAnonymous (std::string& folder);

    // The handlers the first createExclusive installs, for a program that wants them (and a
    // closed pipe as a write error) from its start.
    void installSignalHandlers();
}
