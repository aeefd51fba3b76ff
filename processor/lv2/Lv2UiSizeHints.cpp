#include "processor/lv2/Lv2UiSizeHints.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

bool setX11SizeHints (unsigned long window, int minWidth, int minHeight, int maxWidth, int maxHeight)
{
    Display* display = XOpenDisplay (nullptr);

    if (display == nullptr || window == 0)
    {
        if (display != nullptr)
            XCloseDisplay (display);

        return false;
    }

    XSizeHints* hints = XAllocSizeHints();

    if (hints == nullptr)
    {
        XCloseDisplay (display);
        return false;
    }

    hints->flags = PMinSize | PMaxSize | PBaseSize | PAspect;
    hints->min_width = hints->base_width = minWidth;
    hints->min_height = hints->base_height = minHeight;
    hints->max_width = maxWidth;
    hints->max_height = maxHeight;
    hints->min_aspect.x = hints->max_aspect.x = minWidth;
    hints->min_aspect.y = hints->max_aspect.y = minHeight;

    XSetWMNormalHints (display, (Window) window, hints);
    XFree (hints);
    XSync (display, False);
    XCloseDisplay (display);
    return true;
}
