#pragma once

#include <juce_graphics/juce_graphics.h>

// Where a window opens that remembers its place: the remembered place and size, unless no
// screen shows its top-left corner (a grip of its title bar, 100 x 30), as after a monitor
// was unplugged; then it goes to the screen nearest to it, made no larger than that screen.
inline juce::Rectangle<int> placeOnScreen (juce::Rectangle<int> remembered,
                                           const juce::Array<juce::Rectangle<int>>& screens)
{
    if (screens.isEmpty())
        return remembered;

    const auto grip = remembered.withWidth (juce::jmin (remembered.getWidth(), 100))
                          .withHeight (juce::jmin (remembered.getHeight(), 30));

    for (const auto& screen : screens)
        if (screen.contains (grip))
            return remembered;

    auto nearest = screens.getFirst();

    for (const auto& screen : screens)
        if (screen.getCentre().getDistanceFrom (remembered.getCentre()) <
            nearest.getCentre().getDistanceFrom (remembered.getCentre()))
            nearest = screen;

    return remembered
        .withSize (juce::jmin (remembered.getWidth(), nearest.getWidth()),
                   juce::jmin (remembered.getHeight(), nearest.getHeight()))
        .constrainedWithin (nearest);
}
