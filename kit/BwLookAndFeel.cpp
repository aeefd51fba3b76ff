/*
 * Sets the kit's colours once in the constructor, then paints the standard widgets when JUCE calls
 * the overrides, in layers from back to front: face, shadow or light, outline, then text. Most
 * strings pass through BwDraw::repairText on their way to the screen, so the components keep their
 * text unchanged. Sizes come from the component being painted and are held at zero or above where
 * a margin is taken off. The focus ring, tooltip and preset drawings are also meant to be called
 * from other kit components.
 */
#include "kit/BwLookAndFeel.h"

#include "kit/BwAssets.h"
#include "kit/BwDraw.h"
#include "kit/BwJuceCompat.h"
#include "kit/BwPalette.h"

using namespace juce;

BwLookAndFeel::BwLookAndFeel()
{
    // The nine colours are matched by position, so their order matters. This call also resets the
    // colours of the standard widgets from the scheme, so it must come before the kit's own
    // colours below, or it would overwrite them.
    setColourScheme ({ 0xff191613,    // windowBackground
                       0xff14110f,    // widgetBackground
                       0xff211d1a,    // menuBackground
                       0xff3e3a36,    // outline
                       0xffe9e8e6,    // defaultText
                       0xff3e3a36,    // defaultFill
                       0xffffffff,    // highlightedText
                       0xfff56b0f,    // highlightedFill
                       0xffe9e8e6 }); // menuText

    const auto accent = BwPalette::accent;
    // The cast picks the overload that takes 0 to 255 rather than 0.0 to 1.0; a plain integer
    // would be ambiguous between the two. 0x59 is 89 of 255, about 35 percent.
    const auto accentWash = accent.withAlpha ((uint8) 0x59);

    const std::pair<int, Colour> kitColours[] = {
        { Slider::rotarySliderFillColourId, accent },
        { Slider::rotarySliderOutlineColourId, BwPalette::muted },
        { Slider::thumbColourId, Colour (0xffcbcbce) },
        { Slider::trackColourId, accent },
        { Slider::backgroundColourId, Colour (0xff100e0c) },
        { Slider::textBoxTextColourId, BwPalette::primaryText },
        { Slider::textBoxBackgroundColourId, Colour (0xff14110f) },
        { Slider::textBoxOutlineColourId, Colour (0xff3e3a36) },
        { TextButton::buttonColourId, Colour (0xff3a3a40) },
        { TextButton::buttonOnColourId, accent },
        { TextButton::textColourOffId, BwPalette::primaryText },
        { TextButton::textColourOnId, BwPalette::white },
        { ToggleButton::textColourId, BwPalette::secondaryText },
        { ToggleButton::tickColourId, accent },
        { Label::textColourId, BwPalette::primaryText },
        { Label::backgroundColourId, BwPalette::transparent },
        { Label::outlineColourId, BwPalette::transparent },
        { ComboBox::backgroundColourId, Colour (0xff14110f) },
        { ComboBox::textColourId, BwPalette::primaryText },
        { ComboBox::outlineColourId, Colour (0xff3e3a36) },
        { ComboBox::arrowColourId, accent },
        { ComboBox::focusedOutlineColourId, accent },
        { PopupMenu::backgroundColourId, Colour (0xff211d1a) },
        { PopupMenu::textColourId, BwPalette::primaryText },
        { PopupMenu::headerTextColourId, BwPalette::secondaryText },
        { PopupMenu::highlightedBackgroundColourId, accent },
        { PopupMenu::highlightedTextColourId, BwPalette::white },
        { TooltipWindow::backgroundColourId, Colour (0xff2a2622) },
        { TooltipWindow::textColourId, BwPalette::primaryText },
        { TooltipWindow::outlineColourId, accentWash },
        { TextEditor::backgroundColourId, Colour (0xff14110f) },
        { TextEditor::textColourId, BwPalette::primaryText },
        { TextEditor::highlightColourId, accentWash },
        { TextEditor::outlineColourId, Colour (0xff3e3a36) },
        { TextEditor::focusedOutlineColourId, accent },
        { CaretComponent::caretColourId, accent },
        { AlertWindow::backgroundColourId, Colour (0xff2a2622) },
        { AlertWindow::textColourId, BwPalette::primaryText },
        { AlertWindow::outlineColourId, Colour (0xff3e3a36) },
        { ResizableWindow::backgroundColourId, BwPalette::windowBackground },
        { ScrollBar::thumbColourId, BwPalette::muted },
        { BubbleComponent::backgroundColourId, BwPalette::windowBackground },
        { BubbleComponent::outlineColourId, Colour (0xff3e3a36) },
    };

    // These are defaults for the whole look: a component that sets one of these colour ids on
    // itself still wins when the drawing code asks through that component's findColour.
    for (const auto& [id, colour] : kitColours)
        setColour (id, colour);
}

//==============================================================================
void BwLookAndFeel::drawButtonBackground (Graphics& g, Button& button, const Colour&, bool highlighted, bool down)
{
    // The face is inset by a pixel and two pixels smaller than the button, which leaves room to
    // sink. A button 20 high has its face from 1 to 19 at rest and from 2 to 20 when pressed, so
    // it stays inside the bounds.
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    const auto t = down ? 2.0f : 1.0f; // the key sinks by a pixel while pressed
    const Rectangle<float> box (1.0f, t, jmax (0.0f, w - 2.0f), jmax (0.0f, h - 2.0f));

    // A disabled key sits nearly flat in the bar, so its dimmed label still stands out from it
    // (on a face of the usual strength it read grey on grey).
    const auto enabledAlpha = button.isEnabled() ? 1.0f : 0.25f;
    const auto on = button.getToggleState();

    auto accent = BwPalette::accent;
    const auto& properties = button.getProperties();
    // A button can bring its own "on" colour as a property holding hexadecimal text. It is read as
    // ARGB, so the two alpha digits must come first: with six digits alone the alpha would be zero
    // and the face would not show. A number stored there would become decimal digits before it is
    // read as hexadecimal.
    if (properties.contains ("onColour"))
        accent = Colour ((uint32) properties["onColour"].toString().getHexValue32());

    // The radius follows the height up to 5: a face 10 high gets 3, one 18 high would get 5.4 and
    // is held at 5.
    const auto cr = jmin (box.getHeight() * 0.3f, 5.0f);

    // A pressed key loses its shadow, which adds to the look of having sunk.
    if (! down)
        BwDraw::softShadow (g, box.withY (1.0f), cr, 0.3f * enabledAlpha, 2.5f, 1.5f);

    auto top = on ? accent.brighter (0.12f) : Colour (0xff45454b);
    auto bottom = on ? accent.darker (0.18f) : Colour (0xff2c2c31);

    // Pressed is tested before hover, because a key under the mouse is usually both, and the
    // darker face has to win.
    if (down)
    {
        top = top.darker (0.15f);
        bottom = bottom.darker (0.15f);
    }
    else if (highlighted)
    {
        top = top.brighter (0.08f);
        bottom = bottom.brighter (0.08f);
    }

    // Multiplying keeps any transparency the colours already have, such as that of a custom "on"
    // colour, where withAlpha would replace it.
    top = top.withMultipliedAlpha (enabledAlpha);
    bottom = bottom.withMultipliedAlpha (enabledAlpha);

    g.setGradientFill (ColourGradient (top, 1.0f, t, bottom, 1.0f, t + box.getHeight(), false));
    g.fillRoundedRectangle (box, cr);

    g.setColour (Colours::white.withAlpha ((on ? 0.3f : 0.12f) * enabledAlpha));
    // The lit edge stops where the corners begin to curve. For a button 60 wide with a radius of 5
    // it runs from 6 to 54, while the face runs from 1 to 59.
    g.drawLine (cr + 1.0f, t + 1.0f, box.getWidth() + 1.0f - cr, t + 1.0f, 1.0f);

    g.setColour (on ? accent.darker (0.5f).withAlpha (0.8f * enabledAlpha)
                    : Colours::black.withAlpha (0.5f * enabledAlpha));
    g.drawRoundedRectangle (box, cr, 1.0f);

    if (on)
    {
        // A faint halo around a key that is on, 1.5 px outside the face on each side: x goes from
        // 1 to -0.5 and the width grows by 3. The radius grows by the same 1.5, so the curves stay
        // parallel.
        g.setColour (accent.withAlpha (0.28f * enabledAlpha));
        g.drawRoundedRectangle (-0.5f, t - 1.5f, jmax (0.0f, box.getWidth() + 3.0f),
                                jmax (0.0f, box.getHeight() + 3.0f), cr + 1.5f, 1.5f);
    }

    // Kit buttons take the focus from the keyboard only, so a focused one always shows it.
    if (button.hasKeyboardFocus (false))
        drawFocusRing (g, box, cr);
}

// The limits take over at a height of 12 and below (9) and 20 and above (15). getPresetNameFont
// uses the same sum, so change both together if key and preset text are to keep matching.
Font BwLookAndFeel::getTextButtonFont (TextButton&, int buttonHeight)
{
    // Three quarters of the key: Space Mono's capitals are half its height, so a key of the
    // preset bar (20 high) carries capitals of 7 px at the smallest window.
    return BwAssets::spaceMonoBold (jlimit (9.0f, 15.0f, (float) buttonHeight * 0.75f));
}

void BwLookAndFeel::drawButtonText (Graphics& g, TextButton& button, bool, bool)
{
    // The label fades less than the face, which drops to 0.25 when disabled, and so stays readable
    // on it.
    const auto alpha = button.isEnabled() ? 1.0f : 0.55f;
    const auto colour = button.getToggleState() ? Colours::white : Colour (0xffe4e4e8);
    const auto w = button.getWidth(), h = button.getHeight();

    g.setColour (colour.withMultipliedAlpha (alpha));
    g.setFont (getTextButtonFont (button, h));
    // One line with 4 px free at each side; a long label is squeezed to 80 percent of its width
    // before it is shortened.
    g.drawFittedText (BwDraw::repairText (button.getButtonText()), 4, 1, jmax (0, w - 8), jmax (0, h - 2),
                      Justification::centred, 1, 0.8f);
}

//==============================================================================
void BwLookAndFeel::drawAlertBox (Graphics& g, AlertWindow& alert, const Rectangle<int>&, TextLayout& textLayout)
{
    // The shared painter is static and cannot ask a look-and-feel for its button height, so it is
    // handed over here.
    drawAlertBoxWithIconInside (g, alert, textLayout, getAlertWindowButtonHeight());
}

void BwLookAndFeel::drawAlertBoxWithIconInside (Graphics& g, AlertWindow& alert, TextLayout& textLayout,
                                                int buttonHeight)
{
    // The framework's box, with the icon whole inside the column the window keeps for it, left
    // of the text (the framework's own reaches past the box's corner and is cut off there).
    constexpr int iconColumn = 80;
    constexpr float cornerSize = 4.0f;
    const auto bounds = alert.getLocalBounds().reduced (1);

    g.setColour (alert.findColour (AlertWindow::outlineColourId));
    // The stroke is 2 px wide and centred on the window's edge, so 1 px of it lies inside. The
    // fill below starts 1 px in and leaves that rim visible, although it is painted later.
    g.drawRoundedRectangle (alert.getLocalBounds().toFloat(), cornerSize, 2.0f);
    g.setColour (alert.findColour (AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds.toFloat(), cornerSize);

    auto textLeft = bounds.getX();

    if (alert.getAlertType() != MessageBoxIconType::NoIcon)
    {
        // Normally 80 - 24 = 56 px, which with the left margin of 12 ends at 68, clear of the
        // text. A low window shrinks it: bounds 70 high give 42, and bounds under 28 high give
        // zero instead of a negative size.
        const auto size = (float) jmax (0, jmin (iconColumn - 24, bounds.getHeight() - 28));
        const Rectangle<float> iconArea (12.0f, 14.0f, size, size);
        const auto warning = alert.getAlertType() == MessageBoxIconType::WarningIcon;
        Path icon;

        if (warning)
            icon.addTriangle (iconArea.getCentreX(), iconArea.getY(), iconArea.getRight(), iconArea.getBottom(),
                              iconArea.getX(), iconArea.getBottom());
        else
            icon.addEllipse (iconArea);

        // The alpha belongs to the blue-green of the other icons; the warning triangle is painted
        // in the full accent.
        g.setColour (warning ? BwPalette::accent : Colour (0xff00b0b9).withAlpha (0.6f));
        g.fillPath (icon.createPathWithRoundedCorners (3.0f));

        // The alert types left over here, after the warning and info icons, get the question mark.
        const auto mark = warning ? "!" : (alert.getAlertType() == MessageBoxIconType::InfoIcon ? "i" : "?");
        g.setColour (BwPalette::windowBackground);
        g.setFont (BwAssets::oswald (size * (warning ? 0.62f : 0.7f)));
        // A triangle is widest at its foot, so the exclamation mark is centred in the lower part.
        // At a size of 56 the top 12.3 px are trimmed, which moves the mark down by about 6.
        g.drawText (mark, iconArea.withTrimmedTop (warning ? size * 0.22f : 0.0f), Justification::centred, false);

        textLeft += iconColumn;
    }

    g.setColour (alert.findColour (AlertWindow::textColourId));
    // The layout arrives with its lines already broken; this places it, moved right by the icon
    // column if there is an icon.
    textLayout.draw (
        g, Rectangle<int> (textLeft, 30, bounds.getWidth(), bounds.getHeight() - buttonHeight - 20).toFloat());
}

Font BwLookAndFeel::getAlertWindowTitleFont()
{
    return BwAssets::righteous (19.0f);
}
Font BwLookAndFeel::getAlertWindowMessageFont()
{
    return BwCompat::defaultSansFont (14.0f);
}

//==============================================================================
void BwLookAndFeel::drawPopupMenuBackground (Graphics& g, int width, int height)
{
    g.fillAll (findColour (PopupMenu::backgroundColourId));

    // This light line and the border share the top row of pixels. Both are translucent, so the
    // line still shows through the border painted over it.
    g.setColour (Colours::white.withAlpha ((uint8) 0x0d));
    g.fillRect (0, 0, width, 1);

    g.setColour (BwPalette::accent.withAlpha ((uint8) 0x59));
    g.drawRect (0, 0, width, height, 1);
}

void BwLookAndFeel::drawPopupMenuItem (Graphics& g, const Rectangle<int>& area, bool isSeparator, bool isActive,
                                       bool isHighlighted, bool isTicked, bool hasSubMenu, const String& text,
                                       const String& shortcutKeyText, const Drawable* icon, const Colour* textColour)
{
    // The base class does the painting with repaired copies of both texts. Naming the class in the
    // call matters: an unqualified call would come back to this override without end.
    LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu,
                                       BwDraw::repairText (text), BwDraw::repairText (shortcutKeyText), icon,
                                       textColour);
}

void BwLookAndFeel::drawPopupMenuSectionHeader (Graphics& g, const Rectangle<int>& area, const String& sectionName)
{
    LookAndFeel_V2::drawPopupMenuSectionHeader (g, area, BwDraw::repairText (sectionName));
}

Font BwLookAndFeel::getPopupMenuFont()
{
    return BwCompat::defaultSansFont (13.0f);
}

//==============================================================================
void BwLookAndFeel::drawComboBox (Graphics& g, int width, int height, bool, int, int, int, int, ComboBox& box)
{
    // The 1 px inset keeps the outline, half of which falls outside the well, within the
    // component.
    const Rectangle<float> well (1.0f, 1.0f, jmax (0.0f, (float) width - 2.0f), jmax (0.0f, (float) height - 2.0f));

    g.setColour (box.findColour (ComboBox::backgroundColourId));
    g.fillRoundedRectangle (well, 5.0f);

    // The shadow goes on after the fill, which would cover it, and before the outline, which has
    // to stay crisp.
    BwDraw::innerShadow (g, well, 5.0f, 0.5f, 4, 1);

    // Passing true counts the focus of a child as well, so an editable box stays lit while its
    // inner text field has the keys.
    g.setColour (
        box.findColour (box.hasKeyboardFocus (true) ? ComboBox::focusedOutlineColourId : ComboBox::outlineColourId));
    g.drawRoundedRectangle (well, 5.0f, 1.0f);

    // The arrow is 8 px wide, centred 12 px from the well's right end. In a box 100 wide the well
    // ends at 99, so the arrow spans 83 to 91.
    const auto ax = well.getRight() - 12.0f, ay = well.getCentreY();
    Path arrow;
    arrow.addTriangle (ax - 4.0f, ay - 2.0f, ax + 4.0f, ay - 2.0f, ax, ay + 3.0f);

    // Both branches are cast so that the 0 to 255 overload is chosen; 0x66 is 40 percent.
    g.setColour (box.findColour (ComboBox::arrowColourId).withAlpha (box.isEnabled() ? (uint8) 0xff : (uint8) 0x66));
    g.fillPath (arrow);
}

Font BwLookAndFeel::getComboBoxFont (ComboBox&)
{
    return BwAssets::spaceMonoBold (11.0f);
}

//==============================================================================
void BwLookAndFeel::drawLabel (Graphics& g, Label& label)
{
    g.fillAll (label.findColour (Label::backgroundColourId));

    // During editing a text editor lies over the label and shows the text. Painting the repaired
    // text too would put a second copy under it, so the base class takes over and this method
    // returns.
    if (label.isBeingEdited())
    {
        LookAndFeel_V2::drawLabel (g, label);
        return;
    }

    const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
    const auto font = getLabelFont (label);
    const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());

    g.setColour (label.findColour (Label::textColourId).withMultipliedAlpha (alpha));
    g.setFont (font);
    // As many lines as fit whole: 40 px of height with a font 14 px high gives 2. The lower limit
    // of 1 still lets a label lower than its font draw its text.
    g.drawFittedText (BwDraw::repairText (label.getText()), area, label.getJustificationType(),
                      jmax (1, (int) ((float) area.getHeight() / font.getHeight())), label.getMinimumHorizontalScale());
}

Font BwLookAndFeel::getLabelFont (Label& label)
{
    return label.getFont();
}

//==============================================================================
void BwLookAndFeel::drawCornerResizer (Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging)
{
    // The grip stays unseen until the mouse is over it or dragging it.
    if (! isMouseOver && ! isMouseDragging)
        return;

    // A triangle of dots pointing into the corner: three, two, one.
    g.setColour (Colours::white.withAlpha ((uint8) 0x66));

    // Column 0 is the rightmost, at w - 4, with three dots going up from the bottom; each step
    // left moves 4 px and loses the top dot, so column 2, at w - 12, keeps just one.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row <= 2 - column; ++row)
            g.fillEllipse ((float) (w - 4 - 4 * column), (float) (h - 4 - 4 * row), 1.8f, 1.8f);
}

//==============================================================================
TextLayout BwLookAndFeel::layoutTooltip (const String& text) const
{
    // getTooltipBounds measures with this layout and drawTooltip paints with it, so font and line
    // width must be set here, or the box would no longer fit its text.
    AttributedString s;
    s.setJustification (Justification::centred);
    s.append (BwDraw::repairText (text), BwCompat::defaultSansFont (13.0f, Font::bold),
              findColour (TooltipWindow::textColourId));

    TextLayout layout;
    // Lines are at most 400 px wide and broken to similar lengths, which avoids a last line of one
    // word.
    layout.createLayoutWithBalancedLineLengths (s, 400.0f);
    return layout;
}

Rectangle<int> BwLookAndFeel::getTooltipBounds (const String& tipText, Point<int> screenPos, Rectangle<int> parentArea)
{
    const auto layout = layoutTooltip (tipText);
    // The extra space makes margins of about 7 px at the sides and 5 px above and below, since the
    // text is centred when drawn. Fractions are cut off: a layout 93.6 wide gives 107.
    const auto w = (int) (layout.getWidth() + 14.0f);
    const auto h = (int) (layout.getHeight() + 10.0f);

    // Beside the mouse, on whichever side of the parent has room.
    const auto x = screenPos.x > parentArea.getCentreX() ? screenPos.x - w - 12 : screenPos.x + 24;
    // With a parent 600 high, the mouse at 500 and a tip 30 high, y is 464, so the tip ends 6 px
    // above the mouse. Near the top it starts 6 px below instead.
    const auto y = screenPos.y > parentArea.getCentreY() ? screenPos.y - h - 6 : screenPos.y + 6;

    // Moves a tip that still sticks out back inside, and shrinks one larger than the parent.
    return Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void BwLookAndFeel::drawTooltip (Graphics& g, const String& text, int width, int height)
{
    const auto w = (float) width, h = (float) height;

    g.setColour (findColour (TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 6.0f);

    g.setColour (findColour (TooltipWindow::outlineColourId));
    // Half a pixel in on each side puts the 1 px stroke on whole pixels, so it is not blurred or
    // cut at the edge.
    g.drawRoundedRectangle (0.5f, 0.5f, jmax (0.0f, w - 1.0f), jmax (0.0f, h - 1.0f), 6.0f, 1.0f);

    layoutTooltip (text).draw (g, { 0.0f, 0.0f, w, h });
}

//==============================================================================
void BwLookAndFeel::drawFocusRing (Graphics& g, Rectangle<float> area, float cornerRadius)
{
    // A soft wide halo first, then the sharp ring on top. The halo reaches 2.5 px beyond the area
    // (1 px of expansion and half of its 3 px stroke), so a caller that wants it whole must leave
    // that margin.
    g.setColour (BwPalette::accent.withAlpha ((uint8) 0x40));
    g.drawRoundedRectangle (area.expanded (1.0f), cornerRadius + 1.0f, 3.0f);

    g.setColour (BwPalette::accent);
    g.drawRoundedRectangle (area, cornerRadius, 1.5f);
}

void BwLookAndFeel::drawPresetBar (Graphics& g, Rectangle<float> area)
{
    // Both points have the same x, so the shading runs straight down.
    g.setGradientFill (ColourGradient (Colour (0xff221c19), area.getX(), area.getY(), Colour (0xff141110), area.getX(),
                                       area.getBottom(), false));
    g.fillRect (area);

    // A lit top edge and a dark groove along the bottom, where the face meets the bar.
    g.setColour (Colours::white.withAlpha ((uint8) 0x12));
    g.fillRect (area.withHeight (1.0f));

    g.setColour (Colours::black.withAlpha ((uint8) 0xb0));
    // withTop keeps the bottom edge, so this leaves just the last pixel row of the bar.
    g.fillRect (area.withTop (area.getBottom() - 1.0f));
}

Font BwLookAndFeel::getPresetNameFont (float height) const
{
    return BwAssets::spaceMonoBold (jlimit (9.0f, 15.0f, height * 0.75f));
}

void BwLookAndFeel::drawPresetName (Graphics& g, Rectangle<float> area, const String& name, bool modified,
                                    bool highlighted)
{
    const auto well = area.reduced (0.5f);
    // A quarter of the height up to 4: a well 12 high gets 3, one 19 high is held at 4.
    const auto corner = jmin (4.0f, well.getHeight() * 0.25f);

    g.setColour (Colour (0xff0e0c0a));
    g.fillRoundedRectangle (well, corner);
    BwDraw::innerShadow (g, well, corner, 0.5f, 3, 1);

    // The highlight changes the outline alone, so the name stays equally readable.
    g.setColour (highlighted ? BwPalette::accent.withAlpha ((uint8) 0x99) : Colour (0xff3e3a36));
    g.drawRoundedRectangle (well, corner, 1.0f);

    // The list opens below: a small accent triangle at the right end.
    const auto ax = well.getRight() - 10.0f, ay = well.getCentreY();
    Path arrow;
    arrow.addTriangle (ax - 3.5f, ay - 1.75f, ax + 3.5f, ay - 1.75f, ax, ay + 2.5f);
    g.setColour (BwPalette::accent);
    g.fillPath (arrow);

    // The mark is added after the repair, so it cannot affect how the name itself is read.
    const auto text = BwDraw::repairText (name) + (modified ? " *" : "");
    g.setColour (BwPalette::primaryText);
    // The height is that of the well, a pixel less than the area: 20 gives 19, and so a font of
    // 14.25.
    g.setFont (getPresetNameFont (well.getHeight()));
    // The 20 px kept free at the right hold the arrow, whose left tip is 13.5 px from the well's
    // end, and a gap of 6.5.
    g.drawFittedText (text, well.withTrimmedLeft (8.0f).withTrimmedRight (20.0f).toNearestInt(),
                      Justification::centredLeft, 1, 0.8f);
}
