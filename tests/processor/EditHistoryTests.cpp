// Undo and redo: a gesture is one step, a preset load or an A/B switch is one step with the
// preset's name and the slots, changes without a gesture are not recorded.

#include "tests/processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    using ProcessorTestSupport::plain;
    using ProcessorTestSupport::setPlain;

    // A control moved the way an editor moves it: inside a gesture.
    void gesture (VelmorProcessor& processor, const char* id, std::initializer_list<float> plainValues)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->beginChangeGesture();
        for (auto v : plainValues)
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (v));
        parameter->endChangeGesture();
    }

    struct EditHistoryTest : ::testing::Test
    {
        VelmorProcessor processor;
        EditHistory& history = processor.history;
    };
}

TEST_F (EditHistoryTest, EachGestureIsOneStepBackAndForward)
{
    EXPECT_FALSE (history.canUndo());
    gesture (processor, "wear", { 31.0f, 35.0f, 40.0f }); // one drag
    gesture (processor, "drive", { 10.0f });              // one key press
    gesture (processor, "mix", { 100.0f });               // a gesture that changed nothing

    ASSERT_TRUE (history.undo());
    EXPECT_FLOAT_EQ (plain (processor, "drive"), 0.0f);
    EXPECT_FLOAT_EQ (plain (processor, "wear"), 40.0f);
    ASSERT_TRUE (history.undo());
    EXPECT_FLOAT_EQ (plain (processor, "wear"), 30.0f);
    EXPECT_FALSE (history.undo());

    ASSERT_TRUE (history.redo());
    EXPECT_FLOAT_EQ (plain (processor, "wear"), 40.0f);
    EXPECT_FLOAT_EQ (plain (processor, "drive"), 0.0f);
    ASSERT_TRUE (history.redo());
    EXPECT_FLOAT_EQ (plain (processor, "drive"), 10.0f);
    EXPECT_FALSE (history.redo());

    // A new step after an undo drops what could have been redone.
    history.undo();
    gesture (processor, "wobble", { 60.0f });
    EXPECT_FALSE (history.canRedo());
}

TEST_F (EditHistoryTest, ChangesWithoutAGestureAreNotRecorded)
{
    setPlain (processor, "wear", 70.0f); // host automation, a port value
    EXPECT_FALSE (history.canUndo());

    // Nor is an undo asked for in the middle of a drag.
    auto* wobble = processor.parameters.getParameter ("wobble");
    wobble->beginChangeGesture();
    wobble->setValueNotifyingHost (wobble->convertTo0to1 (50.0f));
    EXPECT_FALSE (history.undo());
    wobble->endChangeGesture();
    EXPECT_TRUE (history.undo());
    EXPECT_FLOAT_EQ (plain (processor, "wobble"), 25.0f);
    EXPECT_FLOAT_EQ (plain (processor, "wear"), 70.0f);
}

TEST_F (EditHistoryTest, APresetLoadAndAnABSwitchUndoWithTheirNameAndSlot)
{
    auto& presets = processor.presets;
    gesture (processor, "drive", { 20.0f });
    presets.refresh(); // as the editor's tick does
    ASSERT_TRUE (presets.isModified());

    {
        const EditHistory::Step step (history);
        presets.load (4); // Worn Portable
    }
    const auto worn = presets.currentValues();
    {
        const EditHistory::Step step (history);
        presets.switchSlot(); // to B, a copy of A
    }
    gesture (processor, "wear", { 5.0f }); // on B

    history.undo(); // the change on B
    history.undo(); // the switch
    EXPECT_EQ (presets.activeSlot(), 0);
    EXPECT_EQ (presets.currentValues(), worn);

    history.undo(); // the load
    EXPECT_EQ (presets.currentName(), "Default");
    EXPECT_TRUE (presets.isModified());
    EXPECT_FLOAT_EQ (plain (processor, "drive"), 20.0f);
    EXPECT_FLOAT_EQ (plain (processor, "wobble"), 25.0f);

    history.redo();
    history.redo();
    EXPECT_EQ (presets.currentName(), "Worn Portable");
    EXPECT_EQ (presets.activeSlot(), 1);
    EXPECT_EQ (presets.currentValues(), worn);
}

TEST_F (EditHistoryTest, AnUndoReachesTheHostAsOneChange)
{
    {
        const EditHistory::Step step (history);
        processor.presets.load (6); // Hot Metal: every control changes
    }

    struct Log : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override
        {
            EXPECT_EQ (changes, 0) << "every gesture opens before the first change";
            ++open;
        }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { --open; }
        int changes = 0, open = 0;
    } log;

    processor.addListener (&log);
    history.undo();
    processor.removeListener (&log);
    EXPECT_GT (log.changes, 1);
    EXPECT_EQ (log.open, 0);
    EXPECT_FALSE (history.canUndo()) << "the undo itself is not a new step";
}
