/*
 * Checks where a remembered window rectangle ends up for a given list of screens. A window whose
 * grip is sufficiently on a screen stays put; otherwise it is moved, and shrunk if need be, to fit
 * one.
 */
#include "plugins/standalone/WindowPlacement.h"

#include <gtest/gtest.h>

TEST (WindowPlacement, ARememberedPlaceOnAScreenStaysAndOneOffEveryScreenComesBack)
{
    const juce::Array<juce::Rectangle<int>> screens { juce::Rectangle<int> (0, 0, 1920, 1080),
                                                      juce::Rectangle<int> (1920, 0, 1280, 1024) };

    struct Case
    {
        const char* what;
        juce::Rectangle<int> remembered, expected;
    };
    // The second screen spans x from 1920 to 3200, so a window 977 wide coming from 3500 ends at
    // 3200 - 977 = 2223. The oversized one is cut to 1280 by 1024.
    const Case cases[] = {
        { "on the first screen", { 100, 50, 977, 654 }, { 100, 50, 977, 654 } },
        { "on the second screen", { 2000, 100, 977, 654 }, { 2000, 100, 977, 654 } },
        { "hanging over the right edge, grip visible", { 1800, 100, 977, 654 }, { 1800, 100, 977, 654 } },
        { "only a corner of the grip on a screen", { -50, 100, 977, 654 }, { 0, 100, 977, 654 } },
        { "only the grip's lower corner above a screen's top", { 300, -20, 977, 654 }, { 300, 0, 977, 654 } },
        { "the second screen gone: far right", { 3500, 100, 977, 654 }, { 2223, 100, 977, 654 } },
        { "above every screen", { 300, -900, 977, 654 }, { 300, 0, 977, 654 } },
        { "left of every screen", { -2000, 300, 977, 654 }, { 0, 300, 977, 654 } },
        { "larger than the screen it comes back to", { 5000, 0, 2000, 1200 }, { 1920, 0, 1280, 1024 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (placeOnScreen (c.remembered, screens), c.expected);
    }

    // With no screens to fit into, the rectangle comes back unchanged.
    EXPECT_EQ (placeOnScreen ({ 5, 5, 10, 10 }, {}), juce::Rectangle<int> (5, 5, 10, 10));
}
