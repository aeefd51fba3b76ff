#pragma once

#include "processor/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Undo and redo of what the user did in an editor: every parameter gesture (a knob's drag or
// key press, a tape button's click) is one step, and so is a preset load, an A/B switch or a
// copy, with the preset name and the slots as they were. Changes without a gesture (host
// automation, a host's port values) are not recorded. Message thread only.
class EditHistory : private juce::AudioProcessorParameter::Listener
{
public:
    EditHistory (juce::AudioProcessor& processorToWatch, PresetManager& presetsToWatch);
    ~EditHistory() override;

    bool undo();
    bool redo();
    bool canUndo() const;
    bool canRedo() const;
    void clear();

    // Holds a step open, so that everything done while it lives undoes as one.
    class Step
    {
    public:
        explicit Step (EditHistory& historyToHold);
        ~Step();

    private:
        EditHistory& history;
        JUCE_DECLARE_NON_COPYABLE (Step)
    };

private:
    struct Change;

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    void open();
    void close();
    void apply (const PresetManager::Snapshot& snapshot);

    juce::AudioProcessor& processor;
    PresetManager& presets;
    juce::UndoManager steps;
    PresetManager::Snapshot before;
    int openCount = 0;
    bool applying = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditHistory)
};
