#pragma once

// Tells the window manager, and hosts that embed a plug-in window (they read the same hints),
// the sizes the UI's window can take: WM_NORMAL_HINTS with a minimum, a maximum and a fixed
// aspect. Opens a connection of its own to the display the window lives on, so it needs
// nothing from the window toolkit. False when there is no display to talk to.
bool setX11SizeHints (unsigned long window, int minWidth, int minHeight, int maxWidth, int maxHeight);
