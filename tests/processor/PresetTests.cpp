// The factory bank, user preset files, the preset manager (loading as one undoable step,
// the modified mark, A/B) and the plug-ins' programs.

#include "tests/processor/ProcessorTestSupport.h"
#include "processor/PresetManager.h"
#include "model/PresetTable.h"
#include "state/PresetNames.h"
#include "tests/support/PresetFileCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
    using ProcessorTestSupport::plain;
    using ProcessorTestSupport::setPlain;

    // A temporary folder that exists as long as the object does and is deleted with all it holds.
    // Declare it before any PresetManager that uses it, so that the manager is destroyed first.
    struct PresetFolder
    {
        PresetFolder() { folder.createDirectory(); }
        ~PresetFolder() { folder.deleteRecursively(); }

        // The bytes as given: no conversion that could mend a broken file. Joined, not
        // getChildFile, which reads a leading "~" as a home folder.
        juce::File write (const juce::String& fileName, const std::string& bytes) const
        {
            juce::File file (folder.getFullPathName() + "/" + fileName);
            file.replaceWithData (bytes.data(), bytes.size());
            return file;
        }

        // The random part of the name keeps two folders in one test, or two test runs at once,
        // apart. The member is initialised before the constructor's body, which creates the folder
        // on disk.
        const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                      .getChildFile ("velmor-presets-" + juce::Uuid().toString());
    };

    // Gesture starts, value changes and gesture ends as a host hears them, in order.
    struct PresetGestureLog : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
        {
            events.push_back ({ 's', index });
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
        {
            events.push_back ({ 'b', index });
        }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
        {
            events.push_back ({ 'e', index });
        }

        // Kind and parameter index: 'b' for a gesture's start, 's' for a value set, 'e' for its
        // end. One list for all parameters keeps the order between them, which separate lists
        // would lose.
        std::vector<std::pair<char, int>> events;
    };

    // Gives the preset document as plain bytes, which the bad-file cases can cut short or put
    // padding in front of before PresetFolder::write stores them.
    std::string stateXmlOf (const PresetValues& values)
    {
        return presetXmlText (values).toStdString();
    }
}

TEST (FactoryPresets, AreEightToTwelveDistinctLegalSettings)
{
    EXPECT_GE (numFactoryPresets, 8);
    EXPECT_LE (numFactoryPresets, 12);

    std::set<std::string> names;
    std::set<std::vector<float>> settings;

    for (const auto& preset : factoryPresets)
    {
        SCOPED_TRACE (preset.name);
        // Names are compared in lower case, so two that differ only in case count as duplicates.
        EXPECT_TRUE (names.insert (juce::String (preset.name).toLowerCase().toStdString()).second);
        EXPECT_NE (presetNameProblem (preset.name).find ("factory preset"),
                   std::string::npos); // usable as a name, and taken

        std::vector<float> values;
        for (const auto& info : parameterTable)
        {
            const auto v = presetValue (preset, info.id);
            EXPECT_GE (v, info.minimum) << info.id;
            EXPECT_LE (v, info.maximum) << info.id;
            // The grid is counted from 0. With a step of 0.1, 24.5 gives 245 and passes, while
            // 24.55 gives 245.5 and is half a step off. The tolerance absorbs float rounding in
            // the division.
            EXPECT_NEAR (v / info.step, std::round (v / info.step), 1.0e-3f) << info.id; // on the step grid
            values.push_back (v);
        }
        // The whole row of values is the key: presets may share some values, but not all of them.
        EXPECT_TRUE (settings.insert (values).second);
    }

    // The lookup gives a pointer into the bank itself, or null. It is case-sensitive, although the
    // names must also differ without regard to case.
    EXPECT_EQ (findFactoryPreset ("Worn Portable"), &factoryPresets[4]);
    EXPECT_EQ (findFactoryPreset ("worn portable"), nullptr);
}

TEST (PresetManager, LoadingAPresetIsOneUndoableStep)
{
    VelmorProcessor processor;
    PresetGestureLog log;
    processor.addListener (&log);

    const auto& target = factoryPresets[2]; // differs from the defaults in every parameter
    processor.presets.loadFactory (2);
    processor.removeListener (&log);

    for (const auto& info : parameterTable)
        EXPECT_FLOAT_EQ (plain (processor, info.id), presetValue (target, info.id)) << info.id;

    // Every changed parameter's gesture opens before the first change and closes after the last.
    std::set<int> begun, changed, ended;
    // The phase may only stay or rise. The events b b s s e e give 0 0 1 1 2 2; one parameter
    // finished before the next begins, b s e b, falls from 2 to 0 and fails.
    int phase = 0; // beginning, changing, ending
    for (const auto& [kind, index] : log.events)
    {
        const auto eventPhase = kind == 'b' ? 0 : (kind == 's' ? 1 : 2);
        EXPECT_LE (phase, eventPhase) << "a gesture began after a change, or a change came after an end";
        phase = eventPhase;
        (kind == 'b' ? begun : kind == 's' ? changed : ended).insert (index);
    }
    // Only values that really change are reported, so a preset sharing a value with the defaults
    // would fall short of the table's size here.
    EXPECT_EQ (changed.size(), std::size (parameterTable));
    EXPECT_EQ (begun, changed);
    EXPECT_EQ (ended, changed);

    // Loading what the controls hold already changes nothing and opens no gesture.
    log.events.clear();
    processor.addListener (&log);
    processor.presets.loadFactory (2);
    processor.removeListener (&log);
    EXPECT_TRUE (log.events.empty());
}

TEST (PresetManager, TheFactoryBankIsThePluginsPrograms)
{
    VelmorProcessor processor;
    ASSERT_EQ (processor.getNumPrograms(), numFactoryPresets);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    for (int i = 0; i < numFactoryPresets; ++i)
        EXPECT_EQ (processor.getProgramName (i), factoryPresets[i].name);
    // One past the last program gives an empty name, not a failure.
    EXPECT_EQ (processor.getProgramName (numFactoryPresets), "");

    // Choosing a program goes through the processor's own preset manager, so the controls and the
    // current name follow it as well as the program number.
    processor.setCurrentProgram (6);
    EXPECT_EQ (processor.getCurrentProgram(), 6);
    EXPECT_FLOAT_EQ (plain (processor, "drive"), presetValue (factoryPresets[6], "drive"));
    EXPECT_EQ (processor.presets.currentName(), factoryPresets[6].name);

    processor.setCurrentProgram (-1); // out of range: nothing
    processor.setCurrentProgram (numFactoryPresets);
    EXPECT_EQ (processor.getCurrentProgram(), 6);
}

TEST (UserPresets, AreTheStatesXmlAndComeBackAsSaved)
{
    PresetFolder dir;
    VelmorProcessor processor;
    setPlain (processor, "wear", 61.5f);
    setPlain (processor, "tape", 2.0f);
    // This manager works on the same processor but on the temporary folder, so what it saves
    // disappears with the test.
    PresetManager presets (processor, dir.folder);

    ASSERT_TRUE (presets.saveAs ("Night Drive").wasOk());
    const auto file = dir.folder.getChildFile ("Night Drive.xml");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (presets.currentName(), "Night Drive");
    EXPECT_TRUE (presets.currentIsUser());

    // The file is the same document as the processor's state, so either reads the other.
    const auto text = file.loadFileAsString();
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (text), block);
    VelmorProcessor other;
    other.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (plain (other, "wear"), 61.5f);
    EXPECT_FLOAT_EQ (plain (other, "tape"), 2.0f);

    // The control is moved away first, so that 61.5 can only come back from the saved preset.
    // Saving has made it the current one, so currentIndex() is its place in the list that load()
    // takes.
    setPlain (processor, "wear", 10.0f);
    presets.load (presets.currentIndex());
    EXPECT_FLOAT_EQ (plain (processor, "wear"), 61.5f);
}

TEST (UserPresets, BadFilesAreSkippedWithAMessageAndTheRestLoad)
{
    PresetFolder dir;
    // The values stand in the parameter table's order: wobble 10, wear 20, mix 30, tape 1, drive
    // 40. The indices into values below rely on it.
    const PresetValues some { 10.0f, 20.0f, 30.0f, 1.0f, 40.0f };
    dir.write ("b good.xml", stateXmlOf (some));

    std::string deep;
    // Forty opening tags and no closing one, so the document is both deeply nested and incomplete.
    for (int i = 0; i < 40; ++i)
        deep += "<PARAMS>";

    struct Bad
    {
        const char* file;
        std::string text;
    };
    // Each file is meant to fail for a reason of its own. The first is cut off after 40 bytes,
    // "twice" repeats an attribute, which XML forbids, and "latin1" holds a byte that is not valid
    // UTF-8 before a space. "nothing of ours" is sound XML but names no known parameter, and the
    // last has good content under a name that is taken.
    const Bad bad[] = {
        { "cut.xml", stateXmlOf (some).substr (0, 40) },
        { "not xml.xml", "wobble=25" },
        { "other root.xml", "<STATE><PARAM id=\"wear\" value=\"5\"/></STATE>" },
        { "twice.xml", "<PARAMS><PARAM id=\"wear\" value=\"5\" value=\"6\"/></PARAMS>" },
        { "deep.xml", deep },
        { "latin1.xml", "<PARAMS><PARAM id=\"wear\" value=\"5\"/><!-- \xe9 --></PARAMS>" },
        { "nothing of ours.xml", "<PARAMS><PARAM id=\"volume\" value=\"5\"/></PARAMS>" },
        { "Default.xml", stateXmlOf (some) }, // a factory preset's name
    };

    for (const auto& b : bad)
        dir.write (b.file, b.text);

    // The 16-byte comment repeated 5000 times puts 80,000 bytes in front of a valid document, so
    // its size alone is the reason to refuse it.
    dir.write ("huge.xml", juce::String::repeatedString ("<!-- padding -->", 5000).toStdString() + stateXmlOf (some));
    dir.write ("a notes.txt", "not a preset");
    dir.write (".hidden.xml", stateXmlOf (some)); // left alone, like every hidden file
    // The root is in lower case and is still accepted. Wobble is not a number, wear is missing and
    // drive is good, which gives one value of each kind to check below.
    dir.write ("c also good.xml",
               "<params><PARAM id=\"wobble\" value=\"nan\"/><PARAM id=\"drive\" value=\"7\"/></params>");

    const auto scan = scanUserPresets (dir.folder);
    ASSERT_EQ (scan.presets.size(), 2u);
    EXPECT_EQ (scan.presets[0].name, "b good");
    EXPECT_EQ (scan.presets[0].values, some);

    // Not named, or not a number: the parameter's default.
    EXPECT_EQ (scan.presets[1].name, "c also good");
    EXPECT_FLOAT_EQ (scan.presets[1].values[0], parameterDefault ("wobble"));
    EXPECT_FLOAT_EQ (scan.presets[1].values[1], parameterDefault ("wear"));
    EXPECT_FLOAT_EQ (scan.presets[1].values[4], 7.0f);

    // Eight bad files and huge.xml make nine messages. The text file and the hidden one must add
    // none, so a scan that complained about them would fail here.
    EXPECT_EQ (scan.problems.size(), (int) std::size (bad) + 1);
    for (const auto& b : bad)
        EXPECT_TRUE (scan.problems.joinIntoString ("\n").contains (b.file)) << b.file;
    EXPECT_TRUE (scan.problems.joinIntoString ("\n").contains ("huge.xml: skipped, too large"));
}

TEST (UserPresets, EveryKindOfNameIsTakenOrRefusedAndNoneLeavesTheFolder)
{
    PresetFolder dir, elsewhere;
    VelmorProcessor processor;
    PresetManager presets (processor, dir.folder);

    // Where a name read as a path would lead: the working folder's "~z.xml".
    elsewhere.write ("~z.xml", "decoy");
    const auto previous = juce::File::getCurrentWorkingDirectory();
    elsewhere.folder.setAsCurrentWorkingDirectory();

    for (const auto& c : PresetFileCases::names)
    {
        SCOPED_TRACE (c.label);
        const auto name = juce::String::fromUTF8 (c.name);
        const auto saved = presets.saveAs (name);

        // A case with a refusal must fail with that text in its message; a null refusal means that
        // the name must be accepted.
        if (c.refusal != nullptr)
        {
            EXPECT_TRUE (saved.getErrorMessage().contains (c.refusal)) << saved.getErrorMessage();
            continue;
        }

        ASSERT_TRUE (saved.wasOk()) << saved.getErrorMessage();
        EXPECT_EQ (presets.currentName(), name);
        // Renaming away and back uses the name as both the source and the target of a rename. The
        // delete then empties the folder, so no name meets a file left by the one before.
        EXPECT_TRUE (presets.renameCurrent ("Renamed").wasOk());
        EXPECT_TRUE (presets.renameCurrent (name).wasOk());
        EXPECT_TRUE (presets.deleteCurrent().wasOk());
    }

    // The working directory belongs to the whole process, so it is put back before the folder it
    // points to is deleted at the end of the test.
    previous.setAsCurrentWorkingDirectory();
    // Directories are counted too, so a subfolder made from a name with a slash in it would show.
    EXPECT_EQ (dir.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles),
               0);
    EXPECT_EQ (juce::File (elsewhere.folder.getFullPathName() + "/~z.xml").loadFileAsString(), "decoy");
}

TEST (UserPresets, OddValuesReadAsEveryProductReadsThem)
{
    PresetFolder dir;

    // The document is joined by hand so that the odd text reaches the reader unchanged. A null
    // text leaves the value attribute out altogether, which is a different case from an empty one.
    const auto documentOf = [] (const PresetFileCases::OddValue& c)
    {
        return std::string ("<PARAMS><PARAM id=\"") + c.id + "\"" +
               (c.text != nullptr ? std::string (" value=\"") + c.text + "\"" : std::string()) + "/></PARAMS>";
    };

    for (const auto& c : PresetFileCases::oddValues)
        dir.write (juce::String (c.label) + ".xml", documentOf (c));

    VelmorProcessor processor;
    // Made after the files are written, so that its list already holds them.
    PresetManager presets (processor, dir.folder);

    for (const auto& c : PresetFileCases::oddValues)
    {
        SCOPED_TRACE (c.label);
        const auto& entries = presets.entries();
        const auto entry =
            std::find_if (entries.begin(), entries.end(), [&] (const auto& e) { return e.name == c.label; });
        ASSERT_NE (entry, entries.end());

        // As a user preset: every parameter it does not name at its default.
        presets.loadFactory (2);
        // The distance from the start of entries is the index load() expects. Factory preset 2,
        // loaded just before, differs from the defaults in every parameter, so a value left over
        // from it would show up in the loop below.
        presets.load ((int) (entry - entries.begin()));
        EXPECT_NEAR (plain (processor, c.id), c.expected, 1.0e-3f);
        for (const auto& info : parameterTable)
        {
            if (std::strcmp (info.id, c.id) != 0)
            {
                EXPECT_FLOAT_EQ (plain (processor, info.id), info.defaultValue) << info.id;
            }
        }

        // As a host's state block: the others keep their values.
        presets.loadFactory (2);
        const auto odd = documentOf (c);
        juce::MemoryOutputStream block;
        // Lays out by hand the kind of block copyXmlToBinary makes: a marker, a length, the text
        // and a closing zero byte. The length written counts that zero, so 60 bytes of text give
        // 61. Building an XmlElement first would mean parsing the odd text before the processor
        // sees it.
        block.writeInt (0x21324356);
        block.writeInt ((int) odd.size() + 1);
        block.write (odd.data(), odd.size());
        block.writeByte (0);
        processor.setStateInformation (block.getData(), (int) block.getDataSize());
        EXPECT_NEAR (plain (processor, c.id), c.expected, 1.0e-3f);
        for (const auto& info : parameterTable)
        {
            if (std::strcmp (info.id, c.id) != 0)
            {
                EXPECT_FLOAT_EQ (plain (processor, info.id), presetValue (factoryPresets[2], info.id)) << info.id;
            }
        }
    }
}

TEST (UserPresets, RenameNeverOverwritesAndDeleteRemovesTheFile)
{
    PresetFolder dir;
    VelmorProcessor processor;
    PresetManager presets (processor, dir.folder);
    ASSERT_TRUE (presets.saveAs ("One").wasOk());
    ASSERT_TRUE (presets.saveAs ("Two").wasOk());

    // The refused rename must leave "Two", the last one saved, as the current preset, because the
    // next rename starts from it.
    EXPECT_TRUE (presets.renameCurrent ("One").failed()); // taken
    EXPECT_TRUE (presets.renameCurrent ("Three").wasOk());
    EXPECT_EQ (presets.currentName(), "Three");
    EXPECT_TRUE (dir.folder.getChildFile ("One.xml").existsAsFile());
    EXPECT_FALSE (dir.folder.getChildFile ("Two.xml").existsAsFile());

    EXPECT_TRUE (presets.deleteCurrent().wasOk());
    EXPECT_FALSE (dir.folder.getChildFile ("Three.xml").existsAsFile());
    // With its file gone the preset must not stay current, or a later rename or delete would act
    // on a file that no longer exists.
    EXPECT_FALSE (presets.currentIsUser());

    presets.loadFactory (2);
    EXPECT_TRUE (presets.renameCurrent ("Mine").failed()); // factory presets stay
    EXPECT_TRUE (presets.deleteCurrent().failed());
}

TEST (PresetManager, NextAndPreviousRunThroughFactoryThenUserPresetsRoundTheEnds)
{
    PresetFolder dir;
    writeUserPreset (dir.folder, "Zed", { 1.0f, 2.0f, 3.0f, 0.0f, 4.0f });
    VelmorProcessor processor;
    PresetManager presets (processor, dir.folder);

    // New controls hold the values of "Default", entry 0, so one step back wraps round to the last
    // entry. User presets follow the factory ones, which makes that "Zed"; one step on from there
    // wraps to entry 0 again.
    presets.step (-1);
    EXPECT_EQ (presets.currentName(), "Zed");
    EXPECT_FLOAT_EQ (plain (processor, "mix"), 3.0f);
    presets.step (1);
    EXPECT_EQ (presets.currentName(), "Default");
    presets.step (1);
    EXPECT_EQ (presets.currentName(), factoryPresets[1].name);
}

TEST (PresetManager, FromNoPresetNextIsTheFirstAndPreviousTheLast)
{
    PresetFolder dir;
    VelmorProcessor processor;
    PresetManager presets (processor, dir.folder);

    // Deleting the current user preset leaves the controls on no preset.
    const auto toNoPreset = [&]
    {
        // Controls that hold a preset's values are shown under its name, so this wobble has to be
        // one that no factory preset uses. Otherwise the index would not be -1 after the delete.
        setPlain (processor, "wobble", 77.7f);
        ASSERT_TRUE (presets.saveAs ("Gone").wasOk());
        ASSERT_TRUE (presets.deleteCurrent().wasOk());
        ASSERT_EQ (presets.currentIndex(), -1);
    };

    toNoPreset();
    presets.step (1);
    EXPECT_EQ (presets.currentName(), factoryPresets[0].name);

    toNoPreset();
    // Plain wrap-around arithmetic would miss here: with ten entries, -1 less 1 is -2, which wraps
    // to 8 instead of the last entry, 9. No user preset is left, so the last entry is a factory
    // one.
    presets.step (-1);
    EXPECT_EQ (presets.currentName(), factoryPresets[numFactoryPresets - 1].name);
}

TEST (PresetManager, ControlsThatHoldAUserPresetsValuesShowItsName)
{
    PresetFolder dir;
    const PresetValues mine { 11.0f, 22.0f, 33.0f, 2.0f, 44.0f };
    ASSERT_TRUE (writeUserPreset (dir.folder, "Mine", mine).wasOk());
    VelmorProcessor processor;
    PresetManager presets (processor, dir.folder);
    presets.loadFactory (3);

    // Sets the controls one at a time, as a user would, without telling the manager. It still has
    // factory preset 3 as current until refresh() compares the values.
    for (size_t i = 0; i < mine.size(); ++i)
        setPlain (processor, parameterTable[i].id, mine[i]);

    EXPECT_TRUE (presets.refresh());
    EXPECT_EQ (presets.currentName(), "Mine");
    EXPECT_TRUE (presets.currentIsUser());
    EXPECT_FALSE (presets.isModified());
}

TEST (PresetManager, TheMarkFollowsTheControlsAndARestoredStateFindsItsPreset)
{
    PresetFolder dir;
    VelmorProcessor processor;
    PresetManager presets (processor, dir.folder);
    presets.loadFactory (3);
    // refresh() reports whether anything shown has changed. Loading has already brought the name
    // and the mark up to date, so there is nothing to report.
    EXPECT_FALSE (presets.refresh());

    setPlain (processor, "wobble", 50.0f);
    EXPECT_TRUE (presets.refresh());
    EXPECT_TRUE (presets.isModified());
    // An edit that matches no other preset keeps the name it started from and only adds the mark.
    EXPECT_EQ (presets.currentName(), factoryPresets[3].name);

    // A state that holds another preset's values, as a host restores it.
    VelmorProcessor source;
    source.presets.loadFactory (7);
    juce::MemoryBlock state;
    source.getStateInformation (state);
    processor.setStateInformation (state.getData(), (int) state.getSize());
    // The state went straight into the processor, past this manager, so the name is found only
    // now, by matching the restored values.
    presets.refresh();
    EXPECT_EQ (presets.currentName(), factoryPresets[7].name);
    EXPECT_FALSE (presets.isModified());
}

TEST (PresetManager, ABKeepsTwoSettingsAndCopiesTheActiveOne)
{
    PresetFolder dir;
    VelmorProcessor processor;
    PresetManager presets (processor, dir.folder);

    presets.loadFactory (4);
    presets.switchSlot(); // B starts as A
    EXPECT_EQ (presets.activeSlot(), 1);
    EXPECT_EQ (presets.currentName(), factoryPresets[4].name);

    // Loads into B only. The switch that follows must keep these values for B while it brings back
    // A's, preset 4, together with their name.
    presets.loadFactory (8);
    presets.switchSlot();
    EXPECT_EQ (presets.activeSlot(), 0);
    EXPECT_FLOAT_EQ (plain (processor, "wobble"), presetValue (factoryPresets[4], "wobble"));
    EXPECT_EQ (presets.currentName(), factoryPresets[4].name);

    presets.switchSlot();
    EXPECT_FLOAT_EQ (plain (processor, "wobble"), presetValue (factoryPresets[8], "wobble"));
    EXPECT_EQ (presets.currentName(), factoryPresets[8].name);

    // A's settings onto B: switching back and forth then changes nothing.
    presets.switchSlot();
    // Copies from the active slot, now A with preset 4, over B's preset 8. The wobble read after
    // the next switch is therefore preset 4's; a copy in the other direction would give preset
    // 8's.
    presets.copyToOtherSlot();
    presets.switchSlot();
    EXPECT_FLOAT_EQ (plain (processor, "wobble"), presetValue (factoryPresets[4], "wobble"));
}
