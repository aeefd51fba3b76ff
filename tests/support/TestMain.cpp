#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Any editor a test opens starts an update check. Unless a test says otherwise, that check
    // goes to a closed port on this machine and keeps its files in a folder of this run, never
    // on the maker's server or in the user's own settings. This process and every one it
    // starts get a home folder of this run too, and with it a folder of user presets.
    const auto runDir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("velmor-test-" + juce::Uuid().toString());
    const auto updateDir = runDir.getChildFile ("updates");
    runDir.getChildFile ("home").createDirectory();
    setenv ("HOME", runDir.getChildFile ("home").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", runDir.getChildFile ("home/.local/share").getFullPathName().toRawUTF8(), 1);
    setenv ("BRIMWOLD_UPDATE_DIR", updateDir.getFullPathName().toRawUTF8(), 0);
    setenv ("BRIMWOLD_UPDATE_FEED", "http://127.0.0.1:1/updates.json", 0);

    int result = 0;

    {
        // Makes this thread the message thread, so components, timers and async calls work.
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    runDir.deleteRecursively();
    return result;
}
