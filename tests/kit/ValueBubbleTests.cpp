#include "kit/BwValueBubble.h"

#include <gtest/gtest.h>

// The bubble sits above its control; a control at the top of the window, with no room above,
// gets it below instead, never over itself.
TEST (ValueBubble, GoesAboveItsControlOrBelowAtTheWindowsTop)
{
    juce::Component window, control;
    BwValueBubble bubble;
    window.setBounds (0, 0, 400, 300);
    window.addAndMakeVisible (control);
    window.addChildComponent (bubble);

    control.setBounds (150, 150, 60, 40);
    bubble.showFor (control, "Wear 30 %");
    ASSERT_TRUE (bubble.isVisible());
    EXPECT_LE (bubble.getBottom(), control.getY());

    control.setBounds (150, 5, 60, 40);
    bubble.showFor (control, "Wear 30 %");
    EXPECT_GE (bubble.getY(), control.getBottom());
    EXPECT_LE (bubble.getBottom(), window.getHeight());
}
