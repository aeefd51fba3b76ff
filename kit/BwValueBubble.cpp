/*
 * Places one reusable label next to whichever control called showFor last and paints it through
 * the look-and-feel's tooltip. The bubble must already have a parent, whose coordinates it uses.
 * Hiding comes from hideFor or from the timer, which leaves the bubble up while the mouse is on
 * the control.
 */
#include "kit/BwValueBubble.h"

BwValueBubble::BwValueBubble()
{
    setInterceptsMouseClicks (false, false);
    setVisible (false);
}

void BwValueBubble::showFor (juce::Component& target, const juce::String& newText, int hideAfterMs)
{
    auto* parent = getParentComponent();

    if (parent == nullptr)
        return;

    text = newText;
    control = &target;

    // The tooltip's own measure of the text, with the window's whole area to spare.
    const auto size = getLookAndFeel().getTooltipBounds (text, {}, { 0, 0, 4000, 4000 });
    const auto area = parent->getLocalArea (target.getParentComponent(), target.getBounds());
    // The gap is 4 px: a control at y 100 and a bubble 20 high give a centre of 86, so it spans 76
    // to 96.
    auto bounds = juce::Rectangle<int> (size.getWidth(), size.getHeight())
                      .withCentre ({ area.getCentreX(), area.getY() - 4 - size.getHeight() / 2 });

    if (bounds.getY() < 0)
        bounds.setY (area.getBottom() + 4);

    setBounds (bounds.constrainedWithin (parent->getLocalBounds()));
    toFront (false);
    setVisible (true);
    repaint();

    if (hideAfterMs > 0)
        startTimer (hideAfterMs);
    else
        stopTimer();
}

void BwValueBubble::hideFor (const juce::Component* target)
{
    // A late call for a control the bubble has already left does nothing, so it cannot hide the
    // next control's text.
    if (target == nullptr || target == control.getComponent())
    {
        stopTimer();
        setVisible (false);
        control = nullptr;
    }
}

void BwValueBubble::timerCallback()
{
    // Still under the mouse: stays until the mouse leaves.
    if (auto* target = control.getComponent(); target != nullptr && target->isMouseOverOrDragging (true))
    {
        stopTimer();
        return;
    }

    hideFor (nullptr);
}

void BwValueBubble::paint (juce::Graphics& g)
{
    getLookAndFeel().drawTooltip (g, text, getWidth(), getHeight());
}
