/*
 * Publishes a window's size limits over an X connection the object owns: opened by the
 * constructor, used by set() and closed by the destructor.
 */
#include "processor/lv2/Lv2UiSizeHints.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

X11SizeHints::X11SizeHints()
    : display (XOpenDisplay (nullptr))
{
}

X11SizeHints::~X11SizeHints()
{
    if (display != nullptr)
        XCloseDisplay (static_cast<Display*> (display));
}

bool X11SizeHints::set (unsigned long window, int minWidth, int minHeight, int maxWidth, int maxHeight)
{
    auto* x = static_cast<Display*> (display);
    // Without a display, a window or memory for the hints, set() returns false before any request
    // is made.
    XSizeHints* hints = x != nullptr && window != 0 ? XAllocSizeHints() : nullptr;

    if (hints == nullptr)
        return false;

    hints->flags = PMinSize | PMaxSize | PBaseSize | PAspect;
    hints->min_width = hints->base_width = minWidth;
    hints->min_height = hints->base_height = minHeight;
    hints->max_width = maxWidth;
    hints->max_height = maxHeight;
    hints->min_aspect.x = hints->max_aspect.x = minWidth;
    hints->min_aspect.y = hints->max_aspect.y = minHeight;

    XSetWMNormalHints (x, (Window) window, hints);
    XFree (hints);
    // Xlib queues requests, so the flush sends the property now.
    XFlush (x);
    return true;
}
