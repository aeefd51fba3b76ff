/*
 * Works out on each key press which of the listed controls can take the focus now, so a control
 * hidden or disabled since the last Tab drops out by itself. handleKey sorts the keys and passes
 * Tab to moveFocus; nothing is stored between calls.
 */
#include "kit/BwKeyboardFocus.h"

namespace BwKeyboardFocus
{
    namespace
    {
        bool canTakeFocus (const juce::Component* c)
        {
            return c != nullptr && c->isShowing() && c->isEnabled() && c->getWantsKeyboardFocus();
        }
    }

    bool moveFocus (const std::vector<juce::Component*>& order, bool forward)
    {
        std::vector<juce::Component*> stops;

        for (auto* c : order)
            if (canTakeFocus (c))
                stops.push_back (c);

        if (stops.empty())
            return false;

        const auto count = (int) stops.size();
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        int index = -1;

        // A control also counts as focused when one of its children is, such as a text field
        // inside it. If several stops match, the later one in the order wins.
        for (int i = 0; i < count; ++i)
            if (focused != nullptr && (stops[(size_t) i] == focused || stops[(size_t) i]->isParentOf (focused)))
                index = i;

        // In C++ the remainder of a negative number is negative, hence the second "+ count". With
        // three stops, going back from index 0 gives (-1 % 3 + 3) % 3 = 2, the last.
        const auto next =
            index < 0 ? (forward ? 0 : count - 1) : ((index + (forward ? 1 : -1)) % count + count) % count;
        stops[(size_t) next]->grabKeyboardFocus();
        return true;
    }

    bool handleKey (juce::Component& editor, const std::vector<juce::Component*>& order, const juce::KeyPress& key)
    {
        const auto mods = key.getModifiers();

        // Chords are left to the caller; Shift passes, as Shift+Tab needs it.
        if (mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
            return false;

        if (key.getKeyCode() == juce::KeyPress::tabKey)
            return moveFocus (order, ! mods.isShiftDown());

        if (key.getKeyCode() == juce::KeyPress::spaceKey || key.getKeyCode() == juce::KeyPress::returnKey)
        {
            auto* button = dynamic_cast<juce::Button*> (juce::Component::getCurrentlyFocusedComponent());

            if (button != nullptr && editor.isParentOf (button) && button->isEnabled())
            {
                button->triggerClick();
                return true;
            }
        }

        return false;
    }

    void takeFocusFromKeysOnly (juce::Component& control)
    {
        control.setWantsKeyboardFocus (true);
        control.setMouseClickGrabsKeyboardFocus (false);
    }
}
