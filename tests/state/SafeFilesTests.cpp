// Reading and writing the product's files: a failed write never costs the old file, nothing
// but a regular file is read or replaced, and temporary files stay hidden and get cleaned up.

#include "tests/state/StateTestSupport.h"
#include "state/SafeFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <utime.h>

using namespace StateTest;

namespace
{
    // Runs the body in a child process and returns its exit status (-1 when a signal ended it),
    // for cases that change limits, mounts or the user.
    template <typename Body>
    int inChildProcess (Body body)
    {
        const auto child = ::fork();

        // _exit ends the child here. It must not run on into the rest of the test, where
        // TemporaryFolder's destructor would delete the folder the parent still uses, nor flush
        // output buffers copied by the fork.
        if (child == 0)
            ::_exit (body());

        int status = 0;
        ::waitpid (child, &status, 0);
        return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }

    // The bodies return 0 for success and 1 for failure, so a third status lets the parent tell
    // "could not be tried" from both.
    constexpr int skipped = 77;

    const std::string oldText = "<PARAMS><PARAM id=\"wear\" value=\"12\"/></PARAMS>\n";
    const std::string bigText (100000, 'x');
}

TEST (SafeWrite, ReplacesTheFileWholeAndKeepsItsPermissions)
{
    TemporaryFolder dir;
    const auto file = dir / "Keep.xml";
    writeBytes (file, oldText);
    ::chmod (file.c_str(), 0600);

    // An empty string means success; anything else is the reason for the failure.
    EXPECT_EQ (writeFileSafely (file, "new"), "");
    EXPECT_EQ (readBytes (file), "new");
    struct stat info
    {
    };
    ::stat (file.c_str(), &info);
    // The mask drops the file type bits that st_mode also carries, leaving the permissions alone
    // to compare.
    EXPECT_EQ (info.st_mode & 07777, 0600u);
    EXPECT_EQ (entriesIn (dir.path), 1u) << "no temporary file stays";

    EXPECT_EQ (writeFileSafely (dir / "Fresh.xml", "fresh"), "");
    EXPECT_EQ (readBytes (dir / "Fresh.xml"), "fresh");
}

TEST (SafeWrite, UnderAFileSizeLimitTheOldFileStaysWholeAndTheProcessLives)
{
    TemporaryFolder dir;
    const auto file = dir / "Keep.xml";
    writeBytes (file, oldText);

    // A write past the limit raises SIGXFSZ, which ends a process that does not hold it back.
    const auto status = inChildProcess (
        [&]
        {
            // The limit belongs to the process, which is why a child sets it: in the parent it
            // would bind the tests that follow. At 100 bytes the old text fits, while bigText's
            // 100000 bytes cannot.
            const rlimit limit { 100, RLIM_INFINITY };
            ::setrlimit (RLIMIT_FSIZE, &limit);
            const auto problem = writeFileSafely (file, bigText);
            return contains (problem, "cannot be written") ? 0 : 1;
        });

    // If SIGXFSZ ended the child, inChildProcess would return -1, so this tells a killed process
    // from a reported failure.
    EXPECT_EQ (status, 0) << "the write must fail with a reason, not end the process";
    EXPECT_EQ (readBytes (file), oldText);
    // One entry means the half-written temporary file was removed after the failure too.
    EXPECT_EQ (entriesIn (dir.path), 1u);
}

TEST (SafeWrite, OnAFullDiskTheOldFileStaysWhole)
{
    TemporaryFolder dir;
    const auto disk = dir / "disk";
    ::mkdir (disk.c_str(), 0755);

    // A 64 KiB tmpfs in a mount namespace of the child's own: nothing shows outside it.
    const auto status = inChildProcess (
        [&]
        {
            // The order matters. unshare gives the child its own namespace first, then making "/"
            // private stops mounts from spreading back to the parent's, and only then is the tmpfs
            // mounted. The first step to fail ends the chain, so nothing is mounted in the shared
            // namespace.
            if (::unshare (CLONE_NEWNS) != 0 || ::mount ("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount ("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
                return skipped;

            const auto file = disk + "/Keep.xml";
            writeBytes (file, oldText);
            // 200000 bytes against a disk of 65536, so the space runs out during the write
            // whatever the old file takes.
            const auto problem = writeFileSafely (file, std::string (200000, 'x'));
            // This has to be looked at inside the child: the tmpfs exists only in its namespace,
            // and the parent would see an empty folder.
            const bool kept = readBytes (file) == oldText && entriesIn (disk) == 1;
            return contains (problem, "No space left") && kept ? 0 : 1;
        });

    if (status == skipped)
        GTEST_SKIP() << "this machine lets the test mount no tmpfs (needs root and mount namespaces)";

    EXPECT_EQ (status, 0);
}

TEST (SafeWrite, NothingButARegularFileIsReplaced)
{
    TemporaryFolder dir;
    ::mkdir ((dir / "folder.xml").c_str(), 0755);
    ::mkfifo ((dir / "fifo.xml").c_str(), 0644);
    ::symlink ("fifo.xml", (dir / "link-to-fifo.xml").c_str());

    const int listening = ::socket (AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const auto socketPath = dir / "socket.xml";
    // Copying one byte less than the array holds leaves the last byte at the zero it was
    // initialised to, so the path stays terminated.
    socketPath.copy (address.sun_path, sizeof (address.sun_path) - 1);
    // bind is what creates the socket's file in the folder, so without it the socket case would
    // have nothing to refuse.
    ASSERT_EQ (::bind (listening, reinterpret_cast<const sockaddr*> (&address), sizeof (address)), 0);

    const bool haveDevice = makeZeroDevice (dir / "device.xml");

    const struct
    {
        const char* name;
        // What kindAt reports, which uses lstat and does not follow links. The link therefore
        // stays S_IFLNK here, although its refusal speaks of the FIFO it leads to.
        mode_t kind;
        const char* problem;
    } cases[] = {
        { "folder.xml", S_IFDIR, "is a folder" },     { "fifo.xml", S_IFIFO, "is a FIFO" },
        { "link-to-fifo.xml", S_IFLNK, "is a FIFO" }, { "socket.xml", S_IFSOCK, "is a socket" },
        { "device.xml", S_IFCHR, "is a device" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        if (c.kind == S_IFCHR && ! haveDevice)
        {
            std::printf ("skipped the device case: this process may not make device nodes\n");
            continue;
        }

        EXPECT_EQ (writeFileSafely (dir / c.name, "text"), c.problem);
        EXPECT_EQ (kindAt (dir / c.name), c.kind) << "left as it was";
    }

    // The loop looked at the FIFO before the link's turn came. This looks again, after a write was
    // tried through the link.
    EXPECT_EQ (kindAt (dir / "fifo.xml"), (mode_t) S_IFIFO);
    ::close (listening);
}

TEST (SafeWrite, AReadOnlyFileIsLeftAsItIsForRootAndForAnyoneElse)
{
    TemporaryFolder dir;
    const auto file = dir / "Locked.xml";
    writeBytes (file, oldText);
    ::chmod (file.c_str(), 0444);

    // Root may open a 0444 file for writing, and replacing a file by rename needs write permission
    // on the folder only. The refusal must therefore come from the file's mode, not from a failing
    // system call.
    EXPECT_EQ (writeFileSafely (file, "new"), "is read-only");
    EXPECT_EQ (readBytes (file), oldText);

    // Writable by its owner only, seen by another user who may write the folder.
    ::chmod (file.c_str(), 0644);
    ::chmod (dir.path.c_str(), 0777);

    // The checks above have run by now, so only the second half is skipped.
    if (::geteuid() != 0)
        GTEST_SKIP() << "the other-user case needs root to drop privileges";

    const auto status = inChildProcess (
        [&]
        {
            // The group goes first: once the user is no longer root, the process may not change
            // its group any more.
            if (::setgid (65534) != 0 || ::setuid (65534) != 0)
                return skipped;

            // The folder is 0777, so this user could create a temporary file and rename it over
            // the target. The file's 0644 mode, which gives others no write access, is what must
            // stop it.
            return writeFileSafely (file, "new") == "is read-only" ? 0 : 1;
        });

    EXPECT_EQ (status, 0);
    EXPECT_EQ (readBytes (file), oldText);
    EXPECT_EQ (entriesIn (dir.path), 1u);
}

TEST (SafeWrite, ASymbolicLinkIsWrittenThroughAndStays)
{
    TemporaryFolder dir;
    ::mkdir ((dir / "elsewhere").c_str(), 0755);
    writeBytes (dir / "elsewhere/real.settings", oldText);
    ::symlink ("elsewhere/real.settings", (dir / "Velmor.settings").c_str());

    EXPECT_EQ (writeFileSafely (dir / "Velmor.settings", "new"), "");
    // A plain rename onto the link's own path would have put a regular file in its place.
    EXPECT_EQ (kindAt (dir / "Velmor.settings"), (mode_t) S_IFLNK);
    EXPECT_EQ (readBytes (dir / "elsewhere/real.settings"), "new");
    // The link's text is relative, and it is resolved against the folder holding the link, not the
    // working folder.
    EXPECT_EQ (finalLinkTarget (dir / "Velmor.settings"), dir / "elsewhere/real.settings");
}

TEST (SafeWrite, TemporaryFilesAreHiddenShortAndOnlyStaleOnesOfOursAreRemoved)
{
    TemporaryFolder dir;

    // A name at the file system's limit: the temporary file beside it must still fit.
    const auto longest = std::string (251, 'n') + ".xml";
    EXPECT_EQ (writeFileSafely (dir / longest, "text"), "");

    // Each differs from the stale one in a single respect: one is new, one has a name of another
    // shape, one is a symbolic link. Only the first may go.
    const auto stale = dir / ".bwsave-abc123", fresh = dir / ".bwsave-def456", other = dir / ".bwsave-notes.txt",
               link = dir / ".bwsave-lnk123";
    for (const auto& path : { stale, fresh, other })
        writeBytes (path, "half");
    ::symlink (longest.c_str(), link.c_str());

    const auto twoHoursAgo = std::time (nullptr) - 7200;
    const utimbuf old { twoHoursAgo, twoHoursAgo };
    ::utime (stale.c_str(), &old);
    ::utime (other.c_str(), &old);
    // utime follows links and would age the long-named file instead. utimensat with
    // AT_SYMLINK_NOFOLLOW ages the link itself, so being recent cannot be why it survives.
    const timespec oldTimes[2] { { twoHoursAgo, 0 }, { twoHoursAgo, 0 } };
    ::utimensat (AT_FDCWD, link.c_str(), oldTimes, AT_SYMLINK_NOFOLLOW);

    EXPECT_TRUE (isSafeWriteTemporaryName (".bwsave-abc123"));
    EXPECT_FALSE (isSafeWriteTemporaryName ("bwsave-abc123"));

    removeStaleTemporaryFiles (dir.path);
    EXPECT_EQ (kindAt (stale), 0u) << "a save killed long ago";
    EXPECT_EQ (kindAt (fresh), (mode_t) S_IFREG) << "another copy's save in progress";
    EXPECT_EQ (kindAt (other), (mode_t) S_IFREG) << "not ours";
    EXPECT_EQ (kindAt (link), (mode_t) S_IFLNK) << "not a file we wrote";
}

TEST (RegularFileRead, OnlyARegularFileUpToItsLimitIsReadAndNothingWaits)
{
    TemporaryFolder dir;
    writeBytes (dir / "exact", std::string (1000, 'a'));
    writeBytes (dir / "over", std::string (1001, 'a'));
    ::mkdir ((dir / "folder").c_str(), 0755);
    ::mkfifo ((dir / "fifo").c_str(), 0644); // no writer: opening it blocking would wait for ever
    const bool haveDevice = makeZeroDevice (dir / "zero");
    ::symlink ("zero", (dir / "link-to-zero").c_str());

    // The limit is inclusive: 1000 bytes pass a limit of 1000, and 1001 do not.
    EXPECT_EQ (readRegularFile (dir / "exact", 1000).bytes.size(), 1000u);
    EXPECT_TRUE (contains (readRegularFile (dir / "over", 1000).problem, "is too large"));
    EXPECT_EQ (readRegularFile (dir / "folder", 1000).problem, "is a folder");
    EXPECT_EQ (readRegularFile (dir / "fifo", 1000).problem, "is a FIFO");
    // A file that is not there has a flag of its own, so a caller can tell it from one that was
    // refused.
    EXPECT_TRUE (readRegularFile (dir / "missing", 1000).missing);

    if (! haveDevice)
        GTEST_SKIP() << "the device cases need a process that may make device nodes (root)";

    // An endless device behind a link is refused before a byte is read.
    EXPECT_EQ (readRegularFile (dir / "link-to-zero", 1000).problem, "is a device");
}

// A writer that streams into the temporary itself: nothing reaches the target before commit,
// an abandoned write leaves the old file alone, and a new file gets the mode asked for.
TEST (SafeReplacement, StreamedBytesReachTheTargetOnlyOnCommit)
{
    TemporaryFolder dir;
    const auto file = dir / "take.wav";
    writeBytes (file, oldText);
    ::chmod (file.c_str(), 0640);

    {
        // The inner scope ends without a commit, so the destructor has to clean up.
        SafeReplacement replacement;
        ASSERT_EQ (replacement.begin (file, ".take.wav.velmor-"), "");
        // rfind with position 0 tests for a prefix. The temporary lies in the target's own folder,
        // which keeps both on one file system, as a rename needs.
        EXPECT_EQ (replacement.temporaryPath().rfind (dir / ".take.wav.velmor-", 0), 0u);
        EXPECT_EQ (::write (replacement.descriptor(), "half", 4), 4);
        EXPECT_EQ (readBytes (file), oldText);
    }
    EXPECT_EQ (readBytes (file), oldText) << "abandoned";
    EXPECT_EQ (entriesIn (dir.path), 1u) << "its temporary removed";

    SafeReplacement replacement;
    ASSERT_EQ (replacement.begin (file), "");
    EXPECT_EQ (::write (replacement.descriptor(), "new", 3), 3);
    EXPECT_EQ (replacement.commit(), "");
    EXPECT_EQ (readBytes (file), "new");
    struct stat info
    {
    };
    ::stat (file.c_str(), &info);
    EXPECT_EQ (info.st_mode & 07777, 0640u) << "the old file's mode kept";

    const auto fresh = dir / "fresh.wav";
    // The same object starts again after its commit. Nothing is written this time, so the commit
    // leaves an empty file, and with no old file to copy a mode from, the 0600 given here applies.
    ASSERT_EQ (replacement.begin (fresh, SafeReplacement::defaultPrefix, 0600), "");
    EXPECT_EQ (replacement.commit(), "");
    ::stat (fresh.c_str(), &info);
    EXPECT_EQ (info.st_mode & 07777, 0600u);
    // Just take.wav and fresh.wav: neither commit left a temporary behind.
    EXPECT_EQ (entriesIn (dir.path), 2u);
}
