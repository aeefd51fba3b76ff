#include "editor/VelmorKnob.h"

#include "kit/BwLookAndFeel.h"

#include <utility>

VelmorKnob::VelmorKnob (juce::String displayName)
    : name (std::move (displayName))
{
    setWantsKeyboardFocus (true);
    setTitle (name);

    // Dragging is linear; Ctrl (as before) or Shift switches to velocity mode, where slow
    // movements make fine changes. The sensitivity values are the framework's defaults.
    setVelocityModeParameters (
        1.0, 1, 0.0, true,
        (juce::ModifierKeys::Flags) (juce::ModifierKeys::ctrlAltCommandModifiers | juce::ModifierKeys::shiftModifier));
}

juce::String VelmorKnob::valueText()
{
    const auto value = getValue();
    auto text = getTextFromValue (value);

    // The parameter writes whole numbers; a fine step shows its tenth in front of the unit.
    if (fineStep && text.upToFirstOccurrenceOf (" ", false, false).containsOnly ("-0123456789"))
        text = juce::String (value, 1) + text.fromFirstOccurrenceOf (" ", true, false);

    return name + " " + text;
}

bool VelmorKnob::keyPressed (const juce::KeyPress& key)
{
    const auto span = getMaximum() - getMinimum();
    const auto mods = key.getModifiers();
    const auto code = key.getKeyCode();

    // Plain keys, or Shift with an arrow for the fine step; anything else is the host's.
    if (mods.isCommandDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    const auto plain = ! mods.isShiftDown();
    const auto arrowStep = plain ? 0.01 : 0.001;
    double target = getValue();

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        target += arrowStep * span;
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        target -= arrowStep * span;
    else if (plain && code == juce::KeyPress::pageUpKey)
        target += 0.1 * span;
    else if (plain && code == juce::KeyPress::pageDownKey)
        target -= 0.1 * span;
    else if (plain && code == juce::KeyPress::homeKey)
        target = getMinimum();
    else if (plain && code == juce::KeyPress::endKey)
        target = getMaximum();
    else
        return false;

    focusRingVisible = true;
    fineStep = ! plain;

    {
        // Each key press is one gesture, so hosts record it as one change.
        ScopedDragNotification gesture (*this);
        setValue (juce::jlimit (getMinimum(), getMaximum(), target), juce::sendNotificationSync);
    }

    showBubble (keyBubbleMs);
    repaint();
    return true;
}

void VelmorKnob::paint (juce::Graphics& g)
{
    juce::Slider::paint (g);

    if (showsFocusRing())
        paintFocusRing (g);
}

void VelmorKnob::paintFocusRing (juce::Graphics& g)
{
    if (auto* kit = dynamic_cast<BwLookAndFeel*> (&getLookAndFeel()))
    {
        // Around the knob's circle, which the look-and-feel draws inside a 2 px margin.
        const auto side = (float) juce::jmin (getWidth(), getHeight()) - 2.0f;
        kit->drawFocusRing (g, getLocalBounds().toFloat().withSizeKeepingCentre (side, side), side * 0.5f);
    }
}

void VelmorKnob::showBubble (int hideAfterMs)
{
    if (bubble != nullptr)
        bubble->showFor (*this, valueText(), hideAfterMs);
}

void VelmorKnob::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);
    showBubble();
}

void VelmorKnob::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);

    if (bubble != nullptr && ! isMouseButtonDown())
        bubble->hideFor (this);
}

void VelmorKnob::mouseDown (const juce::MouseEvent& e)
{
    // A click focuses the knob for the keys without showing the ring.
    focusRingVisible = false;
    fineStep = e.mods.isShiftDown() || e.mods.isCtrlDown();

    // Ctrl+click resets (window managers take Alt+drag for themselves); Ctrl+drag stays the
    // fine drag, so the reset waits for a release without a drag.
    ctrlClickPending = e.mods.isCtrlDown() && ! e.mods.isShiftDown() && ! e.mods.isAltDown();
    juce::Slider::mouseDown (e);
    showBubble();
}

void VelmorKnob::mouseDrag (const juce::MouseEvent& e)
{
    fineStep = e.mods.isShiftDown() || e.mods.isCtrlDown();

    if (e.mouseWasDraggedSinceMouseDown())
        ctrlClickPending = false;

    juce::Slider::mouseDrag (e);
}

void VelmorKnob::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);

    if (std::exchange (ctrlClickPending, false) && ! e.mouseWasDraggedSinceMouseDown())
        resetToDefault();

    if (bubble != nullptr && ! isMouseOver (true))
        bubble->hideFor (this);
}

void VelmorKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    fineStep = false;
    juce::Slider::mouseWheelMove (e, wheel);
}

void VelmorKnob::resetToDefault()
{
    if (! isDoubleClickReturnEnabled())
        return;

    fineStep = false;

    {
        const ScopedDragNotification gesture (*this);
        setValue (getDoubleClickReturnValue(), juce::sendNotificationSync);
    }

    showBubble (isMouseOver (true) ? 0 : keyBubbleMs);
}

void VelmorKnob::valueChanged()
{
    // Changes from elsewhere (the host, a preset) update a bubble that shows for this knob.
    if (bubble != nullptr && bubble->isVisible() && bubble->getControl() == this)
        bubble->showFor (*this, valueText(), bubble->hidesByItself() ? keyBubbleMs : 0);
}

void VelmorKnob::focusGained (FocusChangeType cause)
{
    focusRingVisible = cause != focusChangedByMouseClick;
    repaint();
}

void VelmorKnob::focusLost (FocusChangeType)
{
    repaint();
}
