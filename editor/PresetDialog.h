#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A question inside the editor's window: a title, a line of text, a name field when a name is
// asked for, and two buttons. It covers the whole window with a dimmed backdrop, so nothing
// else takes clicks while it is open. Return answers yes, Escape no. Drawn in the kit's alert
// colours and fonts; it needs no window of its own, which a plug-in host may not allow.
class PresetDialog : public juce::Component
{
public:
    PresetDialog (juce::String title, juce::String message, const juce::String* initialName, const juce::String& okText,
                  std::function<void (bool ok, const juce::String& name)> onAnswer);

    // Closes it with this answer (the buttons, Return and Escape come here).
    void answer (bool ok);

    const juce::String& getTitleText() const { return titleText; }
    const juce::String& getMessageText() const { return message; }
    bool asksForName() const { return nameField.isVisible(); }

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void visibilityChanged() override;

    juce::TextEditor nameField;
    juce::TextButton okButton, cancelButton { "CANCEL" };

private:
    juce::Rectangle<int> panel() const;

    const juce::String titleText, message;
    std::function<void (bool, const juce::String&)> onAnswer;
    bool answered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetDialog)
};
