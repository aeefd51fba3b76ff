// The framework's X declarations, as its own modules use them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "plugins/standalone/XEventWake.h"

namespace
{
    // A waiting event is handled this much later at most.
    constexpr int queueCheckIntervalMs = 20;
}

XEventWake::XEventWake (juce::Component& windowToWake)
    : window (windowToWake)
{
    startTimer (queueCheckIntervalMs);
}

XEventWake::~XEventWake()
{
    stopTimer();
}

void XEventWake::timerCallback()
{
    auto* peer = window.getPeer();
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (peer == nullptr || display == nullptr)
        return;

    auto& x11 = *juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;

    // Only what was read already: reading the connection here would leave events behind too.
    if (x11.xEventsQueued (display, QueuedAlready) == 0)
        return;

    XEvent wake {};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = (::Window) peer->getNativeHandle();
    wake.xclient.message_type = XA_INTEGER; // a predefined atom no handler of the framework's takes
    wake.xclient.format = 32;
    x11.xSendEvent (display, wake.xclient.window, False, NoEventMask, &wake);
    x11.xFlush (display);
}
