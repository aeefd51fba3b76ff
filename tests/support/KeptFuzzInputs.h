#pragma once

#include <juce_core/juce_core.h>

// The inputs a libFuzzer target keeps in its folder (tests/fuzz/CMakeLists.txt): the seeds
// and the crash inputs found so far, so that an ordinary test can replay them without clang.
inline juce::Array<juce::File> keptFuzzInputs (const juce::File& folder)
{
    juce::Array<juce::File> inputs;

    for (auto* sub : { "regressions", "seeds" })
        inputs.addArray (folder.getChildFile (sub).findChildFiles (juce::File::findFiles, false));

    inputs.sort();
    return inputs;
}
