// The user preset folder as every product sees it: what is listed, what names may do, and
// that nothing outside the folder or beyond a regular file is touched.

#include "tests/state/StateTestSupport.h"
#include "state/SafeFiles.h"
#include "state/StateDocument.h"
#include "state/UserPresetFolder.h"
#include "tests/support/PresetFileCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utime.h>

using namespace StateTest;

namespace
{
    // Even at its defaults this text names parameters. A document that names none is skipped by
    // the listing, as nothing.xml shows below.
    const std::string someState = stateDocumentText (ParameterValues {});

    // Keeps the listing's order, so comparing the result checks the sorting as well as the names.
    std::vector<std::string> namesIn (const UserPresetListing& listing)
    {
        std::vector<std::string> names;

        for (const auto& preset : listing.presets)
            names.push_back (preset.name);

        return names;
    }

    // Joins the reasons into one text, so a test can search for a piece without knowing which
    // entry holds it.
    std::string problemsOf (const UserPresetListing& listing)
    {
        std::string all;

        for (const auto& problem : listing.problems)
            all += problem + "\n";

        return all;
    }

    // The process's working folder, for the length of a test.
    struct WorkingFolder
    {
        // The old folder must be read before the change, as the destructor goes back to it.
        explicit WorkingFolder (const std::string& path)
        {
            previous = std::filesystem::current_path();
            std::filesystem::current_path (path);
        }
        ~WorkingFolder() { std::filesystem::current_path (previous); }
        std::filesystem::path previous;
    };
}

TEST (UserPresetFolder, ListsWhatTheNameRuleTakesAndSaysWhyTheRestIsSkipped)
{
    TemporaryFolder dir;

    for (const auto* name : { "Take 2.xml", "take 10.xml", " Spaced.xml", "default.xml", ".x.xml", "bad\xff.xml",
                              "01234567890123456789012345678901234567890123456789012345678901234.xml", "notes.txt" })
        writeBytes (dir / name, someState);

    // The padding alone fills the limit, so the valid state after it puts the file over. Its size
    // is then the only thing wrong with it.
    writeBytes (dir / "huge.xml", std::string (largestPresetFile, ' ') + someState);
    // Well-formed and with the right root, but without a parameter there is no sound to load.
    writeBytes (dir / "nothing.xml", "<PARAMS/>");
    writeBytes (dir / ".bwsave-abc123", someState); // another copy's save in progress
    ::mkdir ((dir / "folder.xml").c_str(), 0755);
    ::mkfifo ((dir / "fifo.xml").c_str(), 0644); // read blocking, it would hang the listing
    const bool haveDevice = makeZeroDevice (dir / "zero");
    ::symlink ("zero", (dir / "endless.xml").c_str());

    const auto listing = listUserPresets (dir.path);
    // An exact comparison, so any skipped file that slipped in would fail it. "Take 2" comes first
    // because 2 is less than 10.
    EXPECT_EQ (namesIn (listing), (std::vector<std::string> { "Take 2", "take 10" }));

    const auto problems = problemsOf (listing);
    // The entries for the invalid and the overlong name leave the name out and look for the reason
    // alone.
    for (const auto* skipped : { " Spaced.xml: skipped, the name starts or ends with a space",
                                 "default.xml: skipped, \"default\" is a factory preset",
                                 "skipped, the name is not valid UTF-8", "skipped, the name is longer than 64",
                                 "huge.xml: skipped, too large", "nothing.xml: skipped, names no Velmor parameter",
                                 "folder.xml: skipped, a folder", "fifo.xml: skipped, a FIFO" })
        EXPECT_TRUE (contains (problems, skipped)) << skipped << "\nin:\n" << problems;

    EXPECT_FALSE (contains (problems, ".x.xml")) << "hidden files are nobody's business";
    EXPECT_FALSE (contains (problems, "notes.txt"));

    if (haveDevice)
    {
        EXPECT_TRUE (contains (problems, "endless.xml: skipped, a device")) << problems;
    }
    else
        std::printf ("skipped the device case: this process may not make device nodes\n");
}

TEST (UserPresetFolder, NoNameLeadsOutOfTheFolder)
{
    TemporaryFolder dir, elsewhere;
    // Not created here: the first save that is taken has to make it.
    const auto folder = dir / "Presets";

    // What a name read as a path would reach: the working folder's "~z.xml" and "~.xml".
    writeBytes (elsewhere / "~z.xml", "decoy");
    writeBytes (elsewhere / "~.xml", "decoy");
    // Declared after the two folders and so destroyed before them: the process has left this
    // folder by the time it is removed.
    const WorkingFolder cwd (elsewhere.path);

    for (const auto& c : PresetFileCases::names)
    {
        SCOPED_TRACE (c.label);
        const auto problem = saveUserPresetFile (folder, c.name, ParameterValues {});
        // Taken names are really saved, so the folder now holds one file for each of them, "~" and
        // "~z" included. The steps below rely on that.
        EXPECT_EQ (problem.empty(), c.refusal == nullptr) << problem;
    }

    // Both would land outside the folder if joined to its path. The first is stopped by its
    // leading dot before its slash is looked at; the second starts harmlessly, so the slash is
    // what is reported.
    EXPECT_EQ (saveUserPresetFile (folder, "../Escaped", ParameterValues {}), "the name starts with a dot");
    EXPECT_EQ (saveUserPresetFile (folder, "x/../../Escaped", ParameterValues {}),
               "the name holds a slash or a backslash");

    // Both names exist after the loop, so the rename is refused rather than replacing "~".
    // Deleting "~" makes room, and the same rename then succeeds.
    EXPECT_EQ (renameUserPresetFile (folder, "~z", "~"), "a preset \"~\" exists already");
    EXPECT_EQ (deleteUserPresetFile (folder, "~"), "");
    EXPECT_EQ (renameUserPresetFile (folder, "~z", "~"), "");
    // The renamed file is in the preset folder, so "~" was taken as a plain name and not as a
    // path.
    EXPECT_EQ (kindAt (folder + "/~.xml"), (mode_t) S_IFREG);
    EXPECT_EQ (deleteUserPresetFile (folder, "~"), "");

    for (const auto& c : PresetFileCases::names)
    {
        // "~" and "~z" are gone already: one was deleted, the other renamed and then deleted.
        if (c.refusal == nullptr && std::string (c.name) != "~" && std::string (c.name) != "~z")
        {
            EXPECT_EQ (deleteUserPresetFile (folder, c.name), "") << c.label;
        }
    }

    EXPECT_EQ (entriesIn (folder), 0u);
    EXPECT_EQ (readBytes (elsewhere / "~z.xml"), "decoy");
    EXPECT_EQ (readBytes (elsewhere / "~.xml"), "decoy");
    EXPECT_EQ (entriesIn (elsewhere.path), 2u);
    // Only "Presets" itself. An escaped save would have left a second entry here.
    EXPECT_EQ (entriesIn (dir.path), 1u);
}

TEST (UserPresetFolder, TwoPresetsNeverDifferInCaseAlone)
{
    TemporaryFolder dir;
    EXPECT_EQ (saveUserPresetFile (dir.path, "Foo", ParameterValues {}), "");
    EXPECT_EQ (saveUserPresetFile (dir.path, "FOO", ParameterValues {}),
               "the user preset \"Foo\" differs from it only in case");
    // The clash check must leave out the preset being written, or no preset could be saved twice.
    EXPECT_EQ (saveUserPresetFile (dir.path, "Foo", ParameterValues {}), "") << "saving over itself";
    EXPECT_EQ (renameUserPresetFile (dir.path, "Foo", "FOO"), "") << "a new spelling of the same preset";
    EXPECT_EQ (saveUserPresetFile (dir.path, "bar", ParameterValues {}), "");
    // Here the name clashes with a different preset, so unlike the respelling above it is refused.
    EXPECT_EQ (renameUserPresetFile (dir.path, "FOO", "BAR"), "the user preset \"bar\" differs from it only in case");
    // "bar" before "FOO" shows the order ignoring case; by bytes the capital would come first. It
    // also shows that the refused calls changed nothing.
    EXPECT_EQ (namesIn (listUserPresets (dir.path)), (std::vector<std::string> { "bar", "FOO" }));
}

TEST (UserPresetFolder, ReadOnlyAndSpecialFilesAreLeftAsTheyAre)
{
    TemporaryFolder dir;
    writeBytes (dir / "Locked.xml", someState);
    ::chmod ((dir / "Locked.xml").c_str(), 0444);
    ::mkfifo ((dir / "Pipe.xml").c_str(), 0644);

    EXPECT_TRUE (contains (saveUserPresetFile (dir.path, "Locked", ParameterValues {}), "is read-only"));
    // Deleting a file needs write permission on the folder only, so the system would allow this.
    // The refusal has to come from the file's own mode.
    EXPECT_TRUE (contains (deleteUserPresetFile (dir.path, "Locked"), "is read-only"));
    EXPECT_EQ (readBytes (dir / "Locked.xml"), someState);

    // Saving names the kind of file it met, while deleting and renaming say only that it is not a
    // regular one.
    EXPECT_TRUE (contains (saveUserPresetFile (dir.path, "Pipe", ParameterValues {}), "is a FIFO"));
    EXPECT_TRUE (contains (deleteUserPresetFile (dir.path, "Pipe"), "is not a regular file"));
    EXPECT_TRUE (contains (renameUserPresetFile (dir.path, "Pipe", "Tube"), "is not a regular file"));
    EXPECT_EQ (kindAt (dir / "Pipe.xml"), (mode_t) S_IFIFO);
    // Still the two files made above: no "Tube.xml" and no temporary left by a refused save.
    EXPECT_EQ (entriesIn (dir.path), 2u);
}

TEST (UserPresetFolder, WhatAKilledSaveLeftIsNeverListedAndIsRemovedOnceStale)
{
    TemporaryFolder dir;
    writeBytes (dir / "Keep.xml", someState);
    writeBytes (dir / ".bwsave-Ab12Cd", "<PARAMS><PARAM id=\"wear\"");
    // An hour back is old enough to count as stale, while the second file, written just now, could
    // belong to a save still running.
    const auto longAgo = std::time (nullptr) - 3600;
    const utimbuf old { longAgo, longAgo };
    ::utime ((dir / ".bwsave-Ab12Cd").c_str(), &old);
    writeBytes (dir / ".bwsave-Ef34Gh", "<PARAMS>");

    // Listing does the clean-up itself: no other call stands between writing the leftovers and
    // finding the old one gone.
    EXPECT_EQ (namesIn (listUserPresets (dir.path)), (std::vector<std::string> { "Keep" }));
    EXPECT_EQ (kindAt (dir / ".bwsave-Ab12Cd"), 0u);
    EXPECT_EQ (kindAt (dir / ".bwsave-Ef34Gh"), (mode_t) S_IFREG);
}
