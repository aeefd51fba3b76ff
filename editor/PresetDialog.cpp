/*
 * Asks one question over the window and reports a single answer through a callback. The buttons,
 * Return and Escape all end in answer(), which hides the dialog before calling back; the owner
 * destroys it later. Until then a desktop-wide focus listener and a retry timer keep the keys
 * here, and both go through takeFocus(). Drawing and layout share panel(), so their measurements
 * must agree.
 */
#include "editor/PresetDialog.h"

#include "kit/BwKeyboardFocus.h"

PresetDialog::PresetDialog (juce::String title, juce::String text, const juce::String* initialName,
                            const juce::String& okText, std::function<void (bool, const juce::String&)> callback)
    : okButton (okText),
      titleText (std::move (title)),
      message (std::move (text)),
      onAnswer (std::move (callback))
{
    setWantsKeyboardFocus (true);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);

    // Whether nameField is visible later decides the focus target, the panel height and the
    // layout. The field needs its own Return and Escape handlers because a text editor uses up
    // those keys before the dialog sees them.
    if (initialName != nullptr)
    {
        nameField.setText (*initialName, false);
        nameField.setSelectAllWhenFocused (true);
        nameField.onReturnKey = [this] { answer (true); };
        nameField.onEscapeKey = [this] { answer (false); };
        addAndMakeVisible (nameField);
    }
    else
        addChildComponent (nameField);

    okButton.onClick = [this] { answer (true); };
    cancelButton.onClick = [this] { answer (false); };
    BwKeyboardFocus::takeFocusFromKeysOnly (okButton);
    BwKeyboardFocus::takeFocusFromKeysOnly (cancelButton);
    addAndMakeVisible (okButton);
    addAndMakeVisible (cancelButton);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

PresetDialog::~PresetDialog()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void PresetDialog::globalFocusChanged (juce::Component* focused)
{
    // Focus that goes nowhere, to another window or to the dialog's own children is left alone.
    if (focused != nullptr && focused != this && ! isParentOf (focused) &&
        focused->getTopLevelComponent() == getTopLevelComponent())
        takeFocus();
}

void PresetDialog::answer (bool ok)
{
    if (answered)
        return;

    // Set before hiding, since hiding can move the focus and call back into takeFocus(), which
    // must then do nothing. It also keeps an answered dialog, still alive with its owner, from
    // taking the keys.
    answered = true;
    setVisible (false);

    if (onAnswer)
        onAnswer (ok, nameField.getText().trim());
}

void PresetDialog::visibilityChanged()
{
    if (isShowing())
        takeFocus();
}

void PresetDialog::takeFocus()
{
    auto& target = nameField.isVisible() ? (juce::Component&) nameField : (juce::Component&) *this;

    // Focus on a child counts, so without a name field a focused button keeps the keys.
    if (answered || ! isShowing() || target.hasKeyboardFocus (true))
        return;

    target.grabKeyboardFocus();

    // The count is never reset: at most 19 retries, 50 ms apart, or about a second over the
    // dialog's life.
    if (! target.hasKeyboardFocus (true) && ++attempts < 20)
    {
        juce::Timer::callAfterDelay (50,
                                     [safe = juce::Component::SafePointer<PresetDialog> (this)]
                                     {
                                         if (safe != nullptr)
                                             safe->takeFocus();
                                     });
    }
}

bool PresetDialog::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();

    // This comparison matches only the bare key, so Return with a modifier is swallowed without
    // answering.
    if (key == juce::KeyPress::returnKey)
        answer (true);
    else if (key == juce::KeyPress::escapeKey)
        answer (false);
    else if (code == juce::KeyPress::tabKey && ! key.getModifiers().isCtrlDown())
        BwKeyboardFocus::moveFocus ({ &nameField, &okButton, &cancelButton }, ! key.getModifiers().isShiftDown());

    // Whatever it does not use stops here, never at the controls behind it.
    return true;
}

juce::Rectangle<int> PresetDialog::panel() const
{
    // Inside the 12 margins, 150 leaves 126: 62 of text, 26 of field, 12 spare and 26 of buttons.
    // Without the field, 118 leaves 94, with 6 spare.
    const auto height = nameField.isVisible() ? 150 : 118;
    return getLocalBounds().withSizeKeepingCentre (juce::jmin (360, getWidth() - 20), height);
}

void PresetDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.55f));

    auto& lf = getLookAndFeel();
    const auto box = panel().toFloat();
    g.setColour (findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (box, 6.0f);
    g.setColour (findColour (juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle (box.reduced (0.5f), 6.0f, 1.0f);

    auto area = panel().reduced (16, 12);
    g.setColour (findColour (juce::AlertWindow::textColourId));
    g.setFont (lf.getAlertWindowTitleFont());
    g.drawFittedText (titleText, area.removeFromTop (26), juce::Justification::centredLeft, 1);
    g.setFont (lf.getAlertWindowMessageFont());
    g.drawFittedText (message, area.removeFromTop (36), juce::Justification::centredLeft, 2);
}

void PresetDialog::resized()
{
    auto area = panel().reduced (16, 12);
    // Skips the title and message that paint() draws, 26 + 36 = 62; change them together.
    area.removeFromTop (62);

    if (nameField.isVisible())
        nameField.setBounds (area.removeFromTop (26));

    // Cut from the right, so CANCEL is outermost.
    auto buttons = area.removeFromBottom (26);
    cancelButton.setBounds (buttons.removeFromRight (84));
    buttons.removeFromRight (8);
    okButton.setBounds (buttons.removeFromRight (84));
}
