#include "editor/PresetDialog.h"

#include <gtest/gtest.h>

// A typed name reaches the preset bar without the blanks around it, so " Kick " and "Kick"
// are the same preset.
TEST (PresetDialog, AnswersWithTheTypedNameTrimmed)
{
    const juce::String initial ("Untitled");
    juce::String answered;
    PresetDialog dialog ("Save preset", "Name", &initial, "SAVE",
                         [&] (bool ok, const juce::String& name) { answered = ok ? name : "(cancelled)"; });
    dialog.nameField.setText ("  Kick Crunch \t");
    dialog.answer (true);
    EXPECT_EQ (answered, "Kick Crunch");
}
