// libFuzzer entry for VelmorProcessor::setStateInformation; the checks are StateInputCheck's.

#include "StateInputCheck.h"

#include <cstdlib>
#include <iostream>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static juce::ScopedJuceInitialiser_GUI juce;
    static StateInputCheck check;

    if (const auto fault = check.run (data, size); fault.isNotEmpty())
    {
        std::cerr << "velmor-state-fuzz: " << fault << "\n";
        std::abort();
    }

    return 0;
}

// The fuzzer is built without the editor.
juce::AudioProcessorEditor* VelmorProcessor::createEditor() { return nullptr; }
