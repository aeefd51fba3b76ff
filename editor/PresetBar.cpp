/*
 * Turns clicks, keys and menu choices on the strip into calls on the shared PresetManager, and
 * shows what that manager reports. Commands run one way and display the other: a handler changes
 * the manager, and refresh() rereads its name, mark and slot when the manager broadcasts a change
 * or tick() finds one. Loading, stepping, switching slots and copying each run under an
 * EditHistory::Step, while saving, renaming and deleting do not. Those three go through
 * openDialog(), which returns at once and delivers the answer later to a callback, and that
 * callback may open a further dialog.
 */
#include "editor/PresetBar.h"

#include "kit/BwKeyboardFocus.h"
#include "kit/BwLookAndFeel.h"

PresetBar::PresetBar (PresetManager& presetsToShow, EditHistory& historyToRecordIn)
    : presets (presetsToShow),
      history (historyToRecordIn)
{
    name.onClick = [this] { showMenu(); };
    name.setTooltip ("Choose a preset");
    addAndMakeVisible (name);

    // COPY has no tip here because its wording depends on the active slot; the refresh() at the
    // end of the constructor fills it in.
    const std::pair<juce::TextButton*, const char*> buttons[] = {
        { &previousButton, "Previous preset" },
        { &nextButton, "Next preset" },
        { &saveButton, "Save the current settings as a user preset" },
        { &renameButton, "Rename this user preset" },
        { &deleteButton, "Delete this user preset" },
        { &slotA, "Settings A: click to switch to them" },
        { &slotB, "Settings B: click to switch to them" },
        { &copyButton, "" },
    };

    for (auto& [button, tip] : buttons)
    {
        button->setTooltip (tip);
        BwKeyboardFocus::takeFocusFromKeysOnly (*button);
        addAndMakeVisible (*button);
    }

    previousButton.onClick = [this]
    {
        // The step is a named local so that it lives until the handler returns. An unnamed
        // temporary would be destroyed before the preset changed.
        const EditHistory::Step step (history);
        presets.step (-1);
    };
    nextButton.onClick = [this]
    {
        const EditHistory::Step step (history);
        presets.step (1);
    };
    saveButton.onClick = [this] { askForSaveName(); };
    renameButton.onClick = [this] { askForRename(); };
    deleteButton.onClick = [this] { askToDelete(); };
    slotA.onClick = [this]
    {
        const EditHistory::Step step (history);
        // switchSlot() takes no target, so without this test a click on A while A is active would
        // leave it for B.
        if (presets.activeSlot() != 0)
            presets.switchSlot();
    };
    slotB.onClick = [this]
    {
        const EditHistory::Step step (history);
        if (presets.activeSlot() != 1)
            presets.switchSlot();
    };
    copyButton.onClick = [this]
    {
        const EditHistory::Step step (history);
        presets.copyToOtherSlot();
    };

    // The listener hears only of later changes, so the first display needs its own refresh().
    presets.addChangeListener (this);
    refresh();
}

PresetBar::~PresetBar()
{
    // The bar holds only a reference to the manager, which must not be left calling a destroyed
    // listener.
    presets.removeChangeListener (this);
}

void PresetBar::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refresh();
}

void PresetBar::tick()
{
    // Repaints only when the manager reports a difference, so an idle tick draws nothing.
    if (presets.refresh())
        refresh();
}

void PresetBar::refresh()
{
    const auto user = presets.currentIsUser();
    // Text and mark are plain fields of the well, so changing them shows nothing until the repaint
    // below.
    name.text = presets.currentName();
    name.modified = presets.isModified();
    name.repaint();

    renameButton.setEnabled (user);
    deleteButton.setEnabled (user);

    const auto active = presets.activeSlot();
    // Without dontSendNotification, setting the highlight would count as a click and run the
    // slot's onClick from inside a refresh.
    slotA.setToggleState (active == 0, juce::dontSendNotification);
    slotB.setToggleState (active == 1, juce::dontSendNotification);
    copyButton.setTooltip (active == 0 ? "Copy A to B" : "Copy B to A");
}

void PresetBar::paint (juce::Graphics& g)
{
    if (auto* kit = dynamic_cast<BwLookAndFeel*> (&getLookAndFeel()))
        kit->drawPresetBar (g, getLocalBounds().toFloat());
    else
        g.fillAll (juce::Colour (0xff191613));
}

void PresetBar::resized()
{
    // In the bar's design size (the window's width, 26 high); the right end is left to the
    // frame's update pill.
    auto area = getLocalBounds().reduced (10, 3);
    // Each call cuts its width and gap off the left of the same rectangle, so the order of the
    // calls is the order on the strip.
    auto take = [&area] (juce::Component& c, int width, int gapAfter)
    {
        c.setBounds (area.removeFromLeft (width));
        area.removeFromLeft (gapAfter);
    };

    // The margin of 10 puts this button at 10 to 32, and the name at 36 to 246. The widths and
    // gaps add up so that COPY ends at 578.
    take (previousButton, 22, 4);
    take (name, 210, 4);
    take (nextButton, 22, 10);
    take (saveButton, 48, 4);
    take (renameButton, 62, 4);
    take (deleteButton, 62, 18);
    take (slotA, 22, 2);
    take (slotB, 22, 4);
    take (copyButton, 48, 0);
}

std::vector<juce::Component*> PresetBar::tabOrder()
{
    // Follows the order on screen; the editor puts its own controls after these.
    return {
        &previousButton, &name, &nextButton, &saveButton, &renameButton, &deleteButton, &slotA, &slotB, &copyButton
    };
}

PresetBar::NameWell::NameWell()
{
    BwKeyboardFocus::takeFocusFromKeysOnly (*this);
}

void PresetBar::NameWell::paint (juce::Graphics& g)
{
    if (auto* kit = dynamic_cast<BwLookAndFeel*> (&getLookAndFeel()))
    {
        kit->drawPresetName (g, getLocalBounds().toFloat(), text, modified, isMouseOver (true));

        if (hasKeyboardFocus (false))
            kit->drawFocusRing (g, getLocalBounds().toFloat().reduced (1.0f), 3.0f);
    }
}

bool PresetBar::NameWell::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();

    // A key with a modifier is passed up unused, so the editor still gets its undo and redo
    // shortcuts while the well has the focus.
    if (key.getModifiers().isAnyModifierKeyDown() ||
        (code != juce::KeyPress::returnKey && code != juce::KeyPress::spaceKey && code != juce::KeyPress::downKey))
        return false;

    if (onClick)
        onClick();

    return true;
}

void PresetBar::NameWell::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

juce::PopupMenu PresetBar::buildMenu()
{
    // Rescanning comes before the list and the current index are read, so both describe the same
    // entries.
    presets.rescan();
    const auto& entries = presets.entries();
    const auto current = presets.currentIndex();

    juce::PopupMenu menu;
    menu.addSectionHeader ("Factory");

    for (int i = 0; i < (int) entries.size(); ++i)
    {
        // Factory presets come first in the list, so the user heading belongs just before index
        // numFactoryPresets. With no user presets the loop never gets there, and the block after
        // it adds the heading.
        if (i == numFactoryPresets)
            menu.addSectionHeader ("User");

        // Ids start at 1 because a menu dismissed without a choice returns 0: entry 0 has id 1,
        // and handleMenuResult() loads 1 - 1 = 0. They stay clear of the commands while there are
        // fewer than 10000 entries.
        menu.addItem (i + 1, entries[(size_t) i].name, true, i == current);
    }

    if ((int) entries.size() == numFactoryPresets)
    {
        menu.addSectionHeader ("User");
        menu.addItem (-1, "(none yet: SAVE keeps the current settings)", false, false);
    }

    // Keeps only what follows the last slash, or the whole text when it has none. The line is
    // disabled, so it can't be chosen.
    for (const auto& problem : presets.problems())
        menu.addItem (-1, "Skipped " + problem.fromLastOccurrenceOf ("/", false, false), false, false);

    menu.addSeparator();
    menu.addItem (saveCommand, "Save as...");
    menu.addItem (renameCommand, "Rename...", presets.currentIsUser());
    menu.addItem (deleteCommand, "Delete...", presets.currentIsUser());
    return menu;
}

void PresetBar::handleMenuResult (int result)
{
    // The command ids are positive too, so they must be tested before the general case that treats
    // a result as a preset. A dismissed menu gives 0 and matches nothing.
    if (result == saveCommand)
        askForSaveName();
    else if (result == renameCommand)
        askForRename();
    else if (result == deleteCommand)
        askToDelete();
    else if (result > 0)
    {
        const EditHistory::Step step (history);
        presets.load (result - 1);
    }
}

void PresetBar::showMenu()
{
    // In the kit's colours: a menu draws with the framework's own look unless it is given one.
    auto menu = buildMenu();
    menu.setLookAndFeel (&getLookAndFeel());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&name),
                        [safe = juce::Component::SafePointer<PresetBar> (this)] (int result)
                        {
                            // The menu is answered later, and the bar may have been deleted with
                            // its editor by then.
                            if (safe == nullptr)
                                return;

                            // The list's window is gone, and the X server does not always
                            // ask for what it covered: the whole window is painted afresh.
                            if (auto* window = safe->getTopLevelComponent())
                                window->repaint();

                            safe->handleMenuResult (result);
                        });
}

void PresetBar::openDialog (const juce::String& title, const juce::String& message, const juce::String* initialName,
                            const juce::String& okText, std::function<void (const juce::String&)> onOk)
{
    auto* window = getTopLevelComponent();

    // A null initialName means no name field. Assigning here destroys a dialog that is still open,
    // which keeps them to one at a time.
    dialog = std::make_unique<PresetDialog> (title, message, initialName, okText,
                                             [this, onOk = std::move (onOk)] (bool ok, const juce::String& chosen)
                                             {
                                                 // The answered dialog stays alive until the next one: its button is still on the stack.
                                                 answeredDialog = std::move (dialog);

                                                 // The move above has emptied dialog, so onOk can
                                                 // open another one without destroying the dialog
                                                 // whose answer() is still running. A cancel simply
                                                 // drops onOk.
                                                 if (ok)
                                                     onOk (chosen);
                                             });

    // Over the whole window, inside it: a plug-in host may not allow windows of our own. In
    // the kit's look, which the application's window does not have.
    dialog->setLookAndFeel (&getLookAndFeel());

    if (window != nullptr)
    {
        window->addAndMakeVisible (*dialog);
        dialog->setBounds (window->getLocalBounds());
        // Comes last because takeFocus() does nothing until the dialog is showing in the window.
        dialog->takeFocus();
    }
}

void PresetBar::showProblem (const juce::String& title, const juce::String& message)
{
    // The callback is empty, so both buttons merely close the message.
    openDialog (title, message, nullptr, "OK", [] (const juce::String&) {});
}

void PresetBar::askForSaveName()
{
    // A user preset offers its own name, so confirming it saves over itself; a factory preset
    // starts with an empty field. The dialog copies the text while it is being built, so a pointer
    // to this local is enough.
    const auto initial = presets.currentIsUser() ? presets.currentName() : juce::String();
    openDialog ("Save preset", "A name for the current settings:", &initial, "SAVE",
                [this] (const juce::String& chosen) { save (chosen); });
}

void PresetBar::save (const juce::String& chosenName)
{
    // An empty string means the name is acceptable; otherwise the text gives the reason, and
    // nothing is written.
    if (const auto problem = userPresetNameProblem (chosenName); problem.isNotEmpty())
    {
        showProblem ("Not saved", "The preset was not saved: " + problem + ".");
        return;
    }

    // Captures the name by value because the replace dialog may call this long after save() has
    // returned. The unused parameter is there to fit openDialog's callback.
    auto write = [this, chosenName] (const juce::String&)
    {
        if (const auto result = presets.saveAs (chosenName); result.failed())
            showProblem ("Not saved", "The preset was not saved: " + result.getErrorMessage() + ".");
    };

    // Saving over another user preset asks first (files added meanwhile count too); saving
    // the current one again does not.
    presets.rescan();
    const auto& entries = presets.entries();
    const auto exists = std::any_of (entries.begin(), entries.end(),
                                     [&] (const PresetManager::Entry& e) { return e.user && e.name == chosenName; });

    // With the user preset "Warm" current, saving as "Warm" writes at once, while saving as an
    // existing user preset "Dark" asks first. Factory names don't count as existing here.
    if (exists && ! (presets.currentIsUser() && presets.currentName() == chosenName))
        openDialog ("Replace preset", "A user preset \"" + chosenName + "\" exists. Replace it?", nullptr, "REPLACE",
                    write);
    else
        write ({});
}

void PresetBar::askForRename()
{
    // Checked again although the button and menu item are disabled for factory presets: this is
    // public, and the current preset can change while the menu is open.
    if (! presets.currentIsUser())
        return;

    const auto initial = presets.currentName();
    openDialog ("Rename preset", "A new name for \"" + initial + "\":", &initial, "RENAME",
                [this] (const juce::String& chosen)
                {
                    // Unlike save(), this leaves judging the name to the manager and shows the
                    // reason from its failed result.
                    if (const auto result = presets.renameCurrent (chosen); result.failed())
                        showProblem ("Not renamed", "The preset was not renamed: " + result.getErrorMessage() + ".");
                });
}

void PresetBar::askToDelete()
{
    if (! presets.currentIsUser())
        return;

    // There is no name field, so the callback ignores the text it is given.
    openDialog ("Delete preset", "Delete the user preset \"" + presets.currentName() + "\"?", nullptr, "DELETE",
                [this] (const juce::String&)
                {
                    if (const auto result = presets.deleteCurrent(); result.failed())
                        showProblem ("Not deleted", "The preset was not deleted: " + result.getErrorMessage() + ".");
                });
}
