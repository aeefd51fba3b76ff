// libFuzzer entry for VelmorProcessor::setStateInformation; the checks are StateInputCheck's.
// Each input runs on a thread with 1 MB of stack, what the main thread gets on the product's
// own platform, so that a parser recursing too deep fails here as it would there.

#include "StateInputCheck.h"

#include <pthread.h>

#include <cstdlib>
#include <iostream>

namespace
{
    struct Input
    {
        StateInputCheck& stateCheck;
        const std::uint8_t* data;
        std::size_t size;
    };

    void* check (void* argument)
    {
        const auto& input = *static_cast<const Input*> (argument);

        if (const auto fault = input.stateCheck.run (input.data, input.size); fault.isNotEmpty())
        {
            std::cerr << "velmor-state-fuzz: " << fault << "\n";
            std::abort();
        }

        return nullptr;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static juce::ScopedJuceInitialiser_GUI juce;
    static StateInputCheck stateCheck;

    Input input { stateCheck, data, size };
    pthread_attr_t attributes;
    pthread_attr_init (&attributes);
    pthread_attr_setstacksize (&attributes, 1 << 20);

    pthread_t thread;

    if (pthread_create (&thread, &attributes, check, &input) != 0)
        std::abort();

    pthread_join (thread, nullptr);
    pthread_attr_destroy (&attributes);
    return 0;
}

// The fuzzer is built without the editor.
juce::AudioProcessorEditor* VelmorProcessor::createEditor() { return nullptr; }
