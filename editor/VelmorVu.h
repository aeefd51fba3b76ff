#pragma once

#include "kit/BwJuceCompat.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Needle meter: polls a linear level 30 times a second, shows it on a 30 dB scale with
// separate rise and fall rates.
class VelmorVu : public juce::Component, public juce::Timer
{
public:
    explicit VelmorVu (std::function<float()> source);

    void setLabel (juce::String newLabel);

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    // Needle position, 0 (left stop) to 1 (right stop), for a linear level.
    static float targetPosition (float linearLevel);

    std::function<float()> levelSource;
    float level = 0.0f;
    juce::String label;
    juce::Font font = BwCompat::makeFont (BwCompat::FontOptions (12.0f));
    bool useCustomFont = false;

private:
    // The needle position of the last paint: a slow fade moves the needle less than a visible
    // step per tick, so it is compared with what the screen shows, not with the last tick.
    float drawnLevel = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmorVu)
};
