// The LV2 plug-in's UI: the product's faceplate in the host's X11 window. It talks to the
// plug-in through ports alone. A processor of its own that never runs audio holds the
// parameters the editor is bound to: a knob turned by the user is written to its control
// port, a port value from the host moves the knob, and the level ports feed the meters.

#include "kit/BwEditorBase.h"
#include "processor/VelmorProcessor.h"
#include "plugins/lv2-ui/Lv2UiSizeHints.h"
#include "plugins/lv2/VelmorLv2Ports.h"

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <X11/Xlib.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <pthread.h>

namespace juce
{
    // The framework's own step of its Linux event loop (juce_events); the host drives it
    // through the idle interface, as the host's UI thread is the message thread here.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    // Xlib's error handler belongs to the whole process, and its default ends the process.
    // While the host's UI thread is inside one of our calls (the framework's X connection is
    // only used there), an error is recorded and dropped, so a mistake on our side (a window
    // the host has already destroyed, an atom the server does not know) never takes the
    // host down. Errors on other threads go to the handler that was in place before.
    class XErrorGuard
    {
    public:
        XErrorGuard()
        {
            if (depth++ == 0)
            {
                uiThread = pthread_self();
                previous = XSetErrorHandler (handler);
            }
        }

        ~XErrorGuard()
        {
            if (--depth == 0)
            {
                // Put back what was there, unless someone replaced ours meanwhile.
                const auto current = XSetErrorHandler (previous);

                if (current != handler)
                    XSetErrorHandler (current);
            }
        }

        static int errorsSeen() noexcept { return errors; }

    private:
        static int handler (Display* display, XErrorEvent* event)
        {
            if (pthread_equal (pthread_self(), uiThread))
            {
                ++errors;
                return 0;
            }

            return previous != nullptr ? previous (display, event) : 0;
        }

        static inline int depth = 0;
        static inline int errors = 0;
        static inline pthread_t uiThread {};
        static inline XErrorHandler previous = nullptr;
    };

    // Checks on a connection of our own what the framework takes for granted: that the host's
    // window exists, and that the window-manager atoms it looks up exist on the server (on a
    // server where no window manager ever ran they do not, and the framework would send them
    // as None). Interning an atom makes it exist for every client.
    bool prepareServer (void* parentWindow)
    {
        Display* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return false;

        const char* const names[] { "WM_PROTOCOLS",        "WM_TAKE_FOCUS",   "WM_DELETE_WINDOW",
                                    "_NET_WM_PING",        "WM_CHANGE_STATE", "WM_STATE",
                                    "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",   "_NET_WM_STATE_HIDDEN" };
        bool atomsExist = true;

        for (const char* name : names)
            atomsExist = XInternAtom (display, name, False) != None && atomsExist;

        const auto errorsBefore = XErrorGuard::errorsSeen();
        XWindowAttributes attributes {};
        const bool parentExists = XGetWindowAttributes (display, (Window) (uintptr_t) parentWindow, &attributes) != 0 &&
                                  XErrorGuard::errorsSeen() == errorsBefore;

        XSync (display, False);
        XCloseDisplay (display);
        return atomsExist && parentExists;
    }

    template <typename Data>
    Data* findFeature (const LV2_Feature* const* features, const char* uri)
    {
        for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
            if (std::strcmp ((*f)->URI, uri) == 0)
                return static_cast<Data*> ((*f)->data);

        return nullptr;
    }

    // The host's ui:scaleFactor from the UI's options (1 without one); taken between 1 and 4.
    float hostScaleFactor (const LV2_Feature* const* features)
    {
        const auto* map = findFeature<const LV2_URID_Map> (features, LV2_URID__map);
        const auto* options = findFeature<const LV2_Options_Option> (features, LV2_OPTIONS__options);

        if (map == nullptr || options == nullptr)
            return 1.0f;

        const auto scaleFactor = map->map (map->handle, LV2_UI__scaleFactor);
        const auto floatType = map->map (map->handle, LV2_ATOM__Float);

        for (const auto* o = options; o->key != 0; ++o)
            if (o->key == scaleFactor && o->type == floatType && o->size == sizeof (float) && o->value != nullptr)
            {
                const float value = *static_cast<const float*> (o->value);
                return std::isfinite (value) ? juce::jlimit (1.0f, 4.0f, value) : 1.0f;
            }

        return 1.0f;
    }

    class VelmorLv2Ui : private juce::AudioProcessorParameter::Listener, private juce::ComponentListener
    {
    public:
        VelmorLv2Ui (LV2UI_Write_Function writeFunction, LV2UI_Controller controllerToUse, void* parentWindow,
                     const LV2UI_Resize* hostResize, const LV2UI_Touch* hostTouch, float hostScaleFactor)
            : write (writeFunction),
              controller (controllerToUse),
              resize (hostResize),
              touch (hostTouch)
        {
            juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

            parameters = processor.getParameters();

            for (auto* parameter : parameters)
                parameter->addListener (this);

            editor.reset (processor.createEditorIfNeeded());

            // A host that asks for larger pixels gets the whole faceplate larger, from that
            // scale up to one and a half times it.
            if (auto* base = dynamic_cast<BwEditorBase*> (editor.get()); base != nullptr && hostScaleFactor > 1.0f)
                base->setScaleRange (hostScaleFactor, hostScaleFactor * BwEditorBase::defaultMaxScale);

            // The corner asks the host for a new size; without a host to ask, there is no corner.
            if (resize == nullptr)
                editor->setResizable (true, false);

            editor->addComponentListener (this);

            // The host's window gets the frame, which holds the editor at the largest size that
            // fits, centred: whoever sizes the window, the faceplate follows it.
            frame.onFirstPaint = [this] { announceSizeLimits(); };
            frame.onResized = [this] { layOutEditor(); };
            frame.addAndMakeVisible (*editor);
            frame.setSize (editor->getWidth(), editor->getHeight());
            frame.addToDesktop (0, parentWindow);
            frame.setVisible (true);
            announceSizeLimits();
            tellHostSize (editor->getWidth(), editor->getHeight());
        }

        ~VelmorLv2Ui() override
        {
            juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

            for (auto* parameter : parameters)
                parameter->removeListener (this);

            if (editor != nullptr)
            {
                editor->removeComponentListener (this);
                frame.removeChildComponent (editor.get());
                editor = nullptr;
            }
        }

        LV2UI_Widget widget() const { return (LV2UI_Widget) frame.getWindowHandle(); }

        void portEvent (uint32_t port, uint32_t size, uint32_t format, const void* buffer)
        {
            if (format != 0 || size != sizeof (float) || buffer == nullptr)
                return;

            const float value = *static_cast<const float*> (buffer);

            if (port == VelmorLv2Ports::meterIn (numParameters))
                processor.meterIn.store (std::isfinite (value) ? value : 0.0f);
            else if (port == VelmorLv2Ports::meterOut (numParameters))
                processor.meterOut.store (std::isfinite (value) ? value : 0.0f);
            else if (auto* parameter = parameterAt (port); parameter != nullptr && std::isfinite (value))
            {
                const juce::ScopedValueSetter<bool> fromHost (receivingFromHost, true);
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainFromPort (port, value)));
            }
        }

        int idle()
        {
            juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

            // Everything that is pending now, but not what arrives while dispatching.
            for (int i = 0; i < 256 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
            {
            }

            return 0;
        }

        // The host's size: the editor takes the largest size it can inside it, centred; a host
        // that offers less than the editor's minimum is told the size it needs.
        int resizeTo (int width, int height)
        {
            if (editor == nullptr || width <= 0 || height <= 0)
                return 1;

            frame.setSize (width, height);
            announceSizeLimits();

            if (editor->getWidth() > width || editor->getHeight() > height)
                tellHostSize (editor->getWidth(), editor->getHeight());

            return 0;
        }

    private:
        // The port of each of the processor's parameters: the sound's in the table's order, the
        // switches, and the bypass, which is the host's enable switch the other way round.
        uint32_t portOf (int parameterIndex) const
        {
            const auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[parameterIndex]);

            if (parameter == nullptr)
                return invalidPort;

            const auto id = parameter->getParameterID();

            if (id == VelmorParameterIds::bypass)
                return VelmorLv2Ports::enabled (numParameters);

            if (const auto row = switchIndex (id.toRawUTF8()); row >= 0)
                return VelmorLv2Ports::switchPort (numParameters, row);

            if (const auto* info = findParameterInfo (id.toRawUTF8()))
                return VelmorLv2Ports::parameter ((int) (info - parameterTable));

            return invalidPort;
        }

        juce::RangedAudioParameter* parameterAt (uint32_t port) const
        {
            for (int i = 0; i < parameters.size(); ++i)
                if (portOf (i) == port)
                    return dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);

            return nullptr;
        }

        static float plainFromPort (uint32_t port, float value)
        {
            if (port == VelmorLv2Ports::enabled (numParameters))
                return value > 0.5f ? 0.0f : 1.0f;

            return value;
        }

        void parameterValueChanged (int parameterIndex, float newValue) override
        {
            if (receivingFromHost)
                return;

            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[parameterIndex]);
            const auto port = portOf (parameterIndex);

            if (parameter == nullptr || port == invalidPort)
                return;

            // Bypass and enable are each other's opposite; plainFromPort is its own inverse.
            const float value = plainFromPort (port, parameter->convertFrom0to1 (newValue));
            write (controller, port, sizeof (float), 0, &value);
        }

        void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override
        {
            if (touch != nullptr && portOf (parameterIndex) != invalidPort)
                touch->touch (touch->handle, portOf (parameterIndex), gestureIsStarting);
        }

        // The largest size of the editor's shape inside the given one, within its limits.
        juce::Point<int> fittedEditorSize (int width, int height) const
        {
            auto* limits = editor->getConstrainer();

            if (limits == nullptr)
                return { editor->getWidth(), editor->getHeight() };

            const auto aspect = limits->getFixedAspectRatio() > 0.0
                                    ? limits->getFixedAspectRatio()
                                    : (double) editor->getWidth() / (double) juce::jmax (1, editor->getHeight());
            auto w = juce::jlimit (limits->getMinimumWidth(), limits->getMaximumWidth(),
                                   juce::jmin (width, (int) std::floor ((double) height * aspect)));
            return { w, juce::roundToInt ((double) w / aspect) };
        }

        void layOutEditor()
        {
            if (editor == nullptr)
                return;

            const juce::ScopedValueSetter<bool> laying (layingOut, true);
            const auto fitted = fittedEditorSize (frame.getWidth(), frame.getHeight());
            editor->setBounds (juce::jmax (0, (frame.getWidth() - fitted.x) / 2),
                               juce::jmax (0, (frame.getHeight() - fitted.y) / 2), fitted.x, fitted.y);
        }

        // The editor resized itself (its corner): the size it wants goes to the host, and until
        // the host gives the window that size, the editor stays inside the window it has.
        void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
        {
            if (! wasResized || layingOut || editor == nullptr)
                return;

            const auto wanted = editor->getBounds().getBottomRight() - editor->getPosition();
            layOutEditor();
            tellHostSize (wanted.x, wanted.y);
        }

        void tellHostSize (int width, int height)
        {
            if (resize != nullptr)
                resize->ui_resize (resize->handle, width, height);
        }

        // The minimum, the maximum and the aspect, as X11 size hints on the host's child window.
        void announceSizeLimits()
        {
            if (auto* limits = editor->getConstrainer())
                sizeHints.set ((unsigned long) (juce::pointer_sized_uint) frame.getWindowHandle(),
                               limits->getMinimumWidth(), limits->getMinimumHeight(), limits->getMaximumWidth(),
                               limits->getMaximumHeight());
        }

        // Fills what the editor leaves of the host's window, in the rack's darkest colour.
        struct Frame : public juce::Component
        {
            Frame() { setOpaque (true); }
            void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff0a0a0b)); }

            void resized() override
            {
                if (onResized)
                    onResized();
            }

            // The toolkit places its window once more before the first paint, writing the
            // size hints over with the size alone: they are set again after it.
            void paintOverChildren (juce::Graphics&) override
            {
                if (! painted && onFirstPaint)
                    onFirstPaint();

                painted = true;
            }

            std::function<void()> onFirstPaint, onResized;
            bool painted = false;
        };

        static constexpr uint32_t invalidPort = 0xffffffff;

        juce::SharedResourcePointer<juce::ScopedJuceInitialiser_GUI> juceInitialiser;
        LV2UI_Write_Function write;
        LV2UI_Controller controller;
        const LV2UI_Resize* resize;
        const LV2UI_Touch* touch;
        VelmorProcessor processor;
        juce::Array<juce::AudioProcessorParameter*> parameters;
        Frame frame;
        X11SizeHints sizeHints;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        bool receivingFromHost = false;
        bool layingOut = false;
    };

    LV2UI_Handle instantiate (const LV2UI_Descriptor*, const char* pluginUri, const char*,
                              LV2UI_Write_Function writeFunction, LV2UI_Controller controller, LV2UI_Widget* widget,
                              const LV2_Feature* const* features)
    {
        auto* parent = findFeature<void> (features, LV2_UI__parent);

        // The idle interface is not required: some hosts call idle through extension_data
        // without listing the feature.
        if (std::strcmp (pluginUri, VELMOR_LV2_URI) != 0 || parent == nullptr || writeFunction == nullptr)
            return nullptr;

        const XErrorGuard guard;

        if (! prepareServer (parent))
            return nullptr;

        auto* ui = new VelmorLv2Ui (
            writeFunction, controller, parent, findFeature<const LV2UI_Resize> (features, LV2_UI__resize),
            findFeature<const LV2UI_Touch> (features, LV2_UI__touch), hostScaleFactor (features));
        *widget = ui->widget();
        return ui;
    }

    void cleanup (LV2UI_Handle handle)
    {
        const XErrorGuard guard;
        delete static_cast<VelmorLv2Ui*> (handle);
    }

    void portEvent (LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
    {
        const XErrorGuard guard;
        static_cast<VelmorLv2Ui*> (handle)->portEvent (port, size, format, buffer);
    }

    int idle (LV2UI_Handle handle)
    {
        const XErrorGuard guard;
        return static_cast<VelmorLv2Ui*> (handle)->idle();
    }

    int resizeUi (LV2UI_Feature_Handle handle, int width, int height)
    {
        const XErrorGuard guard;
        return static_cast<VelmorLv2Ui*> (handle)->resizeTo (width, height);
    }

    const LV2UI_Idle_Interface idleInterface { idle };
    const LV2UI_Resize resizeInterface { nullptr, resizeUi };

    const void* extensionData (const char* uri)
    {
        if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
            return &idleInterface;

        if (std::strcmp (uri, LV2_UI__resize) == 0)
            return &resizeInterface;

        return nullptr;
    }

    const LV2UI_Descriptor descriptor { VELMOR_LV2_URI "#ui", instantiate, cleanup, portEvent, extensionData };
}

// LV2_SYMBOL_EXPORT carries the C linkage.
LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    return index == 0 ? &descriptor : nullptr;
}
