#pragma once

#include "kit/RackTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The rack-mount frame of a kit editor: metal ears (or wood cheeks), a brushed face and a
// header with title, subtitle and an engraved separator. The editor's content lives on top
// of it as child components. The frame never changes, so it is drawn once into a cache.
class RackPanel : public juce::Component
{
public:
    // The version is printed after the title on the right ear ("VELMOR   v1.2.3").
    RackPanel (const juce::String& titleText, const juce::String& subtitleText, const juce::String& version,
               const RackTheme& rackTheme);

    void paint (juce::Graphics&) override;

    // Draws the whole frame in the rack's own coordinates (only when the cache is rebuilt).
    void drawPanel (juce::Graphics&);

    juce::Rectangle<int> getPanelArea() const;  // between the side pieces
    juce::Rectangle<int> getTitleArea() const;  // the header without its right 64 px
    juce::Rectangle<int> getStatusArea() const; // 54 x 26 slot at the header's right end

    const juce::String title;
    const juce::String subtitle;
    const juce::String brand;
    const juce::String modelLine;
    const RackTheme theme;

    juce::Image cache;
    float cacheScale = 0.0f;

private:
    struct Header
    {
        int x, y, width, height;
    };

    int sideWidth() const noexcept { return theme.woodSides ? 22 : 30; }
    Header header() const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackPanel)
};
