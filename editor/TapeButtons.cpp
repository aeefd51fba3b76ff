/*
 * Links a row of buttons to a parameter in a loop: a click or key sets the parameter through the
 * attachment, whose callback runs update(), which reads the value back into selected and repaints.
 * Input therefore never writes selected itself, and changes from the host take the same path.
 * Drawing and hit testing share geometry(), so a button reacts where it is seen.
 */
#include "editor/TapeButtons.h"

#include "kit/BwLookAndFeel.h"

TapeButtons::TapeButtons (juce::RangedAudioParameter& tapeParameter, juce::StringArray buttonNames)
    : parameter (tapeParameter),
      names (std::move (buttonNames)),
      attachment (
          tapeParameter, [this] (float) { update(); }, nullptr)
{
    setWantsKeyboardFocus (true);
    setTitle ("Tape Type");
    // The attachment reports later changes but not the present value, so that is read here.
    update();
}

void TapeButtons::update()
{
    const auto normalised = juce::jlimit (0.0f, 1.0f, parameter.getValue());
    const auto& range = parameter.getNormalisableRange();
    // The parameter holds 0 to 1, while selected is an index. On a range of 0 to 2 in steps of 1,
    // 0.5 becomes 1.
    selected = juce::roundToInt (range.snapToLegalValue (range.convertFrom0to1 (normalised)));
    repaint();
}

TapeButtons::Geometry TapeButtons::geometry() const
{
    // Counting at least one button avoids a division by zero. At width 100 with three names, the
    // gap is 4 and each button (100 - 8) / 3 = 30.67.
    const auto n = (float) juce::jmax (1, names.size());
    const auto width = (float) getWidth();
    const auto gap = 0.04f * width;
    return { gap, (width - (n - 1.0f) * gap) / n };
}

void TapeButtons::mouseUp (const juce::MouseEvent& e)
{
    if (names.isEmpty())
        return;

    const auto index = buttonAt (e.position.x);
    focusRingVisible = false;

    // Does nothing when the parameter already holds this choice; the highlight follows
    // through the attachment's callback.
    attachment.setValueAsCompleteGesture ((float) index);
}

int TapeButtons::buttonAt (float x) const
{
    // With those numbers the period is 34.67: x = 35 gives button 1, and x = 105, past the end,
    // gives 3 and is clamped to 2.
    const auto [gap, buttonWidth] = geometry();
    const auto period = buttonWidth + gap;
    // The period includes the gap, so a position in a gap counts for the button on its left.
    return juce::jlimit (0, juce::jmax (0, names.size() - 1), period > 0.0f ? (int) (x / period) : 0);
}

bool TapeButtons::keyPressed (const juce::KeyPress& key)
{
    // Returning false passes the key on, so shortcuts with a modifier still reach the parent or
    // the host.
    if (names.isEmpty() || key.getModifiers().isAnyModifierKeyDown())
        return false;

    const auto code = key.getKeyCode();
    int index = selected;

    // The arrows stop at the ends and do not wrap round.
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::upKey)
        index = juce::jmax (0, selected - 1);
    else if (code == juce::KeyPress::rightKey || code == juce::KeyPress::downKey)
        index = juce::jmin (names.size() - 1, selected + 1);
    else if (code == juce::KeyPress::homeKey)
        index = 0;
    else if (code == juce::KeyPress::endKey)
        index = names.size() - 1;
    else
        return false;

    focusRingVisible = true;
    attachment.setValueAsCompleteGesture ((float) index);
    // At an end the value stays the same and no callback repaints, yet the ring may have just
    // become visible.
    repaint();
    return true;
}

void TapeButtons::focusGained (FocusChangeType cause)
{
    focusRingVisible = cause != focusChangedByMouseClick;
    repaint();
}

void TapeButtons::focusLost (FocusChangeType)
{
    repaint();
}

juce::String TapeButtons::getTooltip()
{
    return tooltipAt ((float) getMouseXYRelative().x);
}

juce::String TapeButtons::tooltipAt (float x) const
{
    const auto index = buttonAt (x);
    // A StringArray gives an empty string for an index it lacks, so a button without a tooltip
    // shows its name.
    return tooltips[index].isNotEmpty() ? tooltips[index] : names[index];
}

void TapeButtons::paint (juce::Graphics& g)
{
    if (names.isEmpty())
        return;

    const auto [gap, buttonWidth] = geometry();
    const auto height = (float) getHeight();
    const auto corner = 0.28f * height;
    g.setFont (useCustomFont ? font.withHeight (0.52f * height)
                             : BwCompat::defaultSansFont (0.52f * height, juce::Font::bold));

    for (int i = 0; i < names.size(); ++i)
    {
        const auto on = (i == selected);
        const auto x = (float) i * (buttonWidth + gap);

        g.setColour (juce::Colour (on ? 0xffe8973a : 0xff2a2420));
        g.fillRoundedRectangle (x, 0.0f, buttonWidth, height, corner);

        g.setColour (juce::Colour (on ? 0xff2a1c0e : 0xffb8ad9a));
        // Inset so the line stays inside the button; the limits keep a tiny button's size from
        // going negative.
        g.drawRoundedRectangle (x + 0.6f, 0.6f, juce::jmax (buttonWidth - 1.2f, 0.0f), juce::jmax (height - 1.2f, 0.0f),
                                corner, 1.0f);

        g.setColour (juce::Colour (on ? 0xff201408 : 0xffd9cdb6));
        g.drawText (names[i], juce::Rectangle<float> (x, 0.0f, buttonWidth, height), juce::Justification::centred,
                    false);
    }

    // Drawn after the loop, so no button covers the ring.
    if (showsFocusRing())
        if (auto* kit = dynamic_cast<BwLookAndFeel*> (&getLookAndFeel()))
            kit->drawFocusRing (g, { (float) selected * (buttonWidth + gap), 0.0f, buttonWidth, height }, corner);
}
