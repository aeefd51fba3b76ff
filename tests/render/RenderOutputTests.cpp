// Where the output goes: what the name points to is written as the user meant, nothing else is
// replaced, and no temporary file survives a failure or an interruption.

#include "tests/render/RenderTestSupport.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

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
    // A FIFO with a reader on the other end: a WAV goes in as it renders, its header saying
    // "length unknown" as a stream's does, with the samples of a file render; a type that
    // completes its header at the end (AIFF) arrives whole, the same bytes as a file render.
    const auto aiffReference = dir.getChildFile ("reference.aiff");
    ASSERT_EQ (runRender ({ input.getFullPathName(), aiffReference.getFullPathName() }).exitCode, 0);

    for (const auto* name : { "pipe", "pipe.aiff" })
    {
        SCOPED_TRACE (name);
        const auto fifo = dir.getChildFile (name);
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

        if (fifo.hasFileExtension ("aiff"))
        {
            EXPECT_TRUE (received == bytesOf (aiffReference));
            continue;
        }

        ASSERT_GT (received.getSize(), 44u);
        const auto* header = static_cast<const unsigned char*> (received.getData());
        EXPECT_EQ (std::memcmp (header, "RIFF\xff\xff\xff\xffWAVE", 12), 0);
        const auto streamed = writeBytes ("streamed.wav", received);
        EXPECT_TRUE (sameSamples (streamed, reference));
    }

    // A null device of our own, made like /dev/null (character device 1, 3).
    const auto device = dir.getChildFile ("null");
    if (::mknod (device.getFullPathName().toRawUTF8(), S_IFCHR | 0666, makedev (1, 3)) != 0)
        GTEST_SKIP() << "cannot make a device node here (not root?)";

    const auto toDevice = runRender ({ input.getFullPathName(), device.getFullPathName() });
    EXPECT_EQ (toDevice.exitCode, 0) << toDevice.output;
    EXPECT_TRUE (S_ISCHR (statOf (device).st_mode));
    EXPECT_EQ (
        strayFiles ({ "in.wav", "reference.wav", "reference.aiff", "pipe", "pipe.aiff", "streamed.wav", "null" }),
        juce::StringArray());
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

namespace
{
    // Starts the renderer on a long input at one sample per block, with every signal at its
    // default unless the caller ignores it (as nohup does), and waits until its temporary
    // file is there and growing.
    class Interrupted : public RenderOutput
    {
    protected:
        void SetUp() override
        {
            RenderOutput::SetUp();
            longInput = writeSound ("long.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 48000, 48000 * 60);
            output = dir.getChildFile ("out.wav");
            log = dir.getChildFile ("log.txt");
        }

        pid_t start (bool hangUpIgnored)
        {
            const std::string program = VELMOR_RENDER_PATH;
            const std::string in = longInput.getFullPathName().toStdString();
            const std::string out = output.getFullPathName().toStdString();
            std::vector<const char*> argv { program.c_str(), in.c_str(), out.c_str(), "--block", "1", nullptr };

            if (hangUpIgnored)
                argv.insert (argv.begin(), "nohup");

            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init (&actions);
            posix_spawn_file_actions_addopen (&actions, 1, log.getFullPathName().toRawUTF8(),
                                              O_WRONLY | O_CREAT | O_TRUNC, 0600);
            posix_spawn_file_actions_adddup2 (&actions, 1, 2);

            posix_spawnattr_t attributes;
            posix_spawnattr_init (&attributes);
            sigset_t defaults;
            sigfillset (&defaults);
            posix_spawnattr_setsigdefault (&attributes, &defaults);
            sigset_t none;
            sigemptyset (&none);
            posix_spawnattr_setsigmask (&attributes, &none);
            posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

            pid_t child = 0;
            const int spawned =
                posix_spawnp (&child, argv[0], &actions, &attributes, const_cast<char**> (argv.data()), environ);
            posix_spawn_file_actions_destroy (&actions);
            posix_spawnattr_destroy (&attributes);
            EXPECT_EQ (spawned, 0);

            bool seen = false;
            for (int i = 0; i < 2000 && ! seen && spawned == 0; ++i)
            {
                for (const auto& name : strayFiles (ownFiles))
                    if (name.startsWith (".out.wav.") && dir.getChildFile (name).getSize() > 100000)
                        seen = true;

                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }

            EXPECT_TRUE (seen) << log.loadFileAsString();
            return spawned == 0 ? child : -1;
        }

        juce::File longInput, output, log;
        const juce::StringArray ownFiles { "in.wav", "reference.wav", "long.wav", "log.txt" };
    };
}

TEST_F (Interrupted, EverySignalThatEndsTheRenderRemovesItsTemporaryFile)
{
    for (int signalNumber : { SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGRTMIN + 3 })
    {
        SCOPED_TRACE (strsignal (signalNumber));
        const auto child = start (false);
        ASSERT_GT (child, 0);
        ::kill (child, signalNumber);

        int status = 0;
        ASSERT_EQ (::waitpid (child, &status, 0), child);
        EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == signalNumber) << "status " << status;
        EXPECT_FALSE (output.exists());
        EXPECT_EQ (strayFiles (ownFiles), juce::StringArray());
    }
}

// Under nohup a hang-up is ignored: the render goes on, and still cleans up when ended otherwise.
TEST_F (Interrupted, ARenderUnderNohupSurvivesAHangUp)
{
    const auto child = start (true);
    ASSERT_GT (child, 0);
    ::kill (child, SIGHUP);
    std::this_thread::sleep_for (std::chrono::milliseconds (300));

    int status = 0;
    EXPECT_EQ (::waitpid (child, &status, WNOHANG), 0) << "still rendering after SIGHUP, status " << status;

    ::kill (child, SIGTERM);
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGTERM) << "status " << status;
    EXPECT_EQ (strayFiles (ownFiles), juce::StringArray());
}
