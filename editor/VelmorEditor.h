#pragma once

#include "editor/FaceSwitches.h"
#include "editor/PresetBar.h"
#include "editor/TapeButtons.h"
#include "editor/VelmorFace.h"
#include "editor/VelmorKnob.h"
#include "editor/VelmorLookAndFeel.h"
#include "editor/VelmorVu.h"
#include "kit/BwEditorBase.h"
#include "kit/BwValueBubble.h"
#include "processor/VelmorProcessor.h"

#include "update/UpdatePill.h"

#include <memory>
#include <vector>

// The product's window contents: the preset bar above the faceplate in the kit's rack, four
// knobs, the tape selector and two meters on the face, all laid out in design units (1000
// across the face), and the update pill at the bar's right end.
class VelmorEditor : public BwEditorBase, private juce::FocusChangeListener
{
public:
    explicit VelmorEditor (VelmorProcessor& processorToShow);
    ~VelmorEditor() override;

    void resized() override;
    void onTick() override;

    // Tab and Shift+Tab through the controls, Space and Return on a focused button, and the
    // edit history's keys: Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo.
    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDown (const juce::MouseEvent& e) override;

    // The controls in Tab order: the preset bar's, then the face's from left to right.
    std::vector<juce::Component*> tabOrder();

    // Declared so that destruction is safe: the look-and-feel outlives the knobs, the
    // attachments go before their knobs.
    VelmorProcessor& processor;
    VelmorLookAndFeel lookAndFeel;
    VelmorFace face;
    VelmorKnob wobbleKnob, wearKnob, mixKnob, driveKnob;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> wobbleAttachment, wearAttachment,
        mixAttachment, driveAttachment;
    std::unique_ptr<TapeButtons> tapeButtons;
    VelmorVu vuIn, vuOut;
    BypassLamp bypassLamp;
    FaceToggle latencySwitch;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment, latencyAttachment;
    BwValueBubble valueBubble;
    PresetBar presetBar;
    // The rack's last child, so above the bar and the face; hidden until there is an update.
    // Creating it starts an update check when one is due.
    std::unique_ptr<bwupdate::UpdatePill> updatePill;

private:
    void showAboutBox();
    void claimFocus();
    void globalFocusChanged (juce::Component* focusedComponent) override;

    bool focusClaimed = false;
    juce::Component::SafePointer<juce::Component> clickedFocus;
    juce::uint32 clickTime = 0;
    static constexpr juce::uint32 clickFocusMs = 1000;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmorEditor)
};
