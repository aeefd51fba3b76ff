#include "editor/VelmorEditor.h"

#include "BinaryData.h"
#include "editor/EditorFont.h"
#include "kit/BwAssets.h"
#include "kit/BwKeyboardFocus.h"
#include "kit/BwPalette.h"
#include "processor/VelmorParameters.h"
#include "velmor/Version.h"

namespace
{
    RackTheme velmorRackTheme()
    {
        RackTheme theme;
        theme.panelTop = juce::Colour (0xff1d1614);
        theme.panelBottom = juce::Colour (0xff120e0c);
        theme.earMetal = juce::Colour (0xff1a1310);
        theme.earTextColour = juce::Colour (0xff8e7f72);
        theme.subtitleColour = juce::Colour (0xff9d9587);
        theme.titleColour = juce::Colour (0xffc8892f);
        theme.grainOpacity = 0.05f;
        theme.brushed = true;
        theme.woodSides = false;
        return theme;
    }

    // Knob pointer from 7:30 (minimum) clockwise through 12 to 4:30 (maximum).
    constexpr float knobStartAngle = 3.9269907f;
    // The angles are radians clockwise from 12 o'clock: 1.25 pi is 225 degrees, and 2.75 pi is
    // 495, or 135 after a full turn. The end must stay above the start by 270 degrees for the
    // pointer to sweep over the top.
    constexpr float knobEndAngle = 8.6393795f;

    juce::String parameterName (const char* id)
    {
        // The id must be one that findParameterInfo() knows, because the result is dereferenced
        // directly.
        return findParameterInfo (id)->name;
    }

    // The pill and its release notes in the kit's colours and font.
    bwupdate::PillStyle kitPillStyle()
    {
        bwupdate::PillStyle style;
        style.pillColour = BwPalette::accent;
        style.pillTextColour = BwPalette::white;
        style.panelColour = BwPalette::windowBackground;
        style.panelTextColour = BwPalette::primaryText;
        style.dimTextColour = juce::Colour (0xff8e8e93);
        style.accentColour = BwPalette::accent;
        style.font = BwAssets::oswald (12.5f);
        style.cornerRadius = 3.0f;
        return style;
    }
}

VelmorEditor::VelmorEditor (VelmorProcessor& processorToShow)
    : BwEditorBase (processorToShow, { VelmorProduct::name, VelmorProduct::version, VelmorProduct::updateKey },
                    "CASSETTE EMULATOR", velmorRackTheme()),
      processor (processorToShow),
      wobbleKnob (parameterName (VelmorParameterIds::wobble)),
      wearKnob (parameterName (VelmorParameterIds::wear)),
      mixKnob (parameterName (VelmorParameterIds::mix)),
      driveKnob (parameterName (VelmorParameterIds::drive)),
      vuIn ([&p = processorToShow] { return p.meterIn.load(); }),
      vuOut ([&p = processorToShow] { return p.meterOut.load(); }),
      latencySwitch ("Latency comp.",
                     "Latency compensation off: the dry signal is not delayed, and the host is told of no delay",
                     "Latency compensation on: the dry signal waits for the tape, and the host is told the "
                     "tape's delay"),
      presetBar (processorToShow.presets, processorToShow.history)
{
    lookAndFeel.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffbfb3a0));
    lookAndFeel.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));

    const auto faceplate =
        juce::ImageCache::getFromMemory (BinaryData::velmor_faceplate_png, BinaryData::velmor_faceplate_pngSize);
    const auto editorFont = makeEditorFont (BinaryData::Oswald_ttf, (size_t) BinaryData::Oswald_ttfSize);

    face.image = faceplate;
    face.font = editorFont;
    face.repaint();
    face.onLogoClick = [this] { showAboutBox(); };
    rack.addAndMakeVisible (face);

    for (auto* vu : { &vuIn, &vuOut })
    {
        vu->font = editorFont;
        vu->useCustomFont = true;
    }
    vuIn.setLabel ("IN");
    vuOut.setLabel ("OUT");

    if (auto* tape = processor.parameters.getParameter (VelmorParameterIds::tape))
    {
        tapeButtons = std::make_unique<TapeButtons> (*tape, juce::StringArray (tapeTypeNames.data(), numTapeTypes));
        tapeButtons->font = editorFont;
        tapeButtons->useCustomFont = true;
        tapeButtons->tooltips = { "Ferric: the warmest tape; saturates soonest, darkest top end",
                                  "Chrome: between the two; brighter and cleaner than Ferric",
                                  "Metal: the cleanest and brightest tape" };
        face.addAndMakeVisible (*tapeButtons);
    }

    // Later children lie on top; the tape selector added above stays below all of these.
    latencySwitch.font = editorFont;
    for (juce::Component* c :
         { (juce::Component*) &bypassLamp, (juce::Component*) &latencySwitch, (juce::Component*) &vuIn,
           (juce::Component*) &vuOut, (juce::Component*) &wobbleKnob, (juce::Component*) &wearKnob,
           (juce::Component*) &mixKnob, (juce::Component*) &driveKnob })
        face.addAndMakeVisible (c);

    for (auto* knob : { &wobbleKnob, &wearKnob, &mixKnob, &driveKnob })
    {
        knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob->setRotaryParameters (knobStartAngle, knobEndAngle, true);
        knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // The attachment swaps in the parameter's default as the double-click value.
        knob->setDoubleClickReturnValue (true, 0.0);
        knob->setLookAndFeel (&lookAndFeel);
        knob->bubble = &valueBubble;
    }

    // Above the knobs, and the last in the face, so nothing covers it.
    face.addChildComponent (valueBubble);

    // The editor itself takes the keys when none of its controls has them (a window that was
    // just opened), so Tab and the history's keys work before anything was clicked.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    juce::Desktop::getInstance().addFocusChangeListener (this);

    // A click on what takes no keys (the bare faceplate, the bar) gives them to the editor,
    // in a plug-in host's window too: Tab then starts from the first control.
    addMouseListener (this, true);
    for (auto* c : { (juce::Component*) &rack, (juce::Component*) &face, (juce::Component*) &presetBar,
                     (juce::Component*) &vuIn, (juce::Component*) &vuOut })
        c->setMouseClickGrabsKeyboardFocus (false);

    rack.addAndMakeVisible (presetBar);

    updatePill = std::make_unique<bwupdate::UpdatePill> (product.updateKey, product.version, kitPillStyle());
    rack.addChildComponent (*updatePill);

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    wobbleAttachment =
        std::make_unique<SliderAttachment> (processor.parameters, VelmorParameterIds::wobble, wobbleKnob);
    wearAttachment = std::make_unique<SliderAttachment> (processor.parameters, VelmorParameterIds::wear, wearKnob);
    mixAttachment = std::make_unique<SliderAttachment> (processor.parameters, VelmorParameterIds::mix, mixKnob);
    driveAttachment = std::make_unique<SliderAttachment> (processor.parameters, VelmorParameterIds::drive, driveKnob);

    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    bypassAttachment =
        std::make_unique<ButtonAttachment> (processor.parameters, VelmorParameterIds::bypass, bypassLamp);
    latencyAttachment = std::make_unique<ButtonAttachment> (processor.parameters,
                                                            VelmorParameterIds::latencyCompensation, latencySwitch);

    // The faceplate's 750 x 480 under the preset bar.
    setBaseSize (750, 480 + PresetBar::height);
}

VelmorEditor::~VelmorEditor()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void VelmorEditor::resized()
{
    BwEditorBase::resized();

    presetBar.setBounds (0, 0, rack.getWidth(), PresetBar::height);
    face.setBounds (0, PresetBar::height, rack.getWidth(), rack.getHeight() - PresetBar::height);

    const auto s = (float) face.getWidth() / FaceplateLayout::faceWidth;
    auto place = [s] (juce::Component& c, FaceplateLayout::Area r)
    {
        c.setBounds (juce::roundToInt (r.x * s), juce::roundToInt (r.y * s), juce::roundToInt (r.w * s),
                     juce::roundToInt (r.h * s));
    };

    place (wobbleKnob, FaceplateLayout::wobbleKnob);
    place (wearKnob, FaceplateLayout::wearKnob);
    place (mixKnob, FaceplateLayout::mixKnob);
    place (driveKnob, FaceplateLayout::driveKnob);
    place (vuIn, FaceplateLayout::vuIn);
    place (vuOut, FaceplateLayout::vuOut);
    if (tapeButtons != nullptr)
        place (*tapeButtons, FaceplateLayout::tapeButtons);
    place (bypassLamp, FaceplateLayout::bypassLamp);
    place (latencySwitch, FaceplateLayout::latencySwitch);

    // At the bar's right end, wide enough for its text.
    if (updatePill != nullptr)
    {
        const auto pillWidth = juce::jmax (92, updatePill->getPreferredWidth());
        updatePill->setBounds (rack.getWidth() - 10 - pillWidth, 3, pillWidth, PresetBar::height - 6);
    }
}

void VelmorEditor::onTick()
{
    presetBar.tick();
    claimFocus();
}

void VelmorEditor::claimFocus()
{
    // The application's window is ours: once it shows, the keys go to the editor even where
    // no window manager gives the window the focus.
    if (focusClaimed || processor.wrapperType != juce::AudioProcessor::wrapperType_Standalone || ! isShowing())
        return;

    focusClaimed = true;
    grabKeyboardFocus();
}

void VelmorEditor::mouseDown (const juce::MouseEvent& e)
{
    auto* clicked = e.eventComponent;

    if (clicked == nullptr || presetBar.dialog != nullptr)
        return;

    if (! clicked->getWantsKeyboardFocus())
        grabKeyboardFocus();

    // The keys stay where the click put them, if the host's window hands its focus round
    // just after (its own widget first, then ours back, with the focus we had before).
    clickedFocus = clicked->getWantsKeyboardFocus() && clicked->getMouseClickGrabsKeyboardFocus()
                       ? clicked
                       : (clicked->getWantsKeyboardFocus() ? nullptr : this);
    clickTime = juce::Time::getMillisecondCounter();
}

void VelmorEditor::globalFocusChanged (juce::Component* focused)
{
    // A window of the framework takes the keys itself whenever it gains the focus; in ours
    // they belong to the editor, which hands them on with Tab.
    if (focused != nullptr && focused != this && focused == getTopLevelComponent() && isShowing())
    {
        grabKeyboardFocus();
        return;
    }

    auto* owner = clickedFocus.getComponent();

    if (owner != nullptr && focused != owner && juce::Time::getMillisecondCounter() - clickTime < clickFocusMs &&
        (focused == nullptr || focused == this || isParentOf (focused)) && owner->isShowing())
    {
        owner->grabKeyboardFocus();

        if (auto* knob = dynamic_cast<VelmorKnob*> (owner))
            knob->hideFocusRing();
    }
}

std::vector<juce::Component*> VelmorEditor::tabOrder()
{
    auto order = presetBar.tabOrder();

    for (auto* c : { (juce::Component*) &driveKnob, (juce::Component*) tapeButtons.get(),
                     (juce::Component*) &bypassLamp, (juce::Component*) &latencySwitch, (juce::Component*) &wobbleKnob,
                     (juce::Component*) &wearKnob, (juce::Component*) &mixKnob })
        if (c != nullptr)
            order.push_back (c);

    return order;
}

bool VelmorEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    if (mods.isCommandDown() && ! mods.isAltDown())
    {
        const auto code = key.getKeyCode();
        const auto isZ = code == 'Z' || code == 'z';
        const auto isY = code == 'Y' || code == 'y';

        if (isZ && ! mods.isShiftDown())
        {
            processor.history.undo();
            return true;
        }

        if ((isZ && mods.isShiftDown()) || (isY && ! mods.isShiftDown()))
        {
            processor.history.redo();
            return true;
        }
    }

    // The keys move the focus themselves now.
    clickedFocus = nullptr;
    return BwKeyboardFocus::handleKey (*this, tabOrder(), key);
}

void VelmorEditor::showAboutBox()
{
    // The asynchronous box returns at once and does not hold up the host's message thread; no
    // callback is passed because nothing depends on the box closing.
    juce::NativeMessageBox::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, product.name,
                                                 "Velmor  -  Cassette Emulator\nWOBBLE  -  WEAR  -  MIX", this,
                                                 nullptr);
}
