#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The keyboard in a kit editor: Tab and Shift+Tab go through the editor's controls in the
// order it gives, round the end, and start from the first (or the last) when nothing in the
// editor has the focus yet, as in a window that was just opened. Space and Return press the
// focused button. Controls that are hidden, disabled or do not take the keys are skipped.
namespace BwKeyboardFocus
{
    // Tab (forward) or Shift+Tab; false when no control can take the focus.
    bool moveFocus (const std::vector<juce::Component*>& order, bool forward);

    // The key for the editor's keyPressed: Tab, Shift+Tab, and Space or Return on a focused
    // button inside `editor`. True when it was used.
    bool handleKey (juce::Component& editor, const std::vector<juce::Component*>& order, const juce::KeyPress& key);

    // A button that takes the keys from Tab only, never from a click, so that Return after a
    // click goes where the user left the focus (a dialog's field, a knob), not to this button.
    void takeFocusFromKeysOnly (juce::Component& control);
}
