#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Makes this thread the message thread, so components, timers and async calls work.
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
