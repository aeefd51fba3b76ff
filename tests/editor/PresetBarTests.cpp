// The preset bar on a real editor: stepping, the list, the modified mark, the dialogs that
// save, rename and delete user presets, and the A/B slots.

#include "tests/editor/EditorTestSupport.h"
#include "editor/VelmorEditor.h"

#include <gtest/gtest.h>

namespace
{
    // Runs the bar with a real processor and editor and with real preset files on disk, so the
    // tests can check both what the bar shows and what was written.
    struct PresetBarTest : ::testing::Test
    {
        PresetBarTest()
        {
            // The folder is on disk before the processor and editor are built, and tests can put
            // files in it directly.
            folder.createDirectory();
            processor = std::make_unique<VelmorProcessor>();
            editor = std::make_unique<VelmorEditor> (*processor);
        }

        ~PresetBarTest() override
        {
            // The editor goes before the processor it refers to. Both are reset by hand because
            // members are otherwise destroyed only after this body, when the files would already
            // have been deleted under them.
            editor.reset();
            processor.reset();
            // Removes the parent folder with everything in it, so no user preset from one test is
            // found by the next.
            home.deleteRecursively();
        }

        float value (const char* id) const { return processor->parameters.getRawParameterValue (id)->load(); }
        PresetBar& bar() { return editor->presetBar; }

        // Answers the open dialog: the name to type (if it asks for one) and the button.
        void answer (const juce::String& name, bool ok)
        {
            EditorTestSupport::pumpMessages(); // a button's click arrives as a message
            // A failed ASSERT returns from this helper only; the calling test carries on with its
            // next line.
            ASSERT_NE (bar().dialog, nullptr);
            if (bar().dialog->asksForName())
                bar().dialog->nameField.setText (name);
            // Answering may close the dialog or bring up another one, such as a question or an
            // error. The messages are run afterwards so the caller sees the dialog that follows,
            // and must fetch bar().dialog anew.
            bar().dialog->answer (ok);
            EditorTestSupport::pumpMessages();
        }

        // The user preset folder the test main set up ($XDG_DATA_HOME/Velmor/Presets).
        const juce::File folder = userPresetFolder();
        // Built from folder, so it has to stay declared after it.
        const juce::File home = folder.getParentDirectory();
        std::unique_ptr<VelmorProcessor> processor;
        std::unique_ptr<VelmorEditor> editor;
    };
}

TEST_F (PresetBarTest, NextAndPreviousLoadTheFactoryPresetsRoundTheEnds)
{
    EXPECT_EQ (bar().name.text, "Default");
    EXPECT_FALSE (bar().name.modified);

    // triggerClick only posts the click; nothing has changed until the messages are run.
    bar().nextButton.triggerClick();
    EditorTestSupport::pumpMessages();
    EXPECT_EQ (bar().name.text, factoryPresets[1].name);
    EXPECT_FLOAT_EQ (value ("wobble"), presetValue (factoryPresets[1], "wobble"));
    EXPECT_FLOAT_EQ (value ("tape"), presetValue (factoryPresets[1], "tape"));

    // Two steps back from preset 1: the first reaches preset 0, the second wraps round to the last
    // one.
    bar().previousButton.triggerClick();
    bar().previousButton.triggerClick();
    EditorTestSupport::pumpMessages();
    EXPECT_EQ (bar().name.text, factoryPresets[numFactoryPresets - 1].name);
    EXPECT_FLOAT_EQ (value ("wear"), presetValue (factoryPresets[numFactoryPresets - 1], "wear"));

    // Factory presets cannot be renamed or deleted.
    EXPECT_FALSE (bar().renameButton.isEnabled());
    EXPECT_FALSE (bar().deleteButton.isEnabled());
}

TEST_F (PresetBarTest, TheNameIsMarkedOnceAKnobLeavesThePresetAndTheMarkGoesWhenItComesBack)
{
    auto& knob = editor->wearKnob;
    knob.keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    // Called by hand so the bar compares the controls with the preset now, without waiting for a
    // timer.
    editor->onTick();
    EXPECT_EQ (bar().name.text, "Default");
    EXPECT_TRUE (bar().name.modified);

    // One step up and one down bring Wear from 30 to 31 and back to 30. The mark depends on the
    // present values, not on whether a knob was ever touched.
    knob.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    editor->onTick();
    EXPECT_FALSE (bar().name.modified);

    // Controls that come to hold another preset's values show its name.
    for (const auto& info : parameterTable)
    {
        // Every parameter is set before the tick, because a preset is recognised only when all its
        // values match. Preset values are in the parameter's own units and must be converted to
        // 0..1 for the host call.
        auto* parameter = processor->parameters.getParameter (info.id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (presetValue (factoryPresets[3], info.id)));
    }
    editor->onTick();
    EXPECT_EQ (bar().name.text, factoryPresets[3].name);
    EXPECT_FALSE (bar().name.modified);
}

TEST_F (PresetBarTest, TheListHasTheFactoryBankTheUserPresetsAndTheActions)
{
    writeUserPreset (folder, "Mine", factoryPresetValues (factoryPresets[2]));
    // An XML file cut off in the middle, which cannot be parsed. It has to appear in the list as a
    // disabled entry instead of vanishing or spoiling the rest.
    folder.getChildFile ("broken.xml").replaceWithText ("<PARAMS><PARAM id=\"wear\"");

    const auto menu = bar().buildMenu();
    juce::StringArray items, disabled;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // Separators and headings cannot be chosen, so they belong in neither list.
        if (item.isSeparator || item.isSectionHeader)
            continue;
        (item.isEnabled ? items : disabled).add (item.text);
    }

    for (const auto& preset : factoryPresets)
        EXPECT_TRUE (items.contains (preset.name)) << preset.name;
    EXPECT_TRUE (items.contains ("Mine"));
    EXPECT_TRUE (items.contains ("Save as..."));
    EXPECT_TRUE (disabled.contains ("Rename...")); // the current preset is a factory one
    // StringArray::contains compares whole entries. Joining them first allows the entry to hold
    // more text than the file name.
    EXPECT_TRUE (disabled.joinIntoString ("|").contains ("broken.xml"));

    // Choosing the user preset from the list loads it.
    bar().handleMenuResult (numFactoryPresets + 1);
    EditorTestSupport::pumpMessages();
    EXPECT_EQ (bar().name.text, "Mine");
    EXPECT_FLOAT_EQ (value ("drive"), presetValue (factoryPresets[2], "drive"));
    EXPECT_TRUE (bar().renameButton.isEnabled());
}

// One preset is taken through its whole life, so each stage needs the file and the current name
// that the stage before it left behind.
TEST_F (PresetBarTest, SaveRenameAndDeleteGoThroughTheirDialogs)
{
    processor->parameters.getParameter ("drive")->setValueNotifyingHost (0.42f);

    bar().saveButton.triggerClick();
    EditorTestSupport::pumpMessages();
    ASSERT_NE (bar().dialog, nullptr);
    EXPECT_EQ (bar().dialog->getParentComponent(), editor.get()); // inside the window, over all of it
    EXPECT_EQ (bar().dialog->getBounds(), editor->getLocalBounds());
    EXPECT_TRUE (bar().dialog->asksForName());
    answer ("Kick Crunch", true);

    const auto file = folder.getChildFile ("Kick Crunch.xml");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (bar().name.text, "Kick Crunch");
    EXPECT_FALSE (bar().name.modified);
    juce::String problem;
    const auto saved = readUserPresetFile (file, problem);
    ASSERT_TRUE (saved.has_value()) << problem;
    // Saved values are read by position, and drive is at position 4. It was set to 0.42 of its
    // range, hence 42, with room for rounding to a tenth.
    EXPECT_NEAR ((*saved)[4], 42.0f, 0.051f);

    // A cancelled dialog does nothing; a bad name is refused with a message.
    bar().renameButton.triggerClick();
    answer ("Other", false);
    EXPECT_TRUE (file.existsAsFile());
    bar().renameButton.triggerClick();
    // A slash would make the name a path, so it is refused. The refusal arrives as a new dialog in
    // place of the one just answered.
    answer ("a/b", true);
    ASSERT_NE (bar().dialog, nullptr);
    EXPECT_TRUE (bar().dialog->getTitleText().startsWith ("Not renamed")) << bar().dialog->getTitleText();
    // Dismisses the message. The empty name is typed nowhere, since answer() fills the field only
    // when the dialog asks for a name.
    answer ({}, true);
    EXPECT_TRUE (file.existsAsFile());

    bar().renameButton.triggerClick();
    answer ("Snare Crunch", true);
    // A rename must leave one file, not two: the old name is gone and the new one is there.
    EXPECT_FALSE (file.existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("Snare Crunch.xml").existsAsFile());
    EXPECT_EQ (bar().name.text, "Snare Crunch");

    bar().deleteButton.triggerClick();
    // Deleting also waits for a confirmation, so the file is still there until this answer.
    answer ({}, true);
    EXPECT_FALSE (folder.getChildFile ("Snare Crunch.xml").existsAsFile());
    // With its file gone the preset is no longer the current user preset, so there is nothing left
    // to delete.
    EXPECT_FALSE (bar().deleteButton.isEnabled());
    EXPECT_NEAR (value ("drive"), 42.0f, 0.051f); // the controls stay as they were
}

TEST_F (PresetBarTest, SavingOverAnotherUserPresetAsksFirst)
{
    writeUserPreset (folder, "Taken", factoryPresetValues (factoryPresets[5]));
    processor->parameters.getParameter ("mix")->setValueNotifyingHost (0.5f);

    bar().saveButton.triggerClick();
    answer ("Taken", true);
    ASSERT_NE (bar().dialog, nullptr);
    EXPECT_EQ (bar().dialog->getTitleText(), "Replace preset");
    // Declining must leave the file alone, so mix, at position 2, still has the value of factory
    // preset 5 and not the 50 set on the control.
    answer ({}, false);
    juce::String problem;
    EXPECT_FLOAT_EQ ((*readUserPresetFile (folder.getChildFile ("Taken.xml"), problem))[2],
                     presetValue (factoryPresets[5], "mix"));

    bar().saveButton.triggerClick();
    // The first answer gives the name and the second agrees to the replacement; only then is the
    // file written.
    answer ("Taken", true);
    answer ({}, true);
    EXPECT_NEAR ((*readUserPresetFile (folder.getChildFile ("Taken.xml"), problem))[2], 50.0f, 0.051f);
}

TEST_F (PresetBarTest, ASaveThatFailsSaysWhyInTheWindowAndKeepsTheOldPreset)
{
    writeUserPreset (folder, "Taken", factoryPresetValues (factoryPresets[5]));
    const juce::File taken (folder.getFullPathName() + "/Taken.xml");
    const auto before = taken.loadFileAsString();
    // The contents were read beforehand, so the comparison further down can show that the failed
    // save left every character as it was.
    taken.setReadOnly (true);
    processor->parameters.getParameter ("mix")->setValueNotifyingHost (0.5f);

    bar().saveButton.triggerClick();
    answer ("Taken", true);
    answer ({}, true); // yes, replace it
    ASSERT_NE (bar().dialog, nullptr);
    EXPECT_EQ (bar().dialog->getTitleText(), "Not saved");
    EXPECT_TRUE (bar().dialog->getMessageText().contains ("is read-only")) << bar().dialog->getMessageText();
    answer ({}, true);
    EXPECT_EQ (taken.loadFileAsString(), before);
    // Writing is allowed again before the next part, so the refusal there can only be due to the
    // name.
    taken.setReadOnly (false);

    // A name that differs from another user preset's in case only.
    bar().saveButton.triggerClick();
    answer ("TAKEN", true);
    ASSERT_NE (bar().dialog, nullptr);
    // No replace question comes first here: the name is refused outright, even though it is not an
    // exact match.
    EXPECT_EQ (bar().dialog->getTitleText(), "Not saved");
    EXPECT_TRUE (bar().dialog->getMessageText().contains ("differs from it only in case"))
        << bar().dialog->getMessageText();
    answer ({}, true);
    // This check presumes a file system that keeps TAKEN.xml and Taken.xml apart; otherwise the
    // existing file would answer to both names.
    EXPECT_FALSE (juce::File (folder.getFullPathName() + "/TAKEN.xml").exists());
}

TEST_F (PresetBarTest, ABSwitchesBetweenTwoSettingsAndCopiesOneOntoTheOther)
{
    EXPECT_TRUE (bar().slotA.getToggleState());
    processor->parameters.getParameter ("wobble")->setValueNotifyingHost (0.8f);

    bar().slotB.triggerClick(); // B starts as a copy of A
    EditorTestSupport::pumpMessages();
    EXPECT_TRUE (bar().slotB.getToggleState());
    EXPECT_FALSE (bar().slotA.getToggleState());
    EXPECT_NEAR (value ("wobble"), 80.0f, 0.051f);

    // From here the slots differ: A holds 80 and B holds 10. Switching to A and back must return
    // each value, which shows that a slot is stored when it is left.
    processor->parameters.getParameter ("wobble")->setValueNotifyingHost (0.1f);
    bar().slotA.triggerClick();
    EditorTestSupport::pumpMessages();
    EXPECT_NEAR (value ("wobble"), 80.0f, 0.051f);
    bar().slotB.triggerClick();
    EditorTestSupport::pumpMessages();
    EXPECT_NEAR (value ("wobble"), 10.0f, 0.051f);

    // Copy puts B's settings into A.
    EXPECT_EQ (bar().copyButton.getTooltip(), "Copy B to A");
    // The active slot is the source. Slot A held 80 before this, so reading 10 after the switch
    // proves that the copy replaced it.
    bar().copyButton.triggerClick();
    bar().slotA.triggerClick();
    EditorTestSupport::pumpMessages();
    EXPECT_NEAR (value ("wobble"), 10.0f, 0.051f);
}

TEST_F (PresetBarTest, PaintedBarShowsTheNameInItsWell)
{
    bar().nextButton.triggerClick();
    EditorTestSupport::pumpMessages();
    const auto image = EditorTestSupport::snapshot (*editor);
    // The snapshot is in editor coordinates, so the name's area is converted before its pixels are
    // scanned.
    const auto well = editor->getLocalArea (&bar().name, bar().name.getLocalBounds());

    // Light text pixels in the dark well, and the accent triangle at its right end.
    int light = 0, accent = 0;
    for (int y = well.getY(); y < well.getBottom(); ++y)
        for (int x = well.getX(); x < well.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            light += c.getBrightness() > 0.7f ? 1 : 0;
            accent += EditorTestSupport::colourDistance (c, juce::Colour (0xfff56b0f)) < 40.0f ? 1 : 0;
        }
    // The limits are low pixel counts, so the check does not depend on the exact shape of the
    // letters or the triangle.
    EXPECT_GT (light, 40);
    EXPECT_GT (accent, 5);
}
