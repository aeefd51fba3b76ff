/*
 * Writes a window's size limits and aspect ratio as X11 size hints, calling Xlib through function
 * pointers looked up at run time. One table of those pointers, filled on first use, serves all
 * X11SizeHints objects, while each object opens and closes a display connection of its own. If the
 * library, one of the functions or the display is missing, the connection stays null and set()
 * returns false.
 */
#include "plugins/lv2-ui/Lv2UiSizeHints.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dlfcn.h>

namespace
{
    // Xlib is loaded when the UI opens, as the window toolkit loads it: the UI binary then
    // links nothing of X11 and exports nothing but its entry point.
    struct Xlib
    {
        Xlib()
            : library (dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL))
        {
            if (library == nullptr)
                return;

            // decltype takes each cast from the field it fills, but nothing checks those field
            // types against Xlib's real signatures, so they have to be declared with care.
            openDisplay = reinterpret_cast<decltype (openDisplay)> (dlsym (library, "XOpenDisplay"));
            closeDisplay = reinterpret_cast<decltype (closeDisplay)> (dlsym (library, "XCloseDisplay"));
            allocSizeHints = reinterpret_cast<decltype (allocSizeHints)> (dlsym (library, "XAllocSizeHints"));
            setNormalHints = reinterpret_cast<decltype (setNormalHints)> (dlsym (library, "XSetWMNormalHints"));
            free = reinterpret_cast<decltype (free)> (dlsym (library, "XFree"));
            flush = reinterpret_cast<decltype (flush)> (dlsym (library, "XFlush"));
        }

        ~Xlib()
        {
            if (library != nullptr)
                dlclose (library);
        }

        bool complete() const
        {
            return openDisplay != nullptr && closeDisplay != nullptr && allocSizeHints != nullptr &&
                   setNormalHints != nullptr && free != nullptr && flush != nullptr;
        }

        void* library;
        Display* (*openDisplay) (const char*) = nullptr;
        int (*closeDisplay) (Display*) = nullptr;
        XSizeHints* (*allocSizeHints)() = nullptr;
        void (*setNormalHints) (Display*, Window, XSizeHints*) = nullptr;
        int (*free) (void*) = nullptr;
        int (*flush) (Display*) = nullptr;

        Xlib (const Xlib&) = delete;
        Xlib& operator= (const Xlib&) = delete;
    };

    // The library stays loaded until static objects are destroyed, so closing one UI does not
    // unload it under another.
    Xlib& xlib()
    {
        static Xlib instance;
        return instance;
    }
}

X11SizeHints::X11SizeHints()
{
    if (xlib().complete())
        display = xlib().openDisplay (nullptr);
}

X11SizeHints::~X11SizeHints()
{
    if (display != nullptr)
        xlib().closeDisplay (static_cast<Display*> (display));
}

bool X11SizeHints::set (unsigned long window, int minWidth, int minHeight, int maxWidth, int maxHeight)
{
    auto* x = static_cast<Display*> (display);
    XSizeHints* hints = x != nullptr && window != 0 ? xlib().allocSizeHints() : nullptr;

    if (hints == nullptr)
        return false;

    hints->flags = PMinSize | PMaxSize | PBaseSize | PAspect;
    hints->min_width = hints->base_width = minWidth;
    hints->min_height = hints->base_height = minHeight;
    hints->max_width = maxWidth;
    hints->max_height = maxHeight;
    // Equal minimum and maximum ratios leave a single shape: a minimum of 800 by 500 fixes it at 8
    // to 5.
    hints->min_aspect.x = hints->max_aspect.x = minWidth;
    hints->min_aspect.y = hints->max_aspect.y = minHeight;

    xlib().setNormalHints (x, (Window) window, hints);
    xlib().free (hints);
    // Xlib buffers requests, and nothing else on this connection would send them out soon. True
    // therefore means sent, not accepted: an error for a window that is gone arrives later.
    xlib().flush (x);
    return true;
}
