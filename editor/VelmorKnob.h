#pragma once

#include "kit/BwValueBubble.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A faceplate knob: a rotary slider that shows its name and value ("Wear 45 %") in the value
// bubble while the mouse is over it or drags it, and takes the keyboard: Tab focuses it (a
// ring in the kit's accent shows the focus when it came from the keyboard), the arrow keys
// step 1 % of the range (0.1 % with Shift), Page Up/Down 10 %, Home and End go to the ends,
// each change one gesture. Shift-drag and Ctrl-drag both give fine adjustment; after a fine
// step the bubble shows the value to a tenth. A double-click, a Ctrl+click (a press and
// release without a drag) or an Alt+click returns it to its default.
class VelmorKnob : public juce::Slider
{
public:
    explicit VelmorKnob (juce::String displayName);

    // The bubble this knob reports to; the editor's one, in the knobs' parent.
    BwValueBubble* bubble = nullptr;

    // "Wear 45 %": the name and the value as the parameter writes it, or to a tenth ("Wear
    // 45.1 %") after a fine step.
    juce::String valueText();

    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void valueChanged() override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

    // The ring shows while the knob has the focus, unless a click gave it.
    bool showsFocusRing() const { return wantsFocusRing() && hasKeyboardFocus (false); }
    bool wantsFocusRing() const { return focusRingVisible; }
    void hideFocusRing()
    {
        focusRingVisible = false;
        repaint();
    }
    void paintFocusRing (juce::Graphics& g);

    // How long the bubble stays after a key changed the value, with the mouse elsewhere.
    static constexpr int keyBubbleMs = 1500;

private:
    void showBubble (int hideAfterMs = 0);

    void resetToDefault();

    const juce::String name;
    bool focusRingVisible = false;
    bool fineStep = false;
    bool ctrlClickPending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmorKnob)
};
