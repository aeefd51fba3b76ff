#pragma once

#include "kit/BwLookAndFeel.h"
#include "kit/BwProduct.h"
#include "kit/RackPanel.h"
#include "kit/RackTheme.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Base of a kit product's editor. It gives the editor the kit look, the rack frame with the
// product's name and version (the derived editor puts its content into `rack`), tooltips, a
// 33 ms tick, and a window that resizes at a fixed aspect ratio between 1.0 and 1.5 times the
// design size, with the rack scaled as a whole by one transform.
struct BwEditorBase : public juce::AudioProcessorEditor, public juce::Timer
{
    BwEditorBase (juce::AudioProcessor& audioProcessor, BwProduct productShown, const juce::String& subtitle,
                  const RackTheme& theme);
    ~BwEditorBase() override;

    // Declares the design size the derived editor lays out in, and sizes the window to it.
    // Call once, at the end of the derived constructor, after filling `rack`.
    void setBaseSize (int width, int height);

    // The content's scale from `minimum` to `maximum` times the design size, for a window
    // whose host asks for larger pixels (a high-resolution screen); the window starts at the
    // minimum. Both at least 1, the maximum at least the minimum.
    void setScaleRange (float minimum, float maximum);

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    // Called every 33 ms on the message thread for periodic display work.
    virtual void onTick() {}

    const BwProduct product;

    // Declared in this order so that the look-and-feel outlives everything drawn with it.
    BwLookAndFeel kitLookAndFeel;
    RackPanel rack;
    juce::TooltipWindow tooltipWindow;

    int baseWidth = 0, baseHeight = 0;
    float scale = 1.0f;
    float minScale = 1.0f;
    float maxScale = defaultMaxScale;

    static constexpr float defaultMaxScale = 1.5f;
    static constexpr int tickIntervalMs = 33;

private:
    void applyScaleRange();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BwEditorBase)
};
