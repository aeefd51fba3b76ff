#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A control's name and value shown beside it while the mouse is over it, while it is dragged
// and for a moment after a key changed it, in the look-and-feel's tooltip style. One bubble
// serves all controls of an editor; it lives in the component that holds them, so it scales
// with them, and never takes the mouse.
class BwValueBubble : public juce::Component, private juce::Timer
{
public:
    BwValueBubble();

    // Shows the text above the control (below it when there is no room above), kept inside
    // the parent. A positive hideAfterMs hides it again after that long.
    void showFor (juce::Component& control, const juce::String& text, int hideAfterMs = 0);

    // Hides it if it shows for this control (or for any control, with null).
    void hideFor (const juce::Component* control);

    const juce::String& getText() const { return text; }
    bool hidesByItself() const { return isTimerRunning(); }
    const juce::Component* getControl() const { return control.getComponent(); }

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;

    juce::String text;
    juce::Component::SafePointer<juce::Component> control;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BwValueBubble)
};
