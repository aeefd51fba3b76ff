#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Says in the standalone window's notification bar that no audio device could be opened (no
// JACK server, no ALSA device), instead of the bar's own text about the muted input, which
// would be the only thing shown and beside the point. The bar is the wrapper's own: the
// notice only changes its text and shows it while there is no device, and gives the text
// back when a device opens.
class AudioDeviceNotice : private juce::ChangeListener
{
public:
    static constexpr const char* text = "No audio device could be opened: choose one in Settings...";

    AudioDeviceNotice (juce::AudioDeviceManager& manager, juce::Component& windowContent)
        : devices (manager),
          content (windowContent)
    {
        devices.addChangeListener (this);
        update();
    }

    ~AudioDeviceNotice() override { devices.removeChangeListener (this); }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { update(); }

    // The wrapper's bar: the parent of its label named "notification".
    static juce::Label* findLabel (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* label = dynamic_cast<juce::Label*> (child);
                label != nullptr && label->getName() == "notification")
                return label;

            if (auto* found = findLabel (*child))
                return found;
        }

        return nullptr;
    }

    void update()
    {
        auto* label = findLabel (content);
        auto* bar = label != nullptr ? label->getParentComponent() : nullptr;

        if (bar == nullptr)
            return;

        const bool noDevice = devices.getCurrentAudioDevice() == nullptr;

        if (noDevice)
        {
            if (! showing)
            {
                originalText = label->getText();
                wasVisible = bar->isVisible();
            }

            label->setText (text, juce::dontSendNotification);

            // The bar sits above the editor when the wrapper shows it; otherwise over its top.
            if (! bar->isVisible())
            {
                bar->setBounds (0, 0, bar->getParentWidth(), 30);
                bar->setVisible (true);
                bar->toFront (false);
            }

            showing = true;
        }
        else if (showing)
        {
            label->setText (originalText, juce::dontSendNotification);
            bar->setVisible (wasVisible);
            showing = false;
        }
    }

    juce::AudioDeviceManager& devices;
    juce::Component& content;
    juce::String originalText;
    bool wasVisible = false;
    bool showing = false;
};
