// Where the output goes: what the name points to is written as the user meant, nothing else is
// replaced, and no temporary file survives a failure or an interruption.

#include "tests/render/RenderTestSupport.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using namespace RenderTest;

namespace
{
    struct stat statOf (const juce::File& file, bool followLinks = false)
    {
        struct stat info
        {
        };
        const auto path = file.getFullPathName().toRawUTF8();
        (followLinks ? ::stat (path, &info) : ::lstat (path, &info));
        return info;
    }

    class RenderOutput : public WithReference
    {
    };
}

TEST_F (RenderOutput, DevicesAndFifosAreWrittenIntoNotReplaced)
{
    // A FIFO with a reader on the other end gets the complete file.
    const auto fifo = dir.getChildFile ("pipe");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    juce::MemoryBlock received;
    std::thread reader (
        [&]
        {
            const int fd = ::open (fifo.getFullPathName().toRawUTF8(), O_RDONLY);
            char buffer[4096];
            for (ssize_t n; (n = ::read (fd, buffer, sizeof (buffer))) > 0;)
                received.append (buffer, (size_t) n);
            ::close (fd);
        });

    const auto run = runRender ({ input.getFullPathName(), fifo.getFullPathName() });
    reader.join();
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (S_ISFIFO (statOf (fifo).st_mode));
    EXPECT_TRUE (received == bytesOf (reference));

    // A null device of our own, made like /dev/null (character device 1, 3).
    const auto device = dir.getChildFile ("null");
    if (::mknod (device.getFullPathName().toRawUTF8(), S_IFCHR | 0666, makedev (1, 3)) != 0)
        GTEST_SKIP() << "cannot make a device node here (not root?)";

    const auto toDevice = runRender ({ input.getFullPathName(), device.getFullPathName() });
    EXPECT_EQ (toDevice.exitCode, 0) << toDevice.output;
    EXPECT_TRUE (S_ISCHR (statOf (device).st_mode));
    EXPECT_EQ (strayFiles ({ "in.wav", "reference.wav", "pipe", "null" }), juce::StringArray());
}

TEST_F (RenderOutput, FilesAndLinksBehindTheName)
{
    const auto old = juce::String ("previous contents");
    const auto run = [&] (const juce::File& output) {
        return runRender ({ input.getFullPathName(), output.getFullPathName() });
    };

    // A symbolic link: its target gets the render, the link stays a link.
    const auto target = dir.getChildFile ("target.wav");
    target.replaceWithText (old);
    const auto link = dir.getChildFile ("link.wav");
    ASSERT_TRUE (target.createSymbolicLink (link, true));
    EXPECT_EQ (run (link).exitCode, 0);
    EXPECT_TRUE (S_ISLNK (statOf (link).st_mode));
    EXPECT_TRUE (bytesOf (target) == bytesOf (reference));

    // A hard link: the name rendered to gets a new file; the other name keeps the old one.
    const auto first = dir.getChildFile ("first.wav");
    const auto second = dir.getChildFile ("second.wav");
    first.replaceWithText (old);
    ASSERT_EQ (::link (first.getFullPathName().toRawUTF8(), second.getFullPathName().toRawUTF8()), 0);
    EXPECT_EQ (run (first).exitCode, 0);
    EXPECT_TRUE (bytesOf (first) == bytesOf (reference));
    EXPECT_EQ (second.loadFileAsString(), old);

    // An existing file keeps its permissions; a read-only one is refused and left alone.
    const auto shared = dir.getChildFile ("shared.wav");
    shared.replaceWithText (old);
    ::chmod (shared.getFullPathName().toRawUTF8(), 0640);
    EXPECT_EQ (run (shared).exitCode, 0);
    EXPECT_EQ (statOf (shared).st_mode & 07777, 0640u);

    // A file without any write permission is refused even for root, who could write it: its
    // owner said it is not to change, and the render would replace it by a rename.
    const auto locked = dir.getChildFile ("locked.wav");
    locked.replaceWithText (old);
    ::chmod (locked.getFullPathName().toRawUTF8(), 0444);
    const auto refused = run (locked);
    EXPECT_EQ (refused.exitCode, 1);
    EXPECT_TRUE (
        refused.output.contains ("cannot write output '" + locked.getFullPathName() + "': the file is read-only"))
        << refused.output;
    EXPECT_EQ (locked.loadFileAsString(), old);

    // A link to nowhere is refused rather than guessed at.
    const auto dangling = dir.getChildFile ("dangling.wav");
    ASSERT_TRUE (dir.getChildFile ("missing.wav").createSymbolicLink (dangling, true));
    EXPECT_EQ (run (dangling).exitCode, 1);

    // A name of 250 characters, where a temporary name of more than 255 would fail.
    const auto longName = dir.getChildFile (juce::String::repeatedString ("x", 246) + ".wav");
    EXPECT_EQ (run (longName).exitCode, 0);
    EXPECT_TRUE (bytesOf (longName) == bytesOf (reference));

    EXPECT_EQ (strayFiles ({ "in.wav", "reference.wav", "target.wav", "link.wav", "first.wav", "second.wav",
                             "shared.wav", "locked.wav", "dangling.wav", longName.getFileName() }),
               juce::StringArray());
}

// What a user who may not write a file gets, though the folder would let a rename replace
// it. Root may write any file, so as root the renderer runs as the user nobody.
TEST_F (RenderOutput, AFileTheUserMayNotWriteIsRefused)
{
    constexpr uid_t nobody = 65534;
    const bool asRoot = ::geteuid() == 0;
    const auto folder = dir.getChildFile ("user");
    ASSERT_TRUE (folder.createDirectory());
    ::chmod (folder.getFullPathName().toRawUTF8(), 0755);

    const auto in = folder.getChildFile ("in.wav");
    ASSERT_TRUE (input.copyFileTo (in));

    // No write permission at all, and write permission for the group but not the owner.
    const auto old = juce::String ("previous contents");
    const std::pair<const char*, mode_t> targets[] { { "locked.wav", 0444 }, { "group-writable.wav", 0464 } };

    for (const auto& [name, mode] : targets)
    {
        folder.getChildFile (name).replaceWithText (old);
        ::chmod (folder.getChildFile (name).getFullPathName().toRawUTF8(), mode);
    }

    juce::StringArray command;

    if (asRoot)
    {
        for (const auto& entry :
             juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            ASSERT_EQ (::chown (entry.getFile().getFullPathName().toRawUTF8(), nobody, nobody), 0);
        ASSERT_EQ (::chown (folder.getFullPathName().toRawUTF8(), nobody, nobody), 0);

        command = { "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--" };
        const auto probe = run ("setpriv", { "--reuid=65534", "--regid=65534", "--clear-groups", "--", "test", "-w",
                                             folder.getFullPathName(), "-a", "-x", VELMOR_RENDER_PATH });
        if (probe.exitCode != 0)
            GTEST_SKIP() << "running as root, and the user nobody cannot reach this folder or the renderer, or "
                            "setpriv is missing: the check needs an ordinary user ("
                         << probe.output << ")";
    }

    for (const auto& [name, mode] : targets)
    {
        SCOPED_TRACE (name);
        const auto target = folder.getChildFile (name);
        auto args = command;
        args.addArray ({ VELMOR_RENDER_PATH, in.getFullPathName(), target.getFullPathName() });
        const auto refused = run (args[0], juce::StringArray (args.begin() + 1, args.size() - 1));

        EXPECT_EQ (refused.exitCode, 1) << refused.output;
        EXPECT_TRUE (
            refused.output.contains ("cannot write output '" + target.getFullPathName() + "': the file is read-only"))
            << refused.output;
        EXPECT_EQ (target.loadFileAsString(), old);
        EXPECT_EQ (statOf (target).st_mode & 07777, mode);
    }

    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 3) << "no temporary file left";
}

TEST_F (RenderOutput, ASignalDuringTheRenderLeavesNoTemporaryFile)
{
    // Long enough at one sample per block to be caught in the middle.
    const auto longInput = writeSound ("long.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 48000, 48000 * 60);
    const auto output = dir.getChildFile ("out.wav");
    const auto log = dir.getChildFile ("log.txt");

    for (int signalNumber : { SIGINT, SIGTERM, SIGHUP })
    {
        SCOPED_TRACE (strsignal (signalNumber));
        const std::string program = VELMOR_RENDER_PATH;
        const std::string in = longInput.getFullPathName().toStdString(), out = output.getFullPathName().toStdString();
        const char* argv[] = { program.c_str(), in.c_str(), out.c_str(), "--block", "1", nullptr };

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC,
                                          0600);
        posix_spawn_file_actions_adddup2 (&actions, 1, 2);

        // The child starts with default signal handling, whatever this test runner has.
        posix_spawnattr_t attributes;
        posix_spawnattr_init (&attributes);
        sigset_t defaults;
        sigemptyset (&defaults);
        for (int s : { SIGINT, SIGTERM, SIGHUP })
            sigaddset (&defaults, s);
        posix_spawnattr_setsigdefault (&attributes, &defaults);
        posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGDEF);

        pid_t child = 0;
        ASSERT_EQ (posix_spawn (&child, program.c_str(), &actions, &attributes, const_cast<char**> (argv), environ), 0);
        posix_spawn_file_actions_destroy (&actions);
        posix_spawnattr_destroy (&attributes);

        // Waits until the temporary file is there and growing.
        bool seen = false;
        for (int i = 0; i < 2000 && ! seen; ++i)
        {
            for (const auto& name : strayFiles ({ "in.wav", "reference.wav", "long.wav", "log.txt" }))
                if (name.startsWith (".out.wav.") && dir.getChildFile (name).getSize() > 100000)
                    seen = true;

            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        EXPECT_TRUE (seen) << log.loadFileAsString();
        ::kill (child, signalNumber);

        int status = 0;
        ASSERT_EQ (::waitpid (child, &status, 0), child);
        EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == signalNumber) << "status " << status;
        EXPECT_FALSE (output.exists());
        EXPECT_EQ (strayFiles ({ "in.wav", "reference.wav", "long.wav", "log.txt" }), juce::StringArray());
    }
}
