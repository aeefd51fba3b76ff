#pragma once

#include "editor/TapeButtons.h"
#include "editor/VelmorFace.h"
#include "editor/VelmorLookAndFeel.h"
#include "editor/VelmorVu.h"
#include "kit/BwEditorBase.h"
#include "processor/VelmorProcessor.h"

#include <memory>

// The product's window contents: the faceplate in the kit's rack, four knobs, the tape
// selector and two meters on it, all laid out in design units (1000 across the face).
class VelmorEditor : public BwEditorBase
{
public:
    explicit VelmorEditor (VelmorProcessor& processorToShow);
    ~VelmorEditor() override;

    void resized() override;

    // Declared so that destruction is safe: the look-and-feel outlives the knobs, the
    // attachments go before their knobs.
    VelmorProcessor& processor;
    VelmorLookAndFeel lookAndFeel;
    VelmorFace face;
    juce::Slider wobbleKnob, wearKnob, mixKnob, driveKnob;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> wobbleAttachment, wearAttachment,
        mixAttachment, driveAttachment;
    std::unique_ptr<TapeButtons> tapeButtons;
    VelmorVu vuIn, vuOut;

private:
    void showAboutBox();
    void keepOverlaysOnTop();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmorEditor)
};
