#pragma once

// The framework waits for the window system's events by watching its connection for new data
// and reads them there. Its other calls to the window system (a paint waiting for the server,
// a pointer query, a focus check) read whatever the server has sent meanwhile into the
// connection's queue, where it then waits unseen until the next event comes in: the release
// of a click that arrived during a repaint was acted on when the pointer next moved, and never
// while it rested. This timer looks into that queue and, where something waits there, has the
// server send the connection an event the framework ignores, so that it reads the queue.

#include <juce_gui_basics/juce_gui_basics.h>

class XEventWake : private juce::Timer
{
public:
    // window: a window of ours, the event's addressee.
    explicit XEventWake (juce::Component& window);
    ~XEventWake() override;

private:
    void timerCallback() override;

    juce::Component& window;
};
