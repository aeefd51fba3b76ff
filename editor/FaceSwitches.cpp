#include "editor/FaceSwitches.h"

#include "kit/BwLookAndFeel.h"

namespace
{
    // Keys reach a switch once Tab has brought the focus to it; a click leaves the focus where
    // it was, as on the other controls of the face.
    void makeSwitch (juce::Button& button, const juce::String& title)
    {
        button.setClickingTogglesState (true);
        button.setWantsKeyboardFocus (true);
        button.setMouseClickGrabsKeyboardFocus (false);
        button.setTitle (title);
    }

    void drawFocusRing (juce::Button& button, juce::Graphics& g, juce::Rectangle<float> area, float corner)
    {
        if (button.hasKeyboardFocus (false))
            if (auto* kit = dynamic_cast<BwLookAndFeel*> (&button.getLookAndFeel()))
                kit->drawFocusRing (g, area, corner);
    }
}

BypassLamp::BypassLamp()
    : juce::Button ("Bypass")
{
    makeSwitch (*this, "Bypass");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

juce::String BypassLamp::getTooltip()
{
    return getToggleState() ? "Bypassed: the input passes untouched. Click to switch the tape back on"
                            : "Tape on. Click to bypass it";
}

void BypassLamp::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // The bounds are the lamp's seat in the artwork (28 units across, the lens 7.6 units in
    // radius), whatever the face's scale.
    const auto area = getLocalBounds().toFloat();
    const auto unit = area.getWidth() / 28.0f;
    const auto c = area.getCentre();
    const auto circle = [c] (float r) { return juce::Rectangle<float> (c.x - r, c.y - r, 2.0f * r, 2.0f * r); };

    if (getToggleState())
    {
        // Out: the artwork's warm glow dimmed back towards the panel, the lens dark.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1e1a17).withAlpha (0.55f), c.x, c.y,
                                                 juce::Colour (0xff1e1a17).withAlpha (0.0f), c.x + 14.0f * unit, c.y,
                                                 true));
        g.fillEllipse (circle (14.0f * unit));
        g.setColour (juce::Colour (0xff1a1715));
        g.fillEllipse (circle (8.4f * unit));
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a4036), c.x - 2.0f * unit, c.y - 3.0f * unit,
                                                 juce::Colour (0xff15120f), c.x + 5.0f * unit, c.y + 6.0f * unit,
                                                 true));
        g.fillEllipse (circle (7.6f * unit));
        g.setColour (juce::Colours::white.withAlpha (highlighted ? 0.35f : 0.2f));
        g.fillEllipse (c.x - 4.5f * unit, c.y - 5.0f * unit, 3.6f * unit, 2.4f * unit);
    }
    else
    {
        // On: the lens lit from within, as the artwork paints it, a little brighter under the mouse.
        juce::ColourGradient lens (juce::Colour (0xfffffcf0), c.x - 1.5f * unit, c.y - 1.5f * unit,
                                   juce::Colour (0xffe7b866), c.x + 8.0f * unit, c.y + 8.0f * unit, true);
        lens.addColour (0.45, juce::Colour (0xfff7e4bd));
        g.setGradientFill (lens);
        g.fillEllipse (circle (7.6f * unit));

        if (highlighted || down)
        {
            g.setColour (juce::Colour (0xffffd9a0).withAlpha (down ? 0.35f : 0.2f));
            g.fillEllipse (circle (10.5f * unit));
        }
    }

    drawFocusRing (*this, g, circle (12.0f * unit), 12.0f * unit);
}

FaceToggle::FaceToggle (const juce::String& label, juce::String tooltipWhenOff, juce::String tooltipWhenOn)
    : juce::Button (label),
      offTip (std::move (tooltipWhenOff)),
      onTip (std::move (tooltipWhenOn))
{
    makeSwitch (*this, label);
}

juce::String FaceToggle::getTooltip()
{
    return getToggleState() ? onTip : offTip;
}

void FaceToggle::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // The tape buttons' colours: amber with dark text while on, dark with cream text while off.
    const auto on = getToggleState();
    const auto area = getLocalBounds().toFloat();
    const auto corner = 0.28f * area.getHeight();

    g.setColour (juce::Colour (on ? 0xffe8973a : 0xff2a2420).brighter (highlighted || down ? 0.12f : 0.0f));
    g.fillRoundedRectangle (area, corner);
    g.setColour (juce::Colour (on ? 0xff2a1c0e : 0xffb8ad9a));
    g.drawRoundedRectangle (area.reduced (0.6f), corner, 1.0f);
    g.setColour (juce::Colour (on ? 0xff201408 : 0xffd9cdb6));
    g.setFont (font.withHeight (0.52f * area.getHeight()));
    g.drawText (getButtonText(), area, juce::Justification::centred, false);

    drawFocusRing (*this, g, area, corner);
}
