// The knobs' keys, fine drags, value bubble and focus ring, and the tape buttons' keys and
// tooltips, on a real editor.

#include "tests/editor/EditorTestSupport.h"
#include "editor/VelmorEditor.h"
#include "kit/BwPalette.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
    // What a host hears: gesture starts and ends and value changes, in order.
    struct HostGestureLog : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
        {
            // The value itself is not logged, only the parameter's index in the processor. The
            // tests rely on that numbering: wobble is 0 and mix is 2.
            events.push_back ("set " + std::to_string (index));
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
        {
            events.push_back ("begin " + std::to_string (index));
        }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
        {
            events.push_back ("end " + std::to_string (index));
        }

        std::vector<std::string> events;
    };

    // Each test gets a fresh processor with a real editor on it, so parameters start from their
    // defaults and nothing carries over from one test to the next.
    struct KnobInputTest : ::testing::Test
    {
        KnobInputTest() { editor = std::make_unique<VelmorEditor> (processor); }

        // Gives the value in the parameter's own units, such as 25 for 25 %, while
        // setValueNotifyingHost takes the same setting as 0.25.
        float value (const char* id) const { return processor.parameters.getRawParameterValue (id)->load(); }

        // Plays a whole left-button drag straight into the knob's mouse handlers: press, ten
        // moves, release. A negative dy is upward and raises the value.
        void dragBy (juce::Slider& knob, float dy, juce::ModifierKeys mods)
        {
            // The callers pass only Shift, Ctrl or nothing, so the left button has to be added
            // here for the events to count as a left drag.
            const auto buttons = juce::ModifierKeys (mods.getRawFlags() | juce::ModifierKeys::leftButtonModifier);
            const juce::Point<float> start (40.0f, 40.0f);
            knob.mouseDown (EditorTestSupport::mouseAt (knob, start, start, 1, buttons));

            // The moves are even tenths of the way. With dy = -40 the pointer goes up 4 px at a
            // time, from y = 40 to y = 0, so a knob that adds up small moves is tested as well as
            // one that measures from the press.
            for (int step = 1; step <= 10; ++step)
                knob.mouseDrag (EditorTestSupport::mouseAt (
                    knob, start + juce::Point<float> (0.0f, dy * (float) step / 10.0f), start, 1, buttons));

            knob.mouseUp (EditorTestSupport::mouseAt (knob, start + juce::Point<float> (0.0f, dy), start, 1, buttons));
        }

        // The editor holds on to the processor, so the processor is declared first and thereby
        // destroyed last.
        VelmorProcessor processor;
        std::unique_ptr<VelmorEditor> editor;
    };
}

TEST_F (KnobInputTest, KeysStepByOnePercentTenPercentOrToTheEndsEachAsOneGesture)
{
    using Key = juce::KeyPress;
    struct Case
    {
        const char* what;
        Key key;
        float expected; // Wobble, from its default 25
        const char* bubble;
    };
    // An arrow moves by 1, an arrow with Shift by 0.1, a page key by 10, and Home and End go to
    // the limits of the 0 to 100 range.
    const Case cases[] = {
        { "up", Key (Key::upKey), 26.0f, "Wobble 26 %" },
        { "right", Key (Key::rightKey), 26.0f, "Wobble 26 %" },
        { "down", Key (Key::downKey), 24.0f, "Wobble 24 %" },
        { "left", Key (Key::leftKey), 24.0f, "Wobble 24 %" },
        { "shift up", Key (Key::upKey, juce::ModifierKeys::shiftModifier, 0), 25.1f, "Wobble 25.1 %" },
        { "shift down", Key (Key::downKey, juce::ModifierKeys::shiftModifier, 0), 24.9f, "Wobble 24.9 %" },
        { "page up", Key (Key::pageUpKey), 35.0f, "Wobble 35 %" },
        { "page down", Key (Key::pageDownKey), 15.0f, "Wobble 15 %" },
        { "home", Key (Key::homeKey), 0.0f, "Wobble 0 %" },
        { "end", Key (Key::endKey), 100.0f, "Wobble 100 %" },
    };

    auto& knob = editor->wobbleKnob;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Puts the knob back to 25 before each key. Without this the steps would add up: "right"
        // after "up" would end at 27, not 26.
        processor.parameters.getParameter ("wobble")->setValueNotifyingHost (0.25f);
        ASSERT_FLOAT_EQ (value ("wobble"), 25.0f);

        HostGestureLog log;
        // The log is attached after the reset, so the reset's own change is not in it. It must be
        // detached again before it goes out of scope, as the processor keeps only a pointer to it.
        processor.addListener (&log);
        EXPECT_TRUE (knob.keyPressed (c.key));
        processor.removeListener (&log);

        EXPECT_NEAR (value ("wobble"), c.expected, 1.0e-3f);
        // A begin, at least one change and an end. More than one change notice is accepted. This
        // has to be an ASSERT because front() and back() on an empty vector are undefined.
        ASSERT_GE (log.events.size(), 3u);
        EXPECT_EQ (log.events.front(), "begin 0");
        EXPECT_EQ (log.events.back(), "end 0");
        EXPECT_EQ (knob.valueText(), c.bubble); // a fine step shows its tenth
    }

    // The ends hold; keys with Ctrl or Alt, and other keys, are left to the host.
    EXPECT_TRUE (knob.keyPressed (Key (Key::pageUpKey)));
    // The last case left the knob at 100, so Page Up has nowhere to go. The key still counts as
    // handled, and the value is held at the limit instead of passing it.
    EXPECT_FLOAT_EQ (value ("wobble"), 100.0f);
    EXPECT_FALSE (knob.keyPressed (Key (Key::upKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (knob.keyPressed (Key ('a')));
    // Shift makes a fine step only together with the arrows; with a page key the press is not
    // taken at all.
    EXPECT_FALSE (knob.keyPressed (Key (Key::pageUpKey, juce::ModifierKeys::shiftModifier, 0)));
}

TEST_F (KnobInputTest, ShiftDragIsTheFineDragThatCtrlDragIs)
{
    auto& knob = editor->wearKnob;
    // Returns how many percentage points an upward drag of 40 px adds, starting from 30 each time
    // so that the three results can be compared.
    auto dragFromDefault = [&] (juce::ModifierKeys mods)
    {
        processor.parameters.getParameter ("wear")->setValueNotifyingHost (0.3f);
        dragBy (knob, -40.0f, mods);
        return value ("wear") - 30.0f;
    };

    const auto plain = dragFromDefault ({});
    const auto withShift = dragFromDefault (juce::ModifierKeys::shiftModifier);
    const auto withCtrl = dragFromDefault (juce::ModifierKeys::ctrlModifier);

    // 40 px of 250 is 0.16 of the range, so 16 points. The tolerance leaves room for rounding to
    // the nearest tenth, which can shift the value by up to 0.05.
    EXPECT_NEAR (plain, 16.0f, 0.051f); // 250 px span the range
    EXPECT_GT (withShift, 0.0f);
    // Fine means less than half the plain drag, here under 8 points; the exact ratio is left open.
    // What must match exactly is Shift and Ctrl.
    EXPECT_LT (withShift, plain * 0.5f);
    EXPECT_FLOAT_EQ (withShift, withCtrl);
}

TEST_F (KnobInputTest, TheBubbleShowsNameAndValueWhileHoveringAndDragging)
{
    auto& knob = editor->wearKnob;
    auto& bubble = editor->valueBubble;
    EXPECT_FALSE (bubble.isVisible());

    knob.mouseEnter (EditorTestSupport::mouseAt (knob, { 40.0f, 40.0f }));
    ASSERT_TRUE (bubble.isVisible());
    EXPECT_EQ (bubble.getText(), "Wear 30 %");
    EXPECT_EQ (bubble.getParentComponent(), &editor->face);

    // Above the knob, centred on it, and above everything else on the face.
    EXPECT_LE (bubble.getBottom(), knob.getY());
    // Centres are whole pixels, so two widths of which one is odd and one even can differ by one.
    EXPECT_NEAR (bubble.getBounds().getCentreX(), knob.getBounds().getCentreX(), 1);
    // JUCE paints children in index order, so the last child is the one on top.
    EXPECT_EQ (editor->face.getIndexOfChildComponent (&bubble), editor->face.getNumChildComponents() - 1);

    // 25 px upward is a tenth of the 250 px span, which takes Wear from 30 to 40.
    dragBy (knob, -25.0f, {});
    EXPECT_EQ (bubble.getText(), "Wear 40 %");

    // A change from elsewhere (a host, a preset) shows in the open bubble.
    knob.mouseEnter (EditorTestSupport::mouseAt (knob, { 40.0f, 40.0f }));
    processor.parameters.getParameter ("wear")->setValueNotifyingHost (0.45f);
    // This change does not come from the knob's own mouse handling, so the message queue gets a
    // chance to run before the text is checked.
    EditorTestSupport::pumpMessages();
    EXPECT_EQ (bubble.getText(), "Wear 45 %");

    knob.mouseExit (EditorTestSupport::mouseAt (knob, { -5.0f, 40.0f }));
    EXPECT_FALSE (bubble.isVisible());

    // Drawn in the kit's tooltip colours, in the painted window.
    knob.mouseEnter (EditorTestSupport::mouseAt (knob, { 40.0f, 40.0f }));
    const auto image = EditorTestSupport::snapshot (*editor);
    // The snapshot covers the whole editor, so the bubble's rectangle has to be converted from its
    // own coordinates to the editor's before a pixel can be looked up.
    const auto inWindow = editor->getLocalArea (&bubble, bubble.getLocalBounds());
    // The check needs plain background, so it samples close to the top-left corner and not in the
    // middle, where the text would be.
    const auto corner = image.getPixelAt (inWindow.getX() + 8, inWindow.getY() + 3);
    EXPECT_LT (EditorTestSupport::colourDistance (
                   corner, editor->kitLookAndFeel.findColour (juce::TooltipWindow::backgroundColourId)),
               12.0f);
}

TEST_F (KnobInputTest, AKeyShowsTheBubbleForAMoment)
{
    auto& knob = editor->mixKnob;
    // Mix starts at its default of 100, so one step down gives 99. No mouse is over the knob,
    // which means the key alone has to open the bubble.
    EXPECT_TRUE (knob.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    ASSERT_TRUE (editor->valueBubble.isVisible());
    EXPECT_EQ (editor->valueBubble.getText(), "Mix 99 %");
    EXPECT_TRUE (editor->valueBubble.hidesByItself());

    // The bubble is hidden by time, so messages must keep running past keyBubbleMs; the extra 300
    // ms absorb a late timer.
    EditorTestSupport::pumpMessages (VelmorKnob::keyBubbleMs + 300);
    EXPECT_FALSE (editor->valueBubble.isVisible());
}

TEST_F (KnobInputTest, FocusRingInTheKitsAccentWhenTheFocusCameByKeyboard)
{
    auto& knob = editor->driveKnob;
    EXPECT_TRUE (knob.getWantsKeyboardFocus());
    EXPECT_TRUE (editor->tapeButtons->getWantsKeyboardFocus());

    // focusGained is called directly with a cause, so the test needs no window that really has the
    // focus. The click comes first to show that focus alone does not bring the ring, only the way
    // it arrived.
    knob.focusGained (juce::Component::focusChangedByMouseClick);
    EXPECT_FALSE (knob.wantsFocusRing());
    knob.focusGained (juce::Component::focusChangedByTabKey);
    EXPECT_TRUE (knob.wantsFocusRing());

    // The image starts fully transparent, so any pixel with alpha was drawn by paintFocusRing.
    juce::Image image (juce::Image::ARGB, knob.getWidth(), knob.getHeight(), true);
    {
        // The inner scope ends the drawing before any pixels are read.
        juce::Graphics g (image);
        knob.paintFocusRing (g);
    }
    // The ring passes through the middle of the knob's left edge.
    int accent = 0;
    // Scans the four leftmost pixels at half height, so the exact inset and thickness of the ring
    // may vary. The wide colour limit also accepts softened edge pixels.
    for (int x = 0; x < 4; ++x)
        if (EditorTestSupport::colourDistance (image.getPixelAt (x, knob.getHeight() / 2), BwPalette::accent) < 60.0f)
            ++accent;
    EXPECT_GT (accent, 0);
    // The centre is still transparent: the ring is an outline and does not cover the knob.
    EXPECT_EQ (image.getPixelAt (knob.getWidth() / 2, knob.getHeight() / 2).getAlpha(), 0);
}

TEST_F (KnobInputTest, CtrlClickAltClickAndDoubleClickResetButCtrlDragStaysFine)
{
    auto& knob = editor->mixKnob; // default 100
    auto* mix = processor.parameters.getParameter ("mix");
    const juce::Point<float> at (40.0f, 40.0f);
    // These events go to the knob without dragBy, which would have added the left button, so the
    // button is included here.
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier);
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier);

    struct Case
    {
        const char* what;
        std::function<void()> act;
        // A negative value marks a case that must not reset; it is then checked against a range
        // instead of an exact value.
        float expected;
    };
    const Case cases[] = {
        { "ctrl+click",
          [&]
          {
              // Press and release at the same point, with no move between them. That is what
              // separates this reset from the Ctrl drag below, which begins with the same press.
              knob.mouseDown (EditorTestSupport::mouseAt (knob, at, at, 1, ctrl));
              knob.mouseUp (EditorTestSupport::mouseAt (knob, at, at, 1, ctrl));
          },
          100.0f },
        { "alt+click",
          [&]
          {
              knob.mouseDown (EditorTestSupport::mouseAt (knob, at, at, 1, alt));
              knob.mouseUp (EditorTestSupport::mouseAt (knob, at, at, 1, alt));
          },
          100.0f },
        { "double-click", [&] { knob.mouseDoubleClick (EditorTestSupport::mouseAt (knob, at, at, 2)); }, 100.0f },
        // Upward by 40 px from 40 %: a fine change, and no reset on the release.
        { "ctrl+drag", [&] { dragBy (knob, -40.0f, juce::ModifierKeys::ctrlModifier); }, -1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Starts at 40, well away from the default of 100, so a reset cannot be mistaken for no
        // change.
        mix->setValueNotifyingHost (0.4f);
        HostGestureLog log;
        processor.addListener (&log);
        c.act();
        processor.removeListener (&log);

        if (c.expected >= 0.0f)
        {
            EXPECT_FLOAT_EQ (value ("mix"), c.expected);
            EXPECT_EQ (knob.valueText(), "Mix 100 %");
        }
        else
        {
            // A plain drag of 40 px would add 16 points and a fine one adds less than half of
            // that, so the result lies between 40 and 48. A reset on release would show as 100.
            EXPECT_GT (value ("mix"), 40.0f);
            EXPECT_LT (value ("mix"), 48.0f);
        }

        // The host hears each as a gesture around its change.
        ASSERT_FALSE (log.events.empty());
        // The last event must close the gesture; anything after it would be a change outside it.
        EXPECT_EQ (log.events.back(), "end 2");
    }
}

TEST_F (KnobInputTest, TapeButtonsTakeArrowKeysAndHaveTooltips)
{
    auto& buttons = *editor->tapeButtons;
    using Key = juce::KeyPress;

    EXPECT_TRUE (buttons.keyPressed (Key (Key::rightKey)));
    // The raw value of the tape choice is its index held as a float: 0, 1 or 2.
    EXPECT_EQ ((int) value ("tape"), 1);
    EXPECT_TRUE (buttons.keyPressed (Key (Key::endKey)));
    EXPECT_EQ ((int) value ("tape"), 2);
    EXPECT_TRUE (buttons.keyPressed (Key (Key::rightKey))); // stays on the last
    EXPECT_EQ ((int) value ("tape"), 2);
    EXPECT_TRUE (buttons.keyPressed (Key (Key::homeKey)));
    EXPECT_EQ ((int) value ("tape"), 0);
    EXPECT_FALSE (buttons.keyPressed (Key ('x')));

    // Positions are fractions of the width, so each falls within the first, middle or last button
    // whatever size the editor gives the row.
    const auto width = (float) buttons.getWidth();
    EXPECT_TRUE (buttons.tooltipAt (0.1f * width).startsWith ("Ferric: "));
    EXPECT_TRUE (buttons.tooltipAt (0.5f * width).startsWith ("Chrome: "));
    EXPECT_TRUE (buttons.tooltipAt (0.9f * width).startsWith ("Metal: "));
}
