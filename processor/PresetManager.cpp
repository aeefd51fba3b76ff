/*
 * Merges the factory bank and the user's preset files into one list and moves values between its
 * entries, the A/B slots and the processor's parameters. currentValues reads the controls in plain
 * units, and applyValues writes them back as normalised changes the host can record. The selection
 * is held in current, currentLabel and modified, which have to change together. The list is filled
 * at the first call of entries(), so code that searches or indexes it must have called that or
 * rescan() before.
 */
#include "processor/PresetManager.h"

#include <cmath>
#include <cstdio>
#include <tuple>

namespace
{
    // Parameters hold their values with a step of 0.1; anything closer is the same setting.
    constexpr float sameValueTolerance = 1.0e-3f;
}

PresetManager::PresetManager (juce::AudioProcessor& processorToControl, juce::File folderForUserPresets)
    : processor (processorToControl),
      userFolder (std::move (folderForUserPresets))
{
}

const std::vector<PresetManager::Entry>& PresetManager::entries()
{
    // A flag decides, so the folder is read once; files that change later show up only after
    // rescan().
    if (! scanned)
        rescan();

    return list;
}

void PresetManager::rescan()
{
    scanned = true;
    const auto scan = scanUserPresets (userFolder);

    list.clear();
    userValues.clear();

    // Factory entries go first, so an index below numFactoryPresets is also the index into
    // factoryPresets; entryValues and loadFactory depend on that.
    for (const auto& preset : factoryPresets)
        list.push_back ({ preset.name, false });

    // Both vectors grow in step, which ties each user entry to its values by a fixed offset.
    for (const auto& preset : scan.presets)
    {
        list.push_back ({ preset.name, true });
        userValues.push_back (preset.values);
    }

    scanProblems = scan.problems;

    // reported is kept from scan to scan, so the same problem text is printed once however often
    // the folder is read.
    for (const auto& problem : scanProblems)
        if (! reported.contains (problem))
        {
            reported.add (problem);
            std::fprintf (stderr, "Velmor: preset %s\n", problem.toRawUTF8());
        }

    // The current preset keeps its place by name; one that went away leaves its name marked.
    if (current >= 0)
    {
        current = findEntry (currentLabel);
        // The mark is only added here: a preset found again, perhaps at a new index, keeps the
        // mark it had.
        modified = modified || current < 0;
    }

    sendChangeMessage();
}

// Compares exactly and returns the first match, or -1, which callers store as "no entry selected".
int PresetManager::findEntry (const juce::String& name)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name)
            return (int) i;

    return -1;
}

int PresetManager::currentIndex()
{
    // The first scan can move current, so it has to run before current is read.
    entries();
    return current;
}

juce::String PresetManager::currentName()
{
    return currentLabel;
}

bool PresetManager::currentIsUser()
{
    return current >= 0 && entries()[(size_t) current].user;
}

bool PresetManager::isModified()
{
    return modified;
}

PresetValues PresetManager::entryValues (int entryIndex)
{
    // An index outside the list gets the controls' own values, so applying the result changes
    // nothing.
    if (! juce::isPositiveAndBelow (entryIndex, (int) entries().size()))
        return currentValues();

    if (entryIndex < numFactoryPresets)
        return factoryPresetValues (factoryPresets[entryIndex]);

    return userValues[(size_t) (entryIndex - numFactoryPresets)];
}

juce::RangedAudioParameter* PresetManager::parameterFor (size_t row) const
{
    // Found by ID, so the order of the processor's parameters need not follow the table. Callers
    // skip a row that yields null.
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getParameterID() == parameterTable[row].id)
                return ranged;

    return nullptr;
}

PresetValues PresetManager::currentValues() const
{
    PresetValues values {};

    for (size_t row = 0; row < values.size(); ++row)
        if (auto* parameter = parameterFor (row))
            values[row] = parameter->convertFrom0to1 (parameter->getValue());

    return values;
}

bool PresetManager::matches (const PresetValues& values) const
{
    for (size_t row = 0; row < values.size(); ++row)
    {
        if (auto* parameter = parameterFor (row))
        {
            // The value the parameter would take for the preset's, against the one it holds.
            const auto wanted = parameter->convertFrom0to1 (parameter->convertTo0to1 (values[row]));

            // Neighbouring 0.1 steps lie a hundred tolerances apart, so only rounding noise passes
            // as equal. A preset value off the step, say 24.53, is compared as the 24.5 the
            // parameter would hold.
            if (std::abs (wanted - parameter->convertFrom0to1 (parameter->getValue())) > sameValueTolerance)
                return false;
        }
    }

    return true;
}

void PresetManager::applyValues (const PresetValues& values)
{
    // Collected before anything is set, because the three loops below must cover the same
    // parameters: a comparison repeated after the change would find no difference and leave
    // gestures open.
    std::vector<std::pair<juce::RangedAudioParameter*, float>> changes;

    for (size_t row = 0; row < values.size(); ++row)
        if (auto* parameter = parameterFor (row))
        {
            const auto normalised = parameter->convertTo0to1 (values[row]);

            if (normalised != parameter->getValue())
                changes.emplace_back (parameter, normalised);
        }

    // All gestures open around all changes: a host that records them makes one step of it.
    for (auto& [parameter, value] : changes)
        parameter->beginChangeGesture();

    for (auto& [parameter, value] : changes)
        parameter->setValueNotifyingHost (value);

    for (auto& [parameter, value] : changes)
        parameter->endChangeGesture();
}

// Takes -1 or a valid index; the list is read without a check, so it must already be scanned.
void PresetManager::select (int index)
{
    current = index;
    currentLabel = index >= 0 ? list[(size_t) index].name : juce::String ("Untitled");
    modified = false;
    sendChangeMessage();
}

void PresetManager::load (int entryIndex)
{
    if (! juce::isPositiveAndBelow (entryIndex, (int) entries().size()))
        return;

    applyValues (entryValues (entryIndex));
    select (entryIndex);
}

void PresetManager::loadFactory (int factoryIndex)
{
    if (juce::isPositiveAndBelow (factoryIndex, numFactoryPresets))
        load (factoryIndex);
}

void PresetManager::step (int delta)
{
    const auto count = (int) entries().size();
    // With nothing selected, a step forward starts at -1 and lands on entry 0, while a step back
    // starts at 0 and wraps to the last.
    const auto from = current >= 0 ? current : (delta > 0 ? -1 : 0);
    // A remainder can be negative in C++, hence the added count: with 10 entries, 0 - 1 gives -1,
    // then 9.
    load (((from + delta) % count + count) % count);
}

bool PresetManager::refresh()
{
    const auto before = std::make_tuple (current, currentLabel, modified);

    // The current preset is tried first, so it stays selected even if an earlier entry holds the
    // same values.
    if (current >= 0 && matches (entryValues (current)))
        modified = false;
    else
    {
        modified = current >= 0;

        // Controls that hold some preset's values show that preset's name.
        for (int i = 0; i < (int) entries().size(); ++i)
            if (matches (entryValues (i)))
            {
                current = i;
                currentLabel = list[(size_t) i].name;
                modified = false;
                break;
            }
    }

    // Listeners hear only of a real difference, so repeated calls stay quiet.
    if (before == std::make_tuple (current, currentLabel, modified))
        return false;

    sendChangeMessage();
    return true;
}

juce::Result PresetManager::saveAs (const juce::String& name)
{
    auto result = writeUserPreset (userFolder, name, currentValues());

    if (result.wasOk())
    {
        // The new name can be found only after the scan has put it in the list.
        rescan();
        select (findEntry (name));
    }

    return result;
}

juce::Result PresetManager::renameCurrent (const juce::String& newName)
{
    if (! currentIsUser())
        return juce::Result::fail ("only user presets can be renamed");

    auto result = renameUserPreset (userFolder, currentLabel, newName);

    if (result.wasOk())
    {
        const auto wasModified = modified;
        // The label changes before the scan, which looks the current preset up by it; the old name
        // would no longer be found and would gain the mark.
        currentLabel = newName;
        rescan();
        current = findEntry (newName);
        modified = wasModified;
        sendChangeMessage();
    }

    return result;
}

juce::Result PresetManager::deleteCurrent()
{
    if (! currentIsUser())
        return juce::Result::fail ("only user presets can be deleted");

    auto result = deleteUserPreset (userFolder, currentLabel);

    if (result.wasOk())
    {
        // Deselected first, so that the scan does not search for the deleted name and mark it.
        current = -1;
        rescan();
        select (-1);
        // The controls still hold the deleted values; if another entry matches them, it becomes
        // the current one.
        refresh();
    }

    return result;
}

void PresetManager::switchSlot()
{
    entries();
    slots[slot] = Slot { currentValues(), currentLabel };
    slot = 1 - slot;

    // A slot visited for the first time is filled from the controls, so that switch changes no
    // parameter.
    if (slots[slot].has_value())
    {
        applyValues (slots[slot]->values);
        current = findEntry (slots[slot]->name);
        currentLabel = slots[slot]->name;
        modified = false;
        // A slot stores no mark, so it is worked out again by comparing the controls with the
        // named preset.
        refresh();
    }
    else
        slots[slot] = Slot { currentValues(), currentLabel };

    sendChangeMessage();
}

void PresetManager::copyToOtherSlot()
{
    slots[1 - slot] = Slot { currentValues(), currentLabel };
    sendChangeMessage();
}

PresetManager::Snapshot PresetManager::snapshot() const
{
    Snapshot s;
    // Stored apart from the slots, since the active slot's own entry is not updated while the
    // controls move.
    s.values = currentValues();
    s.label = currentLabel;
    s.modified = modified;
    s.slot = slot;
    s.slots = { slots[0], slots[1] };
    return s;
}

void PresetManager::restore (const Snapshot& s)
{
    applyValues (s.values);
    entries();
    currentLabel = s.label;
    // A label that is no longer listed gives -1, but the name and mark from the snapshot stay as
    // they were.
    current = findEntry (s.label);
    modified = s.modified;
    slot = s.slot;
    slots[0] = s.slots[0];
    slots[1] = s.slots[1];
    sendChangeMessage();
}
