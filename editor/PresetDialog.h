#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A question inside the editor's window: a title, a line of text, a name field when a name is
// asked for, and two buttons. It covers the whole window with a dimmed backdrop, so nothing
// else takes clicks while it is open. It takes the keys when it opens (the name field, when
// there is one) and keeps them: Return answers yes, Escape no, Tab goes between its field and
// buttons, and no key reaches the controls behind it. Drawn in the kit's alert colours and
// fonts; it needs no window of its own, which a plug-in host may not allow.
class PresetDialog : public juce::Component, private juce::FocusChangeListener
{
public:
    PresetDialog (juce::String title, juce::String message, const juce::String* initialName, const juce::String& okText,
                  std::function<void (bool ok, const juce::String& name)> onAnswer);
    ~PresetDialog() override;

    // Closes it with this answer (the buttons, Return and Escape come here).
    void answer (bool ok);

    const juce::String& getTitleText() const { return titleText; }
    const juce::String& getMessageText() const { return message; }
    bool asksForName() const { return nameField.isVisible(); }

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void visibilityChanged() override;

    // Gives the keys to the field (or to the dialog); again a moment later when the window
    // did not have the keys yet (it is being mapped, or the pointer's click is still going on).
    void takeFocus();

    juce::TextEditor nameField;
    juce::TextButton okButton, cancelButton { "CANCEL" };

private:
    juce::Rectangle<int> panel() const;

    // The window hands the keys back to what last had them when it gets the focus again (after
    // a menu, say): while the dialog is open, they come back to it.
    void globalFocusChanged (juce::Component* focusedComponent) override;

    const juce::String titleText, message;
    std::function<void (bool, const juce::String&)> onAnswer;
    bool answered = false;
    int attempts = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetDialog)
};
