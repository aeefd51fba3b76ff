// libFuzzer entry for VelmorProcessor::setStateInformation; the checks are StateInputCheck's.
// Each input runs on a worker thread with 1 MB of stack, what the main thread gets on the
// product's own platform, so that a parser recursing too deep fails here as it would there.

#include "tests/processor/fuzz/StateInputCheck.h"

#include <pthread.h>

#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>

namespace
{
    struct Worker
    {
        std::mutex lock;
        std::condition_variable changed;
        const std::uint8_t* data = nullptr;
        std::size_t size = 0;
        bool pending = false;

        Worker()
        {
            pthread_attr_t attributes;
            pthread_attr_init (&attributes);
            pthread_attr_setstacksize (&attributes, 1 << 20);
            pthread_t thread;

            if (pthread_create (&thread, &attributes, run, this) != 0)
                std::abort();

            pthread_attr_destroy (&attributes);
        }

        void check (const std::uint8_t* newData, std::size_t newSize)
        {
            std::unique_lock<std::mutex> held (lock);
            data = newData;
            size = newSize;
            pending = true;
            changed.notify_all();
            changed.wait (held, [this] { return ! pending; });
        }

        static void* run (void* self)
        {
            auto& worker = *static_cast<Worker*> (self);
            StateInputCheck stateCheck;

            for (;;)
            {
                std::unique_lock<std::mutex> held (worker.lock);
                worker.changed.wait (held, [&] { return worker.pending; });

                if (const auto fault = stateCheck.run (worker.data, worker.size); fault.isNotEmpty())
                {
                    std::cerr << "velmor-state-fuzz: " << fault << "\n";
                    std::abort();
                }

                worker.pending = false;
                worker.changed.notify_all();
            }
        }
    };
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Never destroyed: at exit the framework's own statics may already be gone.
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    static auto* worker = new Worker();
    juce::ignoreUnused (juce);

    worker->check (data, size);
    return 0;
}

// The fuzzer is built without the editor.
juce::AudioProcessorEditor* VelmorProcessor::createEditor()
{
    return nullptr;
}
