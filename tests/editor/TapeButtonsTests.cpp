/*
 * Drives a row of tape buttons on its own, without an editor, against the tape parameter of a real
 * processor. Mouse releases go in directly, and the outcome is read from the parameter, the
 * selected index, a count of gestures and the painted pixels. Changes made to the parameter from
 * elsewhere reach the highlight through the message queue, so those tests pump messages before
 * they look.
 */
#include "tests/editor/EditorTestSupport.h"
#include "editor/TapeButtons.h"
#include "model/ParameterTable.h"
#include "processor/VelmorProcessor.h"

#include <gtest/gtest.h>

namespace
{
    struct GestureCounter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override {}
        // The conditional yields the counter itself, not a copy, so += changes the one that was
        // picked.
        void parameterGestureChanged (int, bool starting) override { (starting ? begun : ended) += 1; }
        int begun = 0, ended = 0;
    };

    struct TapeButtonsTest : ::testing::Test
    {
        TapeButtonsTest()
        {
            buttons.setSize (122, 18); // the design size: gap 4.88, buttons 37.41 wide
            tape.addListener (&gestures);
        }
        // The gesture counter is destroyed before the processor that owns the parameter, so it
        // must be taken off the listener list first.
        ~TapeButtonsTest() override { tape.removeListener (&gestures); }

        int tapeIndex() const { return (int) processor.parameters.getRawParameterValue ("tape")->load(); }

        // Only the release is sent, because that is where the choice is made. The press point is
        // passed along with it and defaults to a spot on the first button.
        void release (float x, float y, float pressX = 20.0f, float pressY = 9.0f)
        {
            buttons.mouseUp (EditorTestSupport::mouseAt (buttons, { x, y }, { pressX, pressY }));
        }

        VelmorProcessor processor;
        // The order matters: tape is bound to the processor's parameter and buttons is built from
        // tape.
        juce::RangedAudioParameter& tape = *processor.parameters.getParameter ("tape");
        TapeButtons buttons { tape, juce::StringArray (tapeTypeNames.data(), numTapeTypes) };
        GestureCounter gestures;
    };
}

TEST_F (TapeButtonsTest, ReleasePositionPicksTheButtonByItsHorizontalPosition)
{
    struct Case
    {
        const char* what;
        float x, y, pressX;
        int expected;
    };
    // At this size the buttons start at about 0, 42.3 and 84.6. So 40 lies in the first gap and 82
    // in the second, and each counts for the button on its left. Positions beyond either end go to
    // the nearest button, and the height plays no part.
    const Case cases[] = {
        { "middle button", 60.0f, 9.0f, 60.0f, 1 },
        { "gap after the first button counts for the first", 40.0f, 9.0f, 40.0f, 0 },
        { "gap after the second button counts for the second", 82.0f, 9.0f, 82.0f, 1 },
        { "left of the component after a press inside", -35.0f, 9.0f, 100.0f, 0 },
        { "right of the component", 300.0f, 9.0f, 60.0f, 2 },
        { "above, over the first button", 10.0f, -40.0f, 10.0f, 0 },
        { "below, over the last button", 110.0f, 60.0f, 110.0f, 2 },
        { "above, over the middle button", 50.0f, -3.0f, 50.0f, 1 },
    };

    // The cases run without a reset, but each expects a different button from the one before, so
    // none can pass by leaving the selection as it was.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        release (c.x, c.y, c.pressX);
        EXPECT_EQ (tapeIndex(), c.expected);
        EXPECT_EQ (buttons.selected, c.expected);
    }
}

TEST_F (TapeButtonsTest, ClickIsOneCompleteGestureAndNoneOnTheSelectedButton)
{
    ASSERT_EQ (tapeIndex(), 0);

    // The first button is already selected, so the host must not hear an empty gesture.
    release (10.0f, 9.0f);
    EXPECT_EQ (gestures.begun, 0);
    EXPECT_EQ (gestures.ended, 0);
    EXPECT_EQ (tapeIndex(), 0);

    release (100.0f, 9.0f);
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);
    EXPECT_EQ (tapeIndex(), 2);

    release (100.0f, 9.0f);
    EXPECT_EQ (gestures.begun, 1);
}

TEST_F (TapeButtonsTest, HighlightFollowsAStateRestore)
{
    tape.setValueNotifyingHost (tape.convertTo0to1 (2.0f));
    juce::MemoryBlock metalState;
    processor.getStateInformation (metalState);
    // Moves away from the saved choice, so the restore has a real change to make: from 1 back to
    // 2.
    tape.setValueNotifyingHost (tape.convertTo0to1 (1.0f));
    EditorTestSupport::pumpMessages();
    ASSERT_EQ (buttons.selected, 1);

    processor.setStateInformation (metalState.getData(), (int) metalState.getSize());
    EditorTestSupport::pumpMessages();
    EXPECT_EQ (buttons.selected, 2);

    // The painted highlight moved with it: amber on the last button, dark on the middle one.
    const auto image = EditorTestSupport::snapshot (buttons);
    EXPECT_LT (EditorTestSupport::colourDistance (image.getPixelAt (103, 2), juce::Colour (0xffe8973a)), 12.0f);
    EXPECT_LT (EditorTestSupport::colourDistance (image.getPixelAt (61, 2), juce::Colour (0xff2a2420)), 12.0f);
}

TEST_F (TapeButtonsTest, ChangeFromTheAudioSideArrivesAsynchronously)
{
    std::thread other ([this] { tape.setValueNotifyingHost (tape.convertTo0to1 (1.0f)); });
    // The other thread has finished before messages run, so the value is already set and only the
    // highlight still has to catch up.
    other.join();
    EditorTestSupport::pumpMessages();
    EXPECT_EQ (buttons.selected, 1);
}

TEST (TapeButtons, EmptyNamesDrawNothingAndIgnoreClicks)
{
    VelmorProcessor processor;
    auto& tape = *processor.parameters.getParameter ("tape");
    TapeButtons buttons (tape, {});
    buttons.setSize (122, 18);

    // With three buttons this release would pick the last one; with none the parameter must stay
    // at 0.
    buttons.mouseUp (EditorTestSupport::mouseAt (buttons, { 100.0f, 9.0f }));
    EXPECT_EQ (tape.getValue(), 0.0f);

    const auto image = EditorTestSupport::snapshot (buttons);
    // Samples every seventh pixel across the middle row. The alpha must be 0, so not even a
    // background is painted.
    for (int x = 0; x < 122; x += 7)
        EXPECT_EQ (image.getPixelAt (x, 9).getAlpha(), 0);
}
