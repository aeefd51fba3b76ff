// The standalone application: JUCE's standalone filter window and plug-in holder, with an
// application object that keeps the processor state on every way out, not only through the
// window's close button, and writes a changed state to the settings while running. The
// settings file itself is opened through VelmorSettingsFile.

// Before the wrapper's headers, which define Component as a macro.
#include "plugins/standalone/AudioDeviceNotice.h"
#include "plugins/standalone/XEventWake.h"

#include <juce_core/system/juce_TargetPlatform.h>
#include <juce_audio_plugin_client/utility/juce_CheckSettingMacros.h>
#include <juce_audio_plugin_client/utility/juce_IncludeSystemHeaders.h>
#include <juce_audio_plugin_client/utility/juce_IncludeModuleHeaders.h>

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "plugins/standalone/AudioBlockCounter.h"
#include "plugins/standalone/VelmorMainWindow.h"
#include "plugins/standalone/VelmorSettingsFile.h"
#include "kit/BwAssets.h"
#include "kit/BwLookAndFeel.h"
#include "state/SafeFiles.h"
#include "velmor/Version.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <iostream>
#include <pwd.h>
#include <unistd.h>

namespace
{
    std::atomic<bool> terminationRequested { false };
    static_assert (std::atomic<bool>::is_always_lock_free, "set from a signal handler");

    void requestTermination (int)
    {
        terminationRequested.store (true);
    }

    // Set to a file path, the application writes there at exit how many audio blocks the
    // device delivered; the headless run script reads it.
    constexpr const char* blockReportVariable = "VELMOR_AUDIO_BLOCK_REPORT";

    // The window system is opened by the framework deep inside its start-up, which does not
    // survive its absence. Asked here first, its absence is one line and status 1. The probe's
    // connection stays open while the application runs: closing the last one would make a
    // bare X server reset, and refuse the framework's connection while it does. A server
    // that is busy resetting (the previous program just left) is asked again for a second.
    // It is closed on the way out, while the framework's connection is still open.
    class DisplayProbe
    {
    public:
        bool open()
        {
            using OpenDisplay = void* (*) (const char*);

            const char* name = std::getenv ("DISPLAY");
            x11 = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

            if (x11 == nullptr)
                x11 = ::dlopen ("libX11.so", RTLD_LAZY | RTLD_LOCAL);

            auto openDisplay = x11 != nullptr ? reinterpret_cast<OpenDisplay> (::dlsym (x11, "XOpenDisplay")) : nullptr;

            for (int attempt = 0;
                 attempt < 20 && display == nullptr && openDisplay != nullptr && name != nullptr && *name != 0;
                 ++attempt)
            {
                if (attempt > 0)
                    ::usleep (50 * 1000);

                display = openDisplay (nullptr);
            }

            if (display == nullptr)
            {
                std::cerr << "velmor: no X display is available ("
                          << (name == nullptr || *name == 0 ? std::string ("DISPLAY is not set")
                                                            : "cannot open display '" + std::string (name) + "'")
                          << "); Velmor needs a graphical session" << std::endl;
                return false;
            }

            return true;
        }

        // The X resources' Xft.dpi, which desktops set to their scale (96 is 1.0); 0 if unset.
        double xftDpi() const
        {
            using ResourceString = char* (*) (void*);
            auto resources = display != nullptr
                                 ? reinterpret_cast<ResourceString> (::dlsym (x11, "XResourceManagerString"))
                                 : nullptr;
            const char* text = resources != nullptr ? resources (display) : nullptr;

            if (text == nullptr)
                return 0.0;

            for (const auto& line : juce::StringArray::fromLines (text))
                if (line.startsWith ("Xft.dpi:"))
                    return line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue();

            return 0.0;
        }

        void close()
        {
            using CloseDisplay = int (*) (void*);

            if (display == nullptr)
                return;

            if (auto closeDisplay = reinterpret_cast<CloseDisplay> (::dlsym (x11, "XCloseDisplay")))
                closeDisplay (display);

            display = nullptr;
        }

    private:
        void* x11 = nullptr;
        void* display = nullptr;
    };

    DisplayProbe displayProbe;

    // The scale the desktop asks for: GDK_SCALE (whole numbers, as GTK reads it), else the X
    // resources' Xft.dpi over 96; 0 when neither says.
    double desktopScale()
    {
        if (const char* gdk = std::getenv ("GDK_SCALE"); gdk != nullptr && std::atoi (gdk) >= 1)
            return std::atoi (gdk);

        const auto dpi = displayProbe.xftDpi();
        return dpi >= 48.0 && dpi <= 960.0 ? dpi / 96.0 : 0.0;
    }

    // The framework scales by what the desktop's XSETTINGS or the monitor's size say and
    // ignores Xft.dpi and GDK_SCALE; the difference becomes the global scale, so every window
    // of the application (and its largest size) follows the desktop's.
    void followDesktopScale()
    {
        const auto wanted = desktopScale();
        const auto* primary = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();

        if (wanted > 0.0 && primary != nullptr && primary->scale > 0.0)
            juce::Desktop::getInstance().setGlobalScaleFactor ((float) (wanted / primary->scale));
    }
}

class VelmorStandaloneApp : public juce::JUCEApplication, private juce::Timer, private juce::ChangeListener
{
public:
    const juce::String getApplicationName() override { return VelmorProduct::name; }
    const juce::String getApplicationVersion() override { return VelmorProduct::version; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
        options.folderName = "~/.config";
#else
        options.folderName = "";
#endif

        settings = std::make_unique<VelmorSettingsFile> (options);

        // The title bar, the Options menu and the dialogs draw in the kit's typeface, which
        // the program carries: no text waits on the system's fonts; alerts show their icons
        // whole.
        juce::LookAndFeel::setDefaultLookAndFeel (&applicationLook);
        BwAssets::useKitTypefaceByDefault();

        followDesktopScale();

        // Before the window (and its update pill) exists: the user's choice of update checks.
        bwupdate::Service::allowChecks (VelmorMainWindow::checkForUpdates (&settings->get()));

        mainWindow = std::make_unique<VelmorMainWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            &settings->get());

        mainWindow->setVisible (true);
        xEventWake = std::make_unique<XEventWake> (*mainWindow);

        // Once the window is there, a settings file that cannot be saved is said in it too.
        settings->onProblem = [this] (const juce::String& line)
        {
            if (mainWindow != nullptr)
                juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Not saved",
                                                        line.startsWith ("Not saved: ") ? line.substring (11) : line);
        };

        if (auto* content = mainWindow->getContentComponent())
            deviceNotice = std::make_unique<AudioDeviceNotice> (mainWindow->getDeviceManager(), *content);

        // A device chosen in the audio settings goes to the settings file at once (which
        // writes itself a few seconds later), not only on the way out: a crash keeps it.
        mainWindow->getDeviceManager().addChangeListener (this);

        blockReport = juce::SystemStats::getEnvironmentVariable (blockReportVariable, {});

        if (blockReport.isNotEmpty())
            mainWindow->getDeviceManager().addAudioCallback (&blockCounter);

        // A termination request (a session ending, a service manager) quits like the close
        // button does instead of ending the process on the spot.
        struct sigaction action
        {
        };
        action.sa_handler = requestTermination;
        sigemptyset (&action.sa_mask);
        sigaction (SIGTERM, &action, nullptr);
        startTimer (100);
    }

    void shutdown() override
    {
        stopTimer();

        if (mainWindow != nullptr)
        {
            mainWindow->getDeviceManager().removeChangeListener (this);

            // Every quit ends here, also one the window never saw (an interrupt from the
            // terminal quits the message loop directly), so the state is saved here too.
            mainWindow->pluginHolder->savePluginState();

            if (blockReport.isNotEmpty())
            {
                mainWindow->getDeviceManager().removeAudioCallback (&blockCounter);
                writeBlockReport();
            }
        }

        deviceNotice = nullptr;
        xEventWake = nullptr;
        mainWindow = nullptr;

        if (settings != nullptr)
            settings->save();

        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

        displayProbe.close();
    }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100,
                                         []
                                         {
                                             if (auto* app = juce::JUCEApplicationBase::getInstance())
                                                 app->systemRequestedQuit();
                                         });
        }
        else
        {
            quit();
        }
    }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->saveAudioDeviceState();
    }

    void timerCallback() override
    {
        if (terminationRequested.exchange (false))
        {
            systemRequestedQuit();
            return;
        }

        // Once a second, a changed state goes to the settings, which write themselves a few
        // seconds later: a crash or a killed session then loses seconds, not the session.
        if (++ticksSinceStateCheck >= 10 && mainWindow != nullptr)
        {
            ticksSinceStateCheck = 0;
            juce::MemoryBlock state;

            if (auto* processor = mainWindow->getAudioProcessor())
                processor->getStateInformation (state);

            if (state != lastSavedState)
            {
                mainWindow->pluginHolder->savePluginState();
                lastSavedState = state;
            }
        }
    }

    void writeBlockReport()
    {
        const auto report = "blocks=" + juce::String ((juce::int64) blockCounter.blocks.load()) + "\n" +
                            "frames=" + juce::String ((juce::int64) blockCounter.frames.load()) + "\n" +
                            "sampleRate=" + juce::String (blockCounter.sampleRate.load()) + "\n" +
                            "blockSize=" + juce::String (blockCounter.blockSize.load()) + "\n";

        if (const auto problem = writeFileSafely (blockReport.toStdString(), report.toStdString()); ! problem.empty())
            std::cerr << "Velmor: Not saved: " << blockReport << " " << problem << std::endl;
    }

    // The framework's look, with alert boxes whose icons fit.
    struct ApplicationLook : public juce::LookAndFeel_V4
    {
        void drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                           juce::TextLayout& layout) override
        {
            BwLookAndFeel::drawAlertBoxWithIconInside (g, alert, layout, getAlertWindowButtonHeight());
        }
    };

    ApplicationLook applicationLook;
    std::unique_ptr<VelmorSettingsFile> settings;
    AudioBlockCounter blockCounter;
    juce::String blockReport;
    juce::MemoryBlock lastSavedState;
    int ticksSinceStateCheck = 0;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    std::unique_ptr<XEventWake> xEventWake;
    std::unique_ptr<AudioDeviceNotice> deviceNotice;
};

JUCE_CREATE_APPLICATION_DEFINE (VelmorStandaloneApp)

namespace
{
    // A HOME that is set but empty would put the settings into the filesystem's root; it
    // counts as unset, and the account's home folder is used, as the framework does then.
    void treatEmptyHomeAsUnset()
    {
        if (const char* home = std::getenv ("HOME"); home != nullptr && *home == 0)
            ::unsetenv ("HOME");
    }

}

// "velmor --version" answers without starting the GUI, so it works on a machine without a display.
extern "C" JUCE_MAIN_FUNCTION
{
    if (argc == 2 && std::strcmp (argv[1], "--version") == 0)
    {
        std::cout << "velmor " << VelmorProduct::version << "\n";
        return 0;
    }

    treatEmptyHomeAsUnset();

    if (! displayProbe.open())
        return 1;

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (JUCE_MAIN_FUNCTION_ARGS);
}
