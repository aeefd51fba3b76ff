#include "editor/VelmorKnob.h"

#include "kit/BwLookAndFeel.h"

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
    return name + " " + getTextFromValue (getValue());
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
    juce::Slider::mouseDown (e);
    showBubble();
}

void VelmorKnob::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);

    if (bubble != nullptr && ! isMouseOver (true))
        bubble->hideFor (this);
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
