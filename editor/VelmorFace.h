#pragma once

#include "editor/FaceplateLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The cassette-deck faceplate: the picture stretched over the whole face, the logo plate
// with the product name, and the plate as the about box's button. Parent of all controls.
class VelmorFace : public juce::Component
{
public:
    VelmorFace();

    // The logo plate in face pixels, for a face of the given width (design units / 1000).
    static juce::Rectangle<float> logoPlate (float scale);

    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    std::function<void()> onLogoClick;
    juce::Image image;
    juce::Font font;

private:
    float designScale() const { return (float) getWidth() / FaceplateLayout::faceWidth; }
    void paintFace (juce::Graphics& g);

    // Nothing on the face moves, but the meters above it repaint 30 times a second: keep
    // the face rendered at the screen's resolution and blit the part that is asked for.
    juce::Image cache;
    float cacheScale = 0.0f;
    juce::Image cachedImage;
    juce::Font cachedFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmorFace)
};
