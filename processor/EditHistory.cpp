/*
 * Turns edits into undo steps by comparing whole preset snapshots. The first open takes a
 * snapshot, the matching last close takes another, and if they differ the pair goes to the undo
 * manager as one Change. Undo and redo restore one side of that pair through apply, whose flag
 * keeps the restore from being recorded.
 */
#include "processor/EditHistory.h"

struct EditHistory::Change : public juce::UndoableAction
{
    Change (EditHistory& owner, PresetManager::Snapshot from, PresetManager::Snapshot to)
        : history (owner),
          before (std::move (from)),
          after (std::move (to))
    {
    }

    // The first perform is the change the user already made.
    bool perform() override
    {
        // The undo manager calls perform as soon as it receives the action; later calls are redos.
        if (! done)
            done = true;
        else
            history.apply (after);

        return true;
    }

    bool undo() override
    {
        history.apply (before);
        return true;
    }

    EditHistory& history;
    const PresetManager::Snapshot before, after;
    bool done = false;
};

// A Change counts as the default 10 units, so 30000 units hold about 3000 steps before the oldest
// go.
EditHistory::EditHistory (juce::AudioProcessor& processorToWatch, PresetManager& presetsToWatch)
    : processor (processorToWatch),
      presets (presetsToWatch),
      steps (30000, 200)
{
    for (auto* parameter : processor.getParameters())
        parameter->addListener (this);
}

EditHistory::~EditHistory()
{
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
}

void EditHistory::parameterGestureChanged (int, bool gestureIsStarting)
{
    // Hosts may begin gestures from other threads; only the editors' count here.
    if (applying || ! juce::MessageManager::existsAndIsCurrentThread())
        return;

    if (gestureIsStarting)
        open();
    else if (openCount > 0)
        close();
}

void EditHistory::open()
{
    if (openCount++ == 0)
        before = presets.snapshot();
}

void EditHistory::close()
{
    // Nested opens collapse: a gesture inside a Step counts 1, 2, 1, 0, and only the 0 records.
    if (--openCount > 0)
        return;

    auto after = presets.snapshot();

    if (after != before)
    {
        steps.beginNewTransaction();
        steps.perform (new Change (*this, before, std::move (after)));
    }
}

void EditHistory::apply (const PresetManager::Snapshot& snapshot)
{
    const juce::ScopedValueSetter<bool> replaying (applying, true);
    presets.restore (snapshot);
}

bool EditHistory::undo()
{
    // Refused while a step is open, since its before snapshot would no longer match.
    return openCount == 0 && steps.undo();
}

bool EditHistory::redo()
{
    return openCount == 0 && steps.redo();
}

bool EditHistory::canUndo() const
{
    return steps.canUndo();
}

bool EditHistory::canRedo() const
{
    return steps.canRedo();
}

void EditHistory::clear()
{
    steps.clearUndoHistory();
}

EditHistory::Step::Step (EditHistory& historyToHold)
    : history (historyToHold)
{
    if (! history.applying)
        history.open();
}

EditHistory::Step::~Step()
{
    if (! history.applying && history.openCount > 0)
        history.close();
}
