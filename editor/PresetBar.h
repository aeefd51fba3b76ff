#pragma once

#include "editor/PresetDialog.h"
#include "processor/EditHistory.h"
#include "processor/PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// The strip above the faceplate: the current preset's name (a click lists the presets),
// previous and next, SAVE, RENAME and DELETE for user presets, and the A/B slots with their
// copy button. Drawn by the kit's look-and-feel; everything it does goes through the
// processor's PresetManager, so it shows what a host's program change did too. Each load,
// switch or copy is one step of the edit history. The keyboard reaches every part of it (Tab
// order), and the name well opens the list with Return, Space or Down.
class PresetBar : public juce::Component, private juce::ChangeListener
{
public:
    PresetBar (PresetManager& presetsToShow, EditHistory& historyToRecordIn);
    ~PresetBar() override;

    // Shows the manager's current name, mark, slot and which buttons apply.
    void refresh();

    // Picks up controls that left (or found) a preset; the editor calls it on its tick.
    void tick();

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The list of presets and the actions, as the name well shows it; the menu's result goes
    // to handleMenuResult.
    juce::PopupMenu buildMenu();
    void handleMenuResult (int result);
    void showMenu();

    // Its controls in Tab order.
    std::vector<juce::Component*> tabOrder();

    // The dialogs: a name to save under or rename to, and the question before a delete or a
    // replace. One at a time, inside the editor's window.
    void askForSaveName();
    void askForRename();
    void askToDelete();

    struct NameWell : public juce::Component, public juce::SettableTooltipClient
    {
        NameWell();
        void paint (juce::Graphics& g) override;
        void mouseDown (const juce::MouseEvent&) override;
        bool keyPressed (const juce::KeyPress& key) override;
        void focusGained (FocusChangeType) override { repaint(); }
        void focusLost (FocusChangeType) override { repaint(); }

        juce::String text;
        bool modified = false;
        std::function<void()> onClick;
    };

    NameWell name;
    juce::TextButton previousButton { "<" }, nextButton { ">" }, saveButton { "SAVE" }, renameButton { "RENAME" },
        deleteButton { "DELETE" }, slotA { "A" }, slotB { "B" }, copyButton { "COPY" };
    std::unique_ptr<PresetDialog> dialog;

    // Menu results beyond the presets' (which are entry index + 1).
    enum MenuCommand
    {
        saveCommand = 10000,
        renameCommand,
        deleteCommand,
    };

    static constexpr int height = 26;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void openDialog (const juce::String& title, const juce::String& message, const juce::String* initialName,
                     const juce::String& okText, std::function<void (const juce::String&)> onOk);
    void showProblem (const juce::String& title, const juce::String& message);
    void save (const juce::String& chosenName);

    PresetManager& presets;
    EditHistory& history;
    std::unique_ptr<PresetDialog> answeredDialog; // kept until the next, as its button may still be running

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};
