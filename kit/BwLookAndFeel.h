#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The kit's look for every standard widget in a kit editor: a dark, warm colour scheme with
// one orange accent, the kit fonts, raised keys, recessed combo boxes, and text that is
// repaired if it arrived as UTF-8 read as Latin-1.
class BwLookAndFeel : public juce::LookAndFeel_V4
{
public:
    BwLookAndFeel();

    // Button
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    // AlertWindow
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    // The framework's alert box with its icon whole inside the column the window keeps for it,
    // for any look-and-feel (the application's default one uses it too).
    static void drawAlertBoxWithIconInside (juce::Graphics&, juce::AlertWindow&, juce::TextLayout&, int buttonHeight);
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;

    // PopupMenu
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;

    // ComboBox
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    // Label
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    // ResizableWindow
    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;

    // TooltipWindow
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    // Keyboard focus: a ring in the accent around the focused control (or the focused part of it).
    virtual void drawFocusRing (juce::Graphics&, juce::Rectangle<float> area, float cornerRadius);

    // Preset bar: the strip a product puts above its face, and the recessed well in it that
    // shows the current preset's name (with a mark when the controls have left it) and opens
    // the list of presets.
    virtual void drawPresetBar (juce::Graphics&, juce::Rectangle<float> area);
    virtual void drawPresetName (juce::Graphics&, juce::Rectangle<float> area, const juce::String& name, bool modified,
                                 bool highlighted);
    juce::Font getPresetNameFont (float height) const;

private:
    juce::TextLayout layoutTooltip (const juce::String& text) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BwLookAndFeel)
};
