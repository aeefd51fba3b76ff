#pragma once

// The application's main window: the framework's standalone window with what its users
// expect on top. It comes back at the size and place it had (moved back onto a screen when
// that place is off every screen now); its Options menu has an audio settings dialog without
// the MIDI inputs, which nothing here uses; and "Save current state" proposes Velmor.xml in
// the documents folder and writes the state's XML, which "Load a saved state" reads as well
// as the framework's binary state files of earlier versions. The menu also switches the
// processor's latency compensation and its bypass (each ticked while on) and whether the
// update checker looks for releases.
//
// Included by the application's one source file after the framework's standalone headers,
// which define the macro Component as juce::Component: here it is written without "juce::".

#include "processor/VelmorProcessor.h"
#include "plugins/standalone/WindowPlacement.h"
#include "state/SafeFiles.h"
#include "update/BuildSettings.h"
#include "update/UpdateService.h"

#include <memory>

class VelmorMainWindow : public juce::StandaloneFilterWindow, private juce::ComponentListener
{
public:
    VelmorMainWindow (const juce::String& title, juce::Colour background, juce::PropertySet* settingsToUse)
        : StandaloneFilterWindow (title, background, settingsToUse, false)
    {
        restoreBounds();
        redirectNotificationButton();
        leaveKeysToEditor();
    }

    ~VelmorMainWindow() override
    {
        rememberBounds();

        if (auto* original = notificationButton.getComponent())
            original->removeComponentListener (this);
    }

    // Whether the update checker may look for releases: on unless the user turned it off.
    static constexpr const char* checkForUpdatesKey = "checkForUpdates";

    static bool checkForUpdates (const juce::PropertySet* props)
    {
        return props == nullptr || props->getBoolValue (checkForUpdatesKey, true);
    }

    static constexpr const char* widthKey = "windowWidth";
    static constexpr const char* heightKey = "windowHeight";

private:
    juce::PropertySet* settings() const { return pluginHolder->settings.get(); }

    // The title bar's Options button would be the window's first stop for the keys, before
    // the editor: it takes none, so a fresh window's Tab and Ctrl+Z go to the editor.
    void leaveKeysToEditor()
    {
        for (auto* child : getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child);
                button != nullptr && button->getButtonText() == "Options")
                button->setWantsKeyboardFocus (false);
    }

    void restoreBounds()
    {
        auto* props = settings();

        if (props == nullptr || ! props->containsKey ("windowX") || ! props->containsKey (widthKey))
            return;

        const juce::Rectangle<int> remembered (props->getIntValue ("windowX"), props->getIntValue ("windowY"),
                                               props->getIntValue (widthKey), props->getIntValue (heightKey));

        if (remembered.getWidth() <= 0 || remembered.getHeight() <= 0)
            return;

        juce::Array<juce::Rectangle<int>> screens;

        for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
            screens.add (display.userArea);

        // The window's constrainer keeps the editor's limits and aspect.
        setBoundsConstrained (placeOnScreen (remembered, screens));
    }

    void rememberBounds()
    {
        if (auto* props = settings(); props != nullptr && ! isMinimised())
        {
            props->setValue (widthKey, getWidth());
            props->setValue (heightKey, getHeight());
        }
    }

    //==============================================================================
    void buttonClicked (juce::Button*) override
    {
        juce::PopupMenu menu;
        menu.addItem (1, "Audio Settings...");
        menu.addSeparator();
        menu.addItem (2, "Save current state...");
        menu.addItem (3, "Load a saved state...");
        menu.addSeparator();
        menu.addItem (4, "Reset to default state");

        if (auto* velmor = dynamic_cast<VelmorProcessor*> (getAudioProcessor()))
        {
            menu.addSeparator();
            menu.addItem (5, "Latency compensation", true, velmor->getLatencyCompensation());
            menu.addItem (7, "Bypass", true, velmor->isBypassed());
        }

        if (bwupdate::checksBuiltIn)
        {
            menu.addSeparator();
            menu.addItem (6, "Check for updates", true, checkForUpdates (settings()));
        }

        menu.showMenuAsync (juce::PopupMenu::Options(),
                            [safe = Component::SafePointer<VelmorMainWindow> (this)] (int result)
                            {
                                if (safe != nullptr)
                                    safe->menuItemChosen (result);
                            });
    }

    void menuItemChosen (int result)
    {
        switch (result)
        {
            case 1:
                showAudioSettings();
                break;
            case 2:
                askToSaveState();
                break;
            case 3:
                askToLoadState();
                break;
            case 4:
                askToResetState();
                break;
            case 5:
                if (auto* velmor = dynamic_cast<VelmorProcessor*> (getAudioProcessor()))
                    velmor->setLatencyCompensation (! velmor->getLatencyCompensation());
                break;
            case 6:
                if (auto* props = settings())
                {
                    props->setValue (checkForUpdatesKey, ! checkForUpdates (props));
                    bwupdate::Service::allowChecks (checkForUpdates (props));
                }
                break;
            case 7:
                if (auto* velmor = dynamic_cast<VelmorProcessor*> (getAudioProcessor()))
                    velmor->setBypassed (! velmor->isBypassed());
                break;
            default:
                break;
        }
    }

    //==============================================================================
    // The device choice and, when input and output may howl, the input mute: the framework's
    // dialog without its list of MIDI inputs.
    struct AudioSettings : public Component
    {
        AudioSettings (juce::StandalonePluginHolder& holder, int maxInputs, int maxOutputs)
            : selector (holder.deviceManager, 0, maxInputs, 0, maxOutputs, false, false, true, false),
              muteLabel ("Feedback Loop:", "Feedback Loop:"),
              muteButton ("Mute audio input"),
              feedbackPossible (holder.getProcessorHasPotentialFeedbackLoop())
        {
            addAndMakeVisible (selector);

            if (feedbackPossible)
            {
                muteButton.setClickingTogglesState (true);
                muteButton.getToggleStateValue().referTo (holder.getMuteInputValue());
                addAndMakeVisible (muteButton);
                addAndMakeVisible (muteLabel);
                muteLabel.attachToComponent (&muteButton, true);
            }

            setSize (500, 450);
            setSize (500, juce::jmax (100, selector.getBottom()));
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
        }

        // The selector sets its own height from what it shows; the dialog follows it.
        void childBoundsChanged (Component* child) override
        {
            if (child == &selector && ! laying)
                setSize (getWidth(), selector.getBottom());
        }

        void resized() override
        {
            const juce::ScopedValueSetter<bool> layout (laying, true);
            auto r = getLocalBounds();

            if (feedbackPossible)
            {
                const auto item = selector.getItemHeight();
                auto row = r.removeFromTop (item + item / 2);
                muteButton.setBounds (row.proportionOfWidth (0.35f), item / 2, row.proportionOfWidth (0.6f), item);
            }

            selector.setBounds (r);
        }

        juce::AudioDeviceSelectorComponent selector;
        juce::Label muteLabel;
        juce::ToggleButton muteButton;
        const bool feedbackPossible;
        bool laying = false;
    };

    void showAudioSettings()
    {
        auto busSize = [this] (bool input)
        {
            auto* bus = getAudioProcessor() != nullptr ? getAudioProcessor()->getBus (input, 0) : nullptr;
            return bus != nullptr ? bus->getDefaultLayout().size() : 2;
        };

        juce::DialogWindow::LaunchOptions options;
        options.content.setOwned (new AudioSettings (*pluginHolder, busSize (true), busSize (false)));
        options.dialogTitle = "Audio Settings";
        options.dialogBackgroundColour =
            options.content->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
        options.escapeKeyTriggersCloseButton = true;
        options.useNativeTitleBar = true;
        options.resizable = false;
        options.launchAsync();
    }

    // The bar that says the input is muted has its own "Settings..." button, which would open
    // the framework's dialog: it is covered by one that opens ours.
    void redirectNotificationButton()
    {
        if (auto* old = notificationButton.getComponent())
            old->removeComponentListener (this);

        notificationButton = nullptr;
        ourNotificationButton.reset();

        std::function<juce::TextButton*(Component&)> find = [&find] (Component& c) -> juce::TextButton*
        {
            for (auto* child : c.getChildren())
            {
                if (auto* button = dynamic_cast<juce::TextButton*> (child);
                    button != nullptr && button->getButtonText() == "Settings...")
                    return button;

                if (auto* found = find (*child))
                    return found;
            }

            return nullptr;
        };

        auto* content = getContentComponent();
        auto* original = content != nullptr ? find (*content) : nullptr;

        if (original == nullptr || original->getParentComponent() == nullptr)
            return;

        notificationButton = original;
        ourNotificationButton = std::make_unique<juce::TextButton> ("Settings...");
        ourNotificationButton->onClick = [this] { showAudioSettings(); };
        original->getParentComponent()->addAndMakeVisible (*ourNotificationButton);
        original->addComponentListener (this);
        original->setVisible (false);
        componentMovedOrResized (*original, true, true);
    }

    void componentMovedOrResized (Component& original, bool, bool) override
    {
        if (ourNotificationButton != nullptr)
            ourNotificationButton->setBounds (original.getBounds());
    }

    // Every control, the presets' A/B slots and the undo steps go back to a new instance's:
    // asked first, as nothing brings them back.
    void askToResetState()
    {
        juce::AlertWindow::showOkCancelBox (
            juce::MessageBoxIconType::QuestionIcon, "Reset to default state",
            "Every control goes back to its default, and the A/B slots and the undo steps are cleared.", "RESET",
            "CANCEL", this,
            juce::ModalCallbackFunction::create (
                [safe = Component::SafePointer<VelmorMainWindow> (this)] (int result)
                {
                    if (safe != nullptr && result == 1)
                    {
                        safe->resetToDefaultState();
                        safe->redirectNotificationButton();
                    }
                }));
    }

    //==============================================================================
    juce::File proposedStateFile() const
    {
        juce::File last;

        if (auto* props = settings())
            last = juce::File (props->getValue ("lastStateFile"));

        if (last != juce::File() && ! last.isDirectory() && last.getParentDirectory().isDirectory())
            return last;

        // A folder that exists: the last one used, the documents folder, or else the home
        // folder (a system without ~/Documents would otherwise get a name it cannot write).
        for (const auto& folder : { last, juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
                                    juce::File::getSpecialLocation (juce::File::userHomeDirectory) })
            if (folder != juce::File() && folder.isDirectory())
                return folder.getChildFile ("Velmor.xml");

        return juce::File::getCurrentWorkingDirectory().getChildFile ("Velmor.xml");
    }

    void rememberStateFile (const juce::File& file)
    {
        if (auto* props = settings())
            props->setValue ("lastStateFile", file.getFullPathName());
    }

    void askToSaveState()
    {
        chooser = std::make_unique<juce::FileChooser> ("Save current state", proposedStateFile(), "*.xml");
        const auto chooserFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                                  juce::FileBrowserComponent::warnAboutOverwriting;

        chooser->launchAsync (chooserFlags,
                              [this] (const juce::FileChooser& fc)
                              {
                                  auto file = fc.getResult();

                                  if (file == juce::File())
                                      return;

                                  if (! file.hasFileExtension ("xml"))
                                      file = file.withFileExtension ("xml");

                                  rememberStateFile (file);

                                  if (const auto problem = writeStateXml (file); problem.isNotEmpty())
                                      juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon,
                                                                              "Not saved",
                                                                              "Not saved: " + problem + ".");
                              });
    }

    // Why the state was not written, or an empty string.
    juce::String writeStateXml (const juce::File& file)
    {
        auto* processor = getAudioProcessor();
        juce::MemoryBlock block;

        if (processor != nullptr)
            processor->getStateInformation (block);

        // The processor's own block, which the framework's reader may read.
        const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());

        if (xml == nullptr)
            return "there is no state to save";

        const auto problem = writeFileSafely (file.getFullPathName().toStdString(), xml->toString().toStdString());
        return problem.empty() ? juce::String()
                               : file.getFullPathName() + " " + juce::String::fromUTF8 (problem.c_str());
    }

    void askToLoadState()
    {
        chooser = std::make_unique<juce::FileChooser> ("Load a saved state", proposedStateFile().getParentDirectory());

        chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [this] (const juce::FileChooser& fc)
                              {
                                  const auto file = fc.getResult();

                                  if (file == juce::File())
                                      return;

                                  rememberStateFile (file);

                                  if (const auto problem = loadState (file); problem.isNotEmpty())
                                      juce::AlertWindow::showMessageBoxAsync (
                                          juce::MessageBoxIconType::WarningIcon, "Not loaded",
                                          file.getFullPathName() + " " + problem + ".");
                              });
    }

    // The state's XML (as saved now, or as a user preset), or the framework's binary block;
    // why not, or an empty string. Only a regular file is read, so a FIFO or a device chosen
    // by mistake neither blocks the window nor fills the memory.
    juce::String loadState (const juce::File& file)
    {
        auto* processor = dynamic_cast<VelmorProcessor*> (getAudioProcessor());

        if (processor == nullptr)
            return "cannot be loaded now";

        const auto read = readRegularFile (file.getFullPathName().toStdString(), 1024 * 1024);

        if (! read.problem.empty())
            return juce::String::fromUTF8 (read.problem.c_str());

        if (! processor->restoreStateFile (read.bytes.data(), read.bytes.size()))
            return "is not a Velmor state";

        return {};
    }

    std::unique_ptr<juce::FileChooser> chooser;
    Component::SafePointer<Component> notificationButton;
    std::unique_ptr<juce::TextButton> ourNotificationButton;
};
