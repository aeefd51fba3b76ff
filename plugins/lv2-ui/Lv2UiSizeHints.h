#pragma once

// Tells the window manager, and hosts that embed a plug-in window (they read the same hints),
// the sizes the UI's window can take: WM_NORMAL_HINTS with a minimum, a maximum and a fixed
// aspect. The window toolkit writes that property itself whenever it moves or resizes the
// window (with the size alone), so set() is called again after each change. It talks to the
// display through a connection of its own and needs nothing from the toolkit.
class X11SizeHints
{
public:
    X11SizeHints();
    ~X11SizeHints();

    // False when there is no display to talk to.
    bool set (unsigned long window, int minWidth, int minHeight, int maxWidth, int maxHeight);

private:
    void* display = nullptr; // Display*, kept out of this header with the rest of Xlib

    X11SizeHints (const X11SizeHints&) = delete;
    X11SizeHints& operator= (const X11SizeHints&) = delete;
};
