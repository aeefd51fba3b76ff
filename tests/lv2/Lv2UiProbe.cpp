// Opens the LV2 bundle's UI the way an X11 host does: a window of ours as ui:parent, the idle
// interface driven from this thread, port events in, write_function out. Then checks that
// the faceplate appears at its size, that port values from the host move a knob and the
// meters without being written back, that a mouse drag on a knob, a click on a tape button and
// the keys (Tab, arrows) reach the plug-in's control ports, that the window tells its size
// limits in X11 size hints and that a host's larger window shows the faceplate centred. The
// lamp and the latency switch reach the enable and latency compensation ports, and a host's
// ui:scaleFactor scales the whole faceplate.
//
// usage: velmor-lv2-ui-probe BUNDLE-DIR   (needs an X server; run it under Xvfb)

#include "plugins/lv2/VelmorLv2Ports.h"
#include "tests/support/PresetFileCases.h"

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <X11/keysym.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
    constexpr int numParameters = 5; // wobble, wear, mix, tape, drive
    constexpr uint32_t wobblePort = VelmorLv2Ports::parameter (0);
    constexpr uint32_t wearPort = VelmorLv2Ports::parameter (1);
    constexpr uint32_t tapePort = VelmorLv2Ports::parameter (3);
    constexpr int presetBarHeight = 26; // above the faceplate
    const char* const uri = VELMOR_LV2_URI;

    struct Written
    {
        uint32_t port;
        float value;
    };
    std::vector<Written> written;
    int hostWidth = 0, hostHeight = 0;
    int failures = 0;

    void check (bool passed, const std::string& what)
    {
        std::printf ("%s %s\n", passed ? "PASS" : "FAIL", what.c_str());
        failures += passed ? 0 : 1;
    }

    void writeFunction (LV2UI_Controller, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
    {
        if (format == 0 && size == sizeof (float))
            written.push_back ({ port, *static_cast<const float*> (buffer) });
    }

    int hostResize (LV2UI_Feature_Handle, int width, int height)
    {
        hostWidth = width;
        hostHeight = height;
        return 0;
    }

    struct Ui
    {
        const LV2UI_Descriptor* descriptor = nullptr;
        LV2UI_Handle handle = nullptr;
        const LV2UI_Idle_Interface* idle = nullptr;

        void pump (Display* display, int milliseconds)
        {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);

            while (std::chrono::steady_clock::now() < end)
            {
                idle->idle (handle);
                XSync (display, False);
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }
        }

        void send (uint32_t port, float value) { descriptor->port_event (handle, port, sizeof (float), 0, &value); }
    };

    // The pixels of a rectangle of a window, for before/after comparisons.
    std::vector<unsigned long> grab (Display* display, Window window, int x, int y, int w, int h)
    {
        std::vector<unsigned long> pixels;
        XImage* image = XGetImage (display, window, x, y, (unsigned) w, (unsigned) h, AllPlanes, ZPixmap);

        if (image == nullptr)
            return pixels;

        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                pixels.push_back (XGetPixel (image, i, j));

        XDestroyImage (image);
        return pixels;
    }

    int countDifferent (const std::vector<unsigned long>& a, const std::vector<unsigned long>& b)
    {
        if (a.size() != b.size() || a.empty())
            return -1;

        int n = 0;
        for (size_t i = 0; i < a.size(); ++i)
            n += a[i] != b[i] ? 1 : 0;
        return n;
    }

    const Written* lastWrite (uint32_t port)
    {
        for (auto it = written.rbegin(); it != written.rend(); ++it)
            if (it->port == port)
                return &*it;
        return nullptr;
    }

    // Editor coordinates of a point given in faceplate design units (1000 across 750 pixels);
    // vertically the face starts under the preset bar.
    int px (double designUnits)
    {
        return (int) std::lround (designUnits * 0.75);
    }

    int py (double designUnits)
    {
        return presetBarHeight + px (designUnits);
    }

    void pressKey (Display* display, KeySym key)
    {
        const auto code = XKeysymToKeycode (display, key);
        XTestFakeKeyEvent (display, code, True, CurrentTime);
        XTestFakeKeyEvent (display, code, False, CurrentTime);
    }
}

namespace
{
    // The user preset folder the editor lists as it opens: a FIFO (which, opened to be read,
    // would wait for a writer on the host's UI thread), an endless device behind a link (made
    // here, only when this process may), and a file for every kind of name, taken or not.
    struct SeededPresetFolder
    {
        explicit SeededPresetFolder (const std::string& dataHome)
            : presets (dataHome + "/Velmor/Presets")
        {
            mkdir (dataHome.c_str(), 0755);
            mkdir ((dataHome + "/Velmor").c_str(), 0755);
            mkdir (presets.c_str(), 0755);

            mkfifo ((presets + "/Pipe.xml").c_str(), 0644);
            hasDevice = mknod ((dataHome + "/zero").c_str(), S_IFCHR | 0666, makedev (1, 5)) == 0;
            symlink ((dataHome + "/zero").c_str(), (presets + "/Endless.xml").c_str());

            for (const auto& c : PresetFileCases::names)
                if (*c.name != 0 && std::strchr (c.name, '/') == nullptr)
                    std::ofstream (presets + "/" + c.name + ".xml")
                        << "<PARAMS><PARAM id=\"wear\" value=\"40\"/></PARAMS>";

            entries = count();
        }

        int count() const
        {
            int n = 0;
            if (DIR* dir = opendir (presets.c_str()))
            {
                while (readdir (dir) != nullptr)
                    ++n;
                closedir (dir);
            }
            return n;
        }

        mode_t kindOf (const std::string& name) const
        {
            struct stat info
            {
            };
            return lstat ((presets + "/" + name).c_str(), &info) == 0 ? info.st_mode & S_IFMT : 0;
        }

        std::string presets;
        bool hasDevice = false;
        int entries = 0;
    };
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: velmor-lv2-ui-probe BUNDLE-DIR\n");
        return 2;
    }

    const std::string bundle = std::string (argv[1]) + "/";

    // The editor checks for updates when it opens: at a closed port here, with its state in a
    // folder of this run.
    char folder[] = "/tmp/velmor-lv2-ui.XXXXXX";
    if (mkdtemp (folder) == nullptr)
        return 1;
    const std::string home = std::string (folder) + "/home";
    const std::string updates = std::string (folder) + "/updates";
    setenv ("HOME", home.c_str(), 1);
    setenv ("BRIMWOLD_UPDATE_DIR", updates.c_str(), 1);
    setenv ("BRIMWOLD_UPDATE_FEED", "http://127.0.0.1:1/updates.json", 1);
    const std::string dataHome = std::string (folder) + "/data";
    setenv ("XDG_DATA_HOME", dataHome.c_str(), 1);
    const SeededPresetFolder seeded (dataHome);

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "no X display\n");
        return 1;
    }

    // A bare X server, as the test runs it: no window manager ever interned its atoms. The
    // probe keeps Xlib's default error handler, which ends the process on any X error the UI
    // lets through.
    check (XInternAtom (display, "WM_PROTOCOLS", True) == None, "the X server has no window-manager atoms yet");

    const Window parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1260, 960, 0, 0, 0);
    XMapWindow (display, parent);
    XSync (display, False);

    void* library = dlopen ((bundle + "VelmorUI.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        std::fprintf (stderr, "%s\n", dlerror());
        return 1;
    }

    auto entry = reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (library, "lv2ui_descriptor"));
    Ui ui;
    ui.descriptor = entry != nullptr ? entry (0) : nullptr;
    check (ui.descriptor != nullptr && std::string (ui.descriptor->URI) == std::string (uri) + "#ui", "UI descriptor");
    if (ui.descriptor == nullptr)
        return 1;

    LV2UI_Resize resize { nullptr, hostResize };
    LV2UI_Widget widget = nullptr;

    // A parent window that does not exist: no UI, and the host lives on. LV2 hands the
    // parent's X window id over as a pointer.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    const LV2_Feature bogusParent { LV2_UI__parent, (void*) (uintptr_t) 0x7ffffffe };
    const LV2_Feature* bogusFeatures[] = { &bogusParent, nullptr };
    check (ui.descriptor->instantiate (ui.descriptor, uri, bundle.c_str(), writeFunction, nullptr, &widget,
                                       bogusFeatures) == nullptr,
           "a parent window that does not exist gives no UI, and no X error ends the host");

    // The idle interface is not listed as a feature (as Qtractor does), only asked for below.
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the parent's window id, as LV2 passes it
    const LV2_Feature parentFeature { LV2_UI__parent, (void*) (uintptr_t) parent };
    const LV2_Feature resizeFeature { LV2_UI__resize, &resize };
    const LV2_Feature* features[] = { &parentFeature, &resizeFeature, nullptr };

    ui.handle =
        ui.descriptor->instantiate (ui.descriptor, uri, bundle.c_str(), writeFunction, nullptr, &widget, features);
    check (ui.handle != nullptr && widget != nullptr, "instantiated with a widget");
    if (ui.handle == nullptr)
        return 1;

    ui.idle = static_cast<const LV2UI_Idle_Interface*> (ui.descriptor->extension_data (LV2_UI__idleInterface));
    check (ui.idle != nullptr, "idle interface");
    if (ui.idle == nullptr)
        return 1;

    const Window editor = (Window) (uintptr_t) widget;
    ui.pump (display, 1500);

    Window root = 0, parentOfEditor = 0, *children = nullptr;
    unsigned numChildren = 0;
    XQueryTree (display, editor, &root, &parentOfEditor, &children, &numChildren);
    if (children != nullptr)
        XFree (children);
    check (parentOfEditor == parent, "the faceplate window is a child of the host's window");
    check (hostWidth == 750 && hostHeight == 506, "the host is asked for 750 x 506 (got " + std::to_string (hostWidth) +
                                                      " x " + std::to_string (hostHeight) + ")");

    XWindowAttributes attributes {};
    XGetWindowAttributes (display, editor, &attributes);
    check (attributes.map_state == IsViewable, "the faceplate window is shown");

    // Port values from the host: the knob turns, the meters move, and nothing is written back.
    const auto knobBefore = grab (display, editor, px (232), py (457), px (128), px (128));
    const auto meterBefore = grab (display, editor, px (137), py (198), px (153), px (115));
    written.clear();
    ui.send (wobblePort, 90.0f);
    ui.send (VelmorLv2Ports::meterIn (numParameters), 0.7f);
    ui.send (VelmorLv2Ports::meterOut (numParameters), 0.5f);
    ui.pump (display, 800);
    const auto knobAfter = grab (display, editor, px (232), py (457), px (128), px (128));
    const auto meterAfter = grab (display, editor, px (137), py (198), px (153), px (115));
    check (countDifferent (knobBefore, knobAfter) > 50, "wobble=90 from the host turns the Wobble knob (" +
                                                            std::to_string (countDifferent (knobBefore, knobAfter)) +
                                                            " pixels changed)");
    check (countDifferent (meterBefore, meterAfter) > 50,
           "a level from the host moves the input meter (" + std::to_string (countDifferent (meterBefore, meterAfter)) +
               " pixels changed)");
    check (lastWrite (wobblePort) == nullptr, "a value from the host is not written back");

    // A real mouse drag on the Wobble knob (down = lower) reaches the wobble port.
    int ex = 0, ey = 0;
    Window child = 0;
    XTranslateCoordinates (display, editor, DefaultRootWindow (display), 0, 0, &ex, &ey, &child);
    const int kx = ex + px (296), ky = ey + py (521);
    written.clear();
    XTestFakeMotionEvent (display, -1, kx, ky, CurrentTime);
    ui.pump (display, 100);
    XTestFakeButtonEvent (display, 1, True, CurrentTime);
    ui.pump (display, 100);
    for (int step = 1; step <= 10; ++step)
    {
        XTestFakeMotionEvent (display, -1, kx, ky + step * 8, CurrentTime);
        ui.pump (display, 30);
    }
    XTestFakeButtonEvent (display, 1, False, CurrentTime);
    ui.pump (display, 300);
    const auto* dragged = lastWrite (wobblePort);
    const float wobbleBefore = dragged != nullptr ? dragged->value : -1.0f;
    check (dragged != nullptr && dragged->value < 90.0f && dragged->value >= 0.0f,
           "dragging the Wobble knob down writes a lower value to the wobble port (" +
               (dragged != nullptr ? std::to_string (dragged->value) : std::string ("nothing written")) + ")");

    // A click on the third tape button selects Metal: 2 on the tape port.
    written.clear();
    const int tx = ex + px (72 + 162.0 * 5.0 / 6.0), ty = ey + py (488);
    XTestFakeMotionEvent (display, -1, tx, ty, CurrentTime);
    ui.pump (display, 100);
    XTestFakeButtonEvent (display, 1, True, CurrentTime);
    ui.pump (display, 60);
    XTestFakeButtonEvent (display, 1, False, CurrentTime);
    ui.pump (display, 300);
    const auto* tape = lastWrite (tapePort);
    check (tape != nullptr && tape->value == 2.0f,
           "clicking Metal writes 2 to the tape port (" +
               (tape != nullptr ? std::to_string (tape->value) : std::string ("nothing written")) + ")");

    // The lamp under the tape buttons is the bypass: a click turns the host's enable port off,
    // a second one on again; the switch under the buttons turns latency compensation on.
    const auto click = [&] (double x, double y)
    {
        XTestFakeMotionEvent (display, -1, ex + px (x), ey + py (y), CurrentTime);
        ui.pump (display, 100);
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        ui.pump (display, 60);
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        ui.pump (display, 300);
    };
    const auto enabledPort = VelmorLv2Ports::enabled (numParameters);
    const auto latencyPort = VelmorLv2Ports::latencyCompensation (numParameters);
    const auto lastText = [] (uint32_t port)
    { return lastWrite (port) != nullptr ? std::to_string (lastWrite (port)->value) : std::string ("nothing"); };
    written.clear();
    click (209, 512.5);
    check (lastWrite (enabledPort) != nullptr && lastWrite (enabledPort)->value == 0.0f,
           "clicking the lamp writes 0 to the enable port (" + lastText (enabledPort) + ")");
    click (209, 512.5);
    check (lastWrite (enabledPort) != nullptr && lastWrite (enabledPort)->value == 1.0f,
           "clicking it again writes 1 (" + lastText (enabledPort) + ")");
    click (126, 546);
    check (lastWrite (latencyPort) != nullptr && lastWrite (latencyPort)->value == 1.0f,
           "clicking the latency switch writes 1 to its port (" + lastText (latencyPort) + ")");

    // The host disables the plug-in: the lamp goes dark, and nothing is written back.
    const auto lampBefore = grab (display, editor, px (209) - 3, py (512.5) - 3, 6, 6);
    written.clear();
    ui.send (enabledPort, 0.0f);
    ui.pump (display, 300);
    const auto lampAfter = grab (display, editor, px (209) - 3, py (512.5) - 3, 6, 6);
    check (countDifferent (lampBefore, lampAfter) > 20 && lastWrite (enabledPort) == nullptr,
           "the host's enable port at 0 darkens the lamp (" + std::to_string (countDifferent (lampBefore, lampAfter)) +
               " pixels changed)");
    ui.send (enabledPort, 1.0f);
    ui.send (latencyPort, 0.0f);
    ui.pump (display, 200);

    // Keys: back on the Wobble knob, a click gives it the focus, Up steps it by 1 %; Tab moves
    // the focus on to Wear, where Page Up steps by 10 %.
    XTestFakeMotionEvent (display, -1, kx, ky, CurrentTime);
    XTestFakeButtonEvent (display, 1, True, CurrentTime);
    XTestFakeButtonEvent (display, 1, False, CurrentTime);
    ui.pump (display, 200);
    written.clear();
    pressKey (display, XK_Up);
    ui.pump (display, 200);
    const auto* stepped = lastWrite (wobblePort);
    check (stepped != nullptr && std::abs (stepped->value - (wobbleBefore + 1.0f)) < 0.01f,
           "Up on the focused Wobble knob writes 1 % more (" +
               (stepped != nullptr ? std::to_string (stepped->value) : std::string ("nothing written")) + ")");
    written.clear();
    pressKey (display, XK_Tab);
    ui.pump (display, 100);
    pressKey (display, XK_Prior);
    ui.pump (display, 200);
    const auto* wear = lastWrite (wearPort);
    check (wear != nullptr && std::abs (wear->value - 40.0f) < 0.01f,
           "Tab then Page Up turns Wear from 30 to 40 (" +
               (wear != nullptr ? std::to_string (wear->value) : std::string ("nothing written")) + ")");

    // Size limits for the host and the window manager: the design size to one and a half times it.
    XSizeHints hints {};
    long supplied = 0;
    XGetWMNormalHints (display, editor, &hints, &supplied);
    check ((hints.flags & PMinSize) && hints.min_width == 750 && hints.min_height == 506,
           "size hints give the minimum 750 x 506 (" + std::to_string (hints.min_width) + " x " +
               std::to_string (hints.min_height) + ")");
    check ((hints.flags & PMaxSize) && hints.max_width == 1125 && hints.max_height == 759,
           "size hints give the maximum 1125 x 759 (" + std::to_string (hints.max_width) + " x " +
               std::to_string (hints.max_height) + ")");
    check ((hints.flags & PAspect) && hints.min_aspect.x * 506 == hints.min_aspect.y * 750 &&
               hints.max_aspect.x * 506 == hints.max_aspect.y * 750,
           "size hints fix the aspect at 750 : 506");

    // A host that makes the window larger than the maximum: the faceplate at its largest, centred.
    const auto* uiResize = static_cast<const LV2UI_Resize*> (ui.descriptor->extension_data (LV2_UI__resize));
    check (uiResize != nullptr, "resize interface");
    if (uiResize != nullptr)
    {
        uiResize->ui_resize (ui.handle, 1250, 900);
        ui.pump (display, 800);
        XGetWindowAttributes (display, editor, &attributes);
        check (attributes.width == 1250 && attributes.height == 900, "the window takes the host's 1250 x 900");
        const auto leftField = grab (display, editor, 20, 450, 1, 1);
        const auto topField = grab (display, editor, 625, 20, 1, 1);
        const auto face = grab (display, editor, 625, 450, 1, 1);
        const auto dark = [] (const std::vector<unsigned long>& p)
        { return p.size() == 1 && (p[0] & 0xffffff) == 0x0a0a0b; };
        check (dark (leftField) && dark (topField) && ! dark (face),
               "the faceplate is centred: a dark field on the left and above it, the faceplate in the middle");

        // Offered less than the minimum, the UI asks the host for the size it needs.
        hostWidth = hostHeight = 0;
        uiResize->ui_resize (ui.handle, 600, 400);
        ui.pump (display, 300);
        check (hostWidth == 750 && hostHeight == 506, "offered 600 x 400, the UI asks for 750 x 506 (got " +
                                                          std::to_string (hostWidth) + " x " +
                                                          std::to_string (hostHeight) + ")");
    }

    ui.descriptor->cleanup (ui.handle);
    XSync (display, False);

    // The editor listed the folder (it opened, so nothing waited) and changed nothing in it.
    check (seeded.kindOf ("Pipe.xml") == S_IFIFO, "the FIFO in the preset folder is left as it was");
    check (seeded.count() == seeded.entries, "the preset folder holds what it held");
    if (seeded.hasDevice)
        check (seeded.kindOf ("Endless.xml") == S_IFLNK, "the link to a device in the preset folder is left as it was");
    else
        std::printf ("skipped the device case: this process may not make device nodes\n");

    // A host with twice the pixels says so with ui:scaleFactor: the faceplate opens at twice
    // its size, and that is its smallest.
    {
        std::vector<std::string> uris;
        LV2_URID_Map map { &uris,
                           [] (LV2_URID_Map_Handle handle, const char* name) -> LV2_URID
                           {
                               auto& known = *static_cast<std::vector<std::string>*> (handle);
                               for (size_t i = 0; i < known.size(); ++i)
                                   if (known[i] == name)
                                       return (LV2_URID) i + 1;
                               known.emplace_back (name);
                               return (LV2_URID) known.size();
                           } };
        const float scaleFactor = 2.0f;
        const LV2_Options_Option options[] = {
            { LV2_OPTIONS_INSTANCE, 0, map.map (map.handle, LV2_UI__scaleFactor), sizeof (float),
              map.map (map.handle, LV2_ATOM__Float), &scaleFactor },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        };
        const LV2_Feature mapFeature { LV2_URID__map, &map };
        const LV2_Feature optionsFeature { LV2_OPTIONS__options, (void*) options };
        const LV2_Feature* scaledFeatures[] = { &parentFeature, &resizeFeature, &mapFeature, &optionsFeature, nullptr };

        hostWidth = hostHeight = 0;
        ui.handle = ui.descriptor->instantiate (ui.descriptor, uri, bundle.c_str(), writeFunction, nullptr, &widget,
                                                scaledFeatures);
        check (ui.handle != nullptr, "instantiated with ui:scaleFactor 2");

        if (ui.handle != nullptr)
        {
            ui.pump (display, 800);
            check (hostWidth == 1500 && hostHeight == 1012,
                   "at scale factor 2 the host is asked for 1500 x 1012 (got " + std::to_string (hostWidth) + " x " +
                       std::to_string (hostHeight) + ")");
            XSizeHints scaled {};
            XGetWMNormalHints (display, (Window) (uintptr_t) widget, &scaled, &supplied);
            check ((scaled.flags & PMinSize) && scaled.min_width == 1500 && scaled.max_width == 2250,
                   "and its size hints run from 1500 to 2250 wide (" + std::to_string (scaled.min_width) + " to " +
                       std::to_string (scaled.max_width) + ")");
            ui.descriptor->cleanup (ui.handle);
            XSync (display, False);
        }
    }

    XDestroyWindow (display, parent);
    XCloseDisplay (display);

    std::string removeCommand = std::string ("rm -rf '") + folder + "'";
    std::system (removeCommand.c_str());

    std::printf ("%d checks failed\n", failures);
    return failures == 0 ? 0 : 1;
}
