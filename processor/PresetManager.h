#pragma once

#include "processor/UserPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <optional>
#include <vector>

// The presets a processor offers and which one it holds: the factory bank, then the user's
// preset files, a current preset (whose name shows with a mark once the controls leave it),
// and two A/B slots. Loading anything is one undoable step for hosts that record parameter
// changes: every parameter that changes gets its gesture begun before the first change and
// ended after the last. Message thread only.
class PresetManager : public juce::ChangeBroadcaster
{
public:
    explicit PresetManager (juce::AudioProcessor& processorToControl, juce::File userFolder = userPresetFolder());

    struct Entry
    {
        juce::String name;
        bool user = false;
    };

    // The factory presets in table order, then the user presets by name (read at the first
    // call and after rescan(); a skipped file is reported once on stderr).
    const std::vector<Entry>& entries();
    void rescan();
    const juce::StringArray& problems() const { return scanProblems; }
    const juce::File& folder() const { return userFolder; }

    // The factory preset the controls were last set from, 0 for anything else: the programs a
    // plug-in host lists are the factory bank. Reads no files.
    int currentFactoryIndex() const { return juce::isPositiveAndBelow (current, numFactoryPresets) ? current : 0; }

    // The entry the controls were last set from, or -1.
    int currentIndex();
    juce::String currentName();
    bool currentIsUser();

    // True when the controls no longer hold the current preset's values.
    bool isModified();

    // Looks for the preset the controls hold when they left the current one (after a state
    // was restored, say); true when the name or the mark to show changed.
    bool refresh();

    void load (int entryIndex);
    void loadFactory (int factoryIndex);
    void step (int delta); // the next or previous entry, round the end

    // User presets, from the controls' values; each selects the preset it leaves behind.
    juce::Result saveAs (const juce::String& name);
    juce::Result renameCurrent (const juce::String& newName);
    juce::Result deleteCurrent();

    // A/B: the controls are the active slot. Switching keeps them in the slot they leave and
    // loads the other one (which starts as a copy of the first); copy puts them into the other.
    int activeSlot() const { return slot; }
    void switchSlot();
    void copyToOtherSlot();

    PresetValues currentValues() const;
    void applyValues (const PresetValues& values);

    // A user preset's or factory preset's values by entry.
    PresetValues entryValues (int entryIndex);

    struct Slot
    {
        PresetValues values;
        juce::String name;

        bool operator== (const Slot& other) const { return values == other.values && name == other.name; }
    };

    // Everything an undo puts back: the controls' values, the preset they were set from and
    // the A/B slots.
    struct Snapshot
    {
        PresetValues values {};
        juce::String label;
        bool modified = false;
        int slot = 0;
        std::array<std::optional<Slot>, 2> slots;

        bool operator== (const Snapshot& other) const
        {
            return values == other.values && label == other.label && modified == other.modified && slot == other.slot &&
                   slots == other.slots;
        }
        bool operator!= (const Snapshot& other) const { return ! operator== (other); }
    };

    Snapshot snapshot() const;

    // Sets the controls (as one change for the host) and the selection back.
    void restore (const Snapshot& snapshot);

private:
    juce::RangedAudioParameter* parameterFor (size_t row) const;
    bool matches (const PresetValues& values) const;
    int findEntry (const juce::String& name);
    void select (int index);

    juce::AudioProcessor& processor;
    const juce::File userFolder;
    std::vector<Entry> list;
    std::vector<PresetValues> userValues;
    juce::StringArray scanProblems, reported;
    bool scanned = false;

    int current = 0; // a new instance holds the first factory preset, its defaults
    juce::String currentLabel { factoryPresets[0].name };
    bool modified = false;

    int slot = 0;
    std::optional<Slot> slots[2];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
