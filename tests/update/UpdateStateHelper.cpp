// A second copy of the program's update checker, run by the tests as a separate process.
//   update-state-helper fetch                  check if due, wait for the result, print the error text
//   update-state-helper skip <prefix> <count> <startMs>
//                                              at startMs, skip version 1.<i> of products <prefix><i>

#include "update/UpdateService.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
    struct DoneFlag : bwupdate::Service::Listener
    {
        void updateStateChanged() override { done = true; }
        bool done = false;
    };

    int fetch()
    {
        auto service = bwupdate::Service::getShared();
        DoneFlag flag;
        service->addListener (&flag);
        service->checkIfDue();

        const auto end = juce::Time::getMillisecondCounter() + 20000;

        while (! flag.done && juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        service->removeListener (&flag);
        std::cout << "error: " << service->getLastError() << std::endl;
        return flag.done ? 0 : 2;
    }

    int skip (const juce::String& prefix, int count, juce::int64 startMs)
    {
        while (juce::Time::currentTimeMillis() < startMs)
            juce::Thread::yield();

        for (int i = 0; i < count; ++i)
            bwupdate::Service::skipVersion (prefix + juce::String (i), "1." + juce::String (i));

        return 0;
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::String mode (argc > 1 ? argv[1] : "");

    if (mode == "fetch")
        return fetch();

    if (mode == "skip" && argc == 5)
        return skip (argv[2], juce::String (argv[3]).getIntValue(), juce::String (argv[4]).getLargeIntValue());

    std::cerr << "usage: update-state-helper fetch | skip <prefix> <count> <startMs>" << std::endl;
    return 1;
}
