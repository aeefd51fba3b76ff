/*
 * Draws buttons, combo boxes, tooltips, menu items and the resize corner with BwLookAndFeel into
 * small images, then checks chosen pixels, colours, fonts and positions. Most drawing goes through
 * KitTestHelpers::paintInto on a transparent image, so a pixel that is still fully clear was not
 * painted. Expected colours are worked out from the gradient ends and opacities the look should
 * use, with a small tolerance for rounding. Other tests draw the same thing in two states, or from
 * two texts, and compare the images.
 */
#include "tests/kit/KitTestHelpers.h"

#include "kit/BwLookAndFeel.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
    // Each test gets a fresh fixture, and so a look-and-feel that no earlier test has touched.
    struct LookAndFeelTest : public ::testing::Test
    {
        BwLookAndFeel lf;

        // A text button drawn by the look-and-feel at an offset of 5, 5 in a transparent image.
        juce::Image drawButton (bool on, bool down, bool enabled, const char* onColour = nullptr,
                                const juce::String& text = "FERRIC")
        {
            // The 80 x 26 key sits in a 90 x 36 image, which leaves a margin of 5 pixels on each
            // side for glow and shadow. Without a given onColour the property stays unset, so the
            // look has to use its own accent.
            juce::TextButton button (text);
            button.setLookAndFeel (&lf);
            button.setSize (80, 26);
            button.setToggleState (on, juce::dontSendNotification);
            button.setEnabled (enabled);
            if (onColour != nullptr)
                button.getProperties().set ("onColour", onColour);

            auto image =
                KitTestHelpers::paintInto (90, 36, 1.0f,
                                           [&] (juce::Graphics& g)
                                           {
                                               g.setOrigin (5, 5);
                                               // Red is passed as the background colour on purpose
                                               // visible: if the look used it for the face, the
                                               // colour checks on the face would fail.
                                               lf.drawButtonBackground (g, button, juce::Colours::red, false, down);
                                               lf.drawButtonText (g, button, false, down);
                                           });
            button.setLookAndFeel (nullptr);
            return image;
        }
    };

    TEST_F (LookAndFeelTest, ColourSchemeAndWidgetColours)
    {
        using Ui = juce::LookAndFeel_V4::ColourScheme::UIColour;
        // These are the scheme's entries, which JUCE's own V4 widgets draw on for colours that are
        // not set one by one.
        const std::pair<Ui, juce::uint32> scheme[] = {
            { Ui::windowBackground, 0xff191613 }, { Ui::widgetBackground, 0xff14110f },
            { Ui::menuBackground, 0xff211d1a },   { Ui::outline, 0xff3e3a36 },
            { Ui::defaultText, 0xffe9e8e6 },      { Ui::defaultFill, 0xff3e3a36 },
            { Ui::highlightedText, 0xffffffff },  { Ui::highlightedFill, 0xfff56b0f },
            { Ui::menuText, 0xffe9e8e6 },
        };
        for (const auto& [entry, argb] : scheme)
            EXPECT_EQ (lf.getCurrentColourScheme().getUIColour (entry), juce::Colour (argb)) << (int) entry;

        // The name is there for the failure message; the pair holds the colour ID and its ARGB
        // value. An alpha of 0x59 is 89 of 255, so the tooltip outline and the text highlight are
        // the orange accent at about 35 percent. Label background and outline are fully
        // transparent, which lets the panel show through.
        const std::pair<const char*, std::pair<int, juce::uint32>> widgets[] = {
            { "Slider rotary fill", { juce::Slider::rotarySliderFillColourId, 0xfff56b0f } },
            { "Slider rotary outline", { juce::Slider::rotarySliderOutlineColourId, 0xff706b63 } },
            { "Slider thumb", { juce::Slider::thumbColourId, 0xffcbcbce } },
            { "Slider track", { juce::Slider::trackColourId, 0xfff56b0f } },
            { "Slider background", { juce::Slider::backgroundColourId, 0xff100e0c } },
            { "Slider text", { juce::Slider::textBoxTextColourId, 0xffe9e8e6 } },
            { "Slider text background", { juce::Slider::textBoxBackgroundColourId, 0xff14110f } },
            { "Slider text outline", { juce::Slider::textBoxOutlineColourId, 0xff3e3a36 } },
            { "TextButton", { juce::TextButton::buttonColourId, 0xff3a3a40 } },
            { "TextButton on", { juce::TextButton::buttonOnColourId, 0xfff56b0f } },
            { "TextButton text off", { juce::TextButton::textColourOffId, 0xffe9e8e6 } },
            { "TextButton text on", { juce::TextButton::textColourOnId, 0xffffffff } },
            { "ToggleButton text", { juce::ToggleButton::textColourId, 0xffb9b9bd } },
            { "ToggleButton tick", { juce::ToggleButton::tickColourId, 0xfff56b0f } },
            { "Label text", { juce::Label::textColourId, 0xffe9e8e6 } },
            { "Label background", { juce::Label::backgroundColourId, 0x00000000 } },
            { "Label outline", { juce::Label::outlineColourId, 0x00000000 } },
            { "ComboBox background", { juce::ComboBox::backgroundColourId, 0xff14110f } },
            { "ComboBox text", { juce::ComboBox::textColourId, 0xffe9e8e6 } },
            { "ComboBox outline", { juce::ComboBox::outlineColourId, 0xff3e3a36 } },
            { "ComboBox arrow", { juce::ComboBox::arrowColourId, 0xfff56b0f } },
            { "ComboBox focused outline", { juce::ComboBox::focusedOutlineColourId, 0xfff56b0f } },
            { "PopupMenu background", { juce::PopupMenu::backgroundColourId, 0xff211d1a } },
            { "PopupMenu text", { juce::PopupMenu::textColourId, 0xffe9e8e6 } },
            { "PopupMenu header text", { juce::PopupMenu::headerTextColourId, 0xffb9b9bd } },
            { "PopupMenu highlight", { juce::PopupMenu::highlightedBackgroundColourId, 0xfff56b0f } },
            { "PopupMenu highlighted text", { juce::PopupMenu::highlightedTextColourId, 0xffffffff } },
            { "Tooltip background", { juce::TooltipWindow::backgroundColourId, 0xff2a2622 } },
            { "Tooltip text", { juce::TooltipWindow::textColourId, 0xffe9e8e6 } },
            { "Tooltip outline", { juce::TooltipWindow::outlineColourId, 0x59f56b0f } },
            { "TextEditor background", { juce::TextEditor::backgroundColourId, 0xff14110f } },
            { "TextEditor text", { juce::TextEditor::textColourId, 0xffe9e8e6 } },
            { "TextEditor highlight", { juce::TextEditor::highlightColourId, 0x59f56b0f } },
            { "TextEditor outline", { juce::TextEditor::outlineColourId, 0xff3e3a36 } },
            { "TextEditor focused outline", { juce::TextEditor::focusedOutlineColourId, 0xfff56b0f } },
            { "Caret", { juce::CaretComponent::caretColourId, 0xfff56b0f } },
            { "AlertWindow background", { juce::AlertWindow::backgroundColourId, 0xff2a2622 } },
            { "AlertWindow text", { juce::AlertWindow::textColourId, 0xffe9e8e6 } },
            { "AlertWindow outline", { juce::AlertWindow::outlineColourId, 0xff3e3a36 } },
            { "Window background", { juce::ResizableWindow::backgroundColourId, 0xff191613 } },
            { "ScrollBar thumb", { juce::ScrollBar::thumbColourId, 0xff706b63 } },
            { "Bubble background", { juce::BubbleComponent::backgroundColourId, 0xff191613 } },
            { "Bubble outline", { juce::BubbleComponent::outlineColourId, 0xff3e3a36 } },
        };
        for (const auto& [name, colour] : widgets)
            EXPECT_EQ (lf.findColour (colour.first), juce::Colour (colour.second)) << name;
    }

    TEST_F (LookAndFeelTest, ToggledButtonGlowsInItsOnColour)
    {
        // A null onColour stands for a button without the property. The second case gives the
        // colour as a hex ARGB string, the form the property takes.
        struct Case
        {
            const char* onColour;
            juce::Colour accent;
        };
        const Case cases[] = { { nullptr, juce::Colour (0xfff56b0f) }, { "ff2e8b57", juce::Colour (0xff2e8b57) } };

        for (const auto& c : cases)
        {
            // The empty text keeps glyphs off the pixels that are sampled.
            const auto image = drawButton (true, false, true, c.onColour, {});
            // Halfway down, a vertical gradient from the brightened to the darkened accent has
            // reached the even mix of both. The tolerance of 4 is needed because row 14 of 26 is
            // not exactly the middle.
            const auto expected = c.accent.brighter (0.12f).interpolatedWith (c.accent.darker (0.18f), 0.5f);

            // Face, halfway down the key.
            EXPECT_TRUE (KitTestHelpers::sameColour (image.getPixelAt (20, 5 + 14), expected, 4))
                << image.getPixelAt (20, 19).toDisplayString (true);

            // Glow just outside the outline, in the accent's hue.
            const auto glow = image.getPixelAt (5 + 40, 5 - 1);
            // The sampled pixel is at 45, 4, one row above the key's top edge and over its centre,
            // so any paint there comes from the glow.
            EXPECT_GT (glow.getAlpha(), 20);
            // Hue is compared rather than the full colour, since a faint pixel's channels are
            // rounded. It runs from 0 to 1, so 0.04 is about 14 degrees.
            EXPECT_NEAR (glow.getHue(), c.accent.getHue(), 0.04f);
        }

        // Off: the grey key, no glow.
        const auto off = drawButton (false, false, true, nullptr, {});
        // The even mix of the two greys is about 56, 56, 62.
        EXPECT_TRUE (KitTestHelpers::sameColour (
            off.getPixelAt (20, 19), juce::Colour (0xff45454b).interpolatedWith (juce::Colour (0xff2c2c31), 0.5f), 4));
    }

    TEST_F (LookAndFeelTest, DisabledKeyIsFadedAndPressedKeySinksWithoutShadow)
    {
        const auto normal = drawButton (false, false, true, nullptr, {});
        const auto disabled = drawButton (false, false, false, nullptr, {});
        EXPECT_EQ (normal.getPixelAt (20, 19).getAlpha(), 255);

        // Face at 0.25 over a shadow of total strength 0.3 x 0.25.
        float clear = 0.75f;
        // Six shadow layers lie under the face with weights 1 to 6, which add up to 21, so
        // together they carry 0.3 x 0.25 = 0.075. Each layer is rounded to 8 bits as it would be
        // when painted; that matters here, because the layers come to only 1, 2, 3, 4, 5 and 5 of
        // 255.
        for (int i = 1; i <= 6; ++i)
            clear *= 1.0f - (float) juce::roundToInt ((float) i * 0.075f / 21.0f * 255.0f) / 255.0f;
        // clear starts at 0.75, what a face at 0.25 lets through, and ends near 0.693. The
        // expected alpha is therefore about 0.307 * 255 = 78.
        EXPECT_NEAR (disabled.getPixelAt (20, 19).getAlpha(), (1.0f - clear) * 255.0f, 4.0f);

        // Text at 0.55: the brightest text pixel of a disabled key is clearly dimmer.
        auto brightest = [] (const juce::Image& image)
        {
            // Brightness is weighted by alpha, so a bright but nearly clear pixel doesn't count as
            // bright text. The loops cover the key's own box and leave out the margin.
            float b = 0.0f;
            for (int y = 5; y < 31; ++y)
                for (int x = 5; x < 85; ++x)
                    b = std::max (b, image.getPixelAt (x, y).getPerceivedBrightness() *
                                         image.getPixelAt (x, y).getFloatAlpha());
            return b;
        };
        // These calls keep the default text, unlike the others in this test, because the letters
        // are what is measured.
        EXPECT_LT (brightest (drawButton (false, false, false)), brightest (drawButton (false, false, true)) * 0.75f);

        const auto up = drawButton (false, false, true, nullptr, {});
        const auto down = drawButton (false, true, true, nullptr, {});

        // No shadow under a pressed key: everything below it stays clear.
        EXPECT_EQ (KitTestHelpers::countDifferent (down, { 0, 5 + 26 + 1, 90, 4 }, juce::Colours::transparentBlack), 0);
        // The raised key ends at row 30, so its shadow is looked for from row 31. The pressed key
        // is one pixel lower and covers row 31, which is why its check starts at row 32.
        EXPECT_GT (KitTestHelpers::countDifferent (up, { 0, 5 + 26, 90, 3 }, juce::Colours::transparentBlack), 50);

        // And it sits one pixel lower.
        auto firstSolidRow = [] (const juce::Image& image)
        {
            // Shadow and glow are translucent, so the first fully opaque pixel in the centre
            // column belongs to the key.
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt (45, y).getAlpha() == 255)
                    return y;
            return -1;
        };
        // A key that was never solid can't pass unnoticed: if both searches returned -1, the
        // comparison would be -1 against 0.
        EXPECT_EQ (firstSolidRow (down), firstSolidRow (up) + 1);
    }

    TEST_F (LookAndFeelTest, CornerResizerIsInvisibleUntilHovered)
    {
        // Hovering and dragging are separate flags, since the mouse can leave the corner during a
        // drag.
        auto draw = [&] (bool over, bool dragging)
        {
            return KitTestHelpers::paintInto (
                20, 20, 1.0f, [&] (juce::Graphics& g) { lf.drawCornerResizer (g, 20, 20, over, dragging); });
        };

        EXPECT_EQ (
            KitTestHelpers::countDifferent (draw (false, false), { 0, 0, 20, 20 }, juce::Colours::transparentBlack), 0);

        // Either flag alone must bring up the dots.
        for (const auto& image : { draw (true, false), draw (false, true) })
        {
            // Six dots in a triangle pointing into the corner.
            EXPECT_GT (image.getPixelAt (16, 16).getAlpha(), 0);
            EXPECT_GT (image.getPixelAt (8, 16).getAlpha(), 0);
            EXPECT_GT (image.getPixelAt (16, 8).getAlpha(), 0);
            // The corner opposite the window's own stays empty; this is what tells the triangle
            // from a full square of dots.
            EXPECT_EQ (image.getPixelAt (8, 8).getAlpha(), 0);
            EXPECT_EQ (KitTestHelpers::countDifferent (image, { 0, 0, 20, 7 }, juce::Colours::transparentBlack), 0);
        }
    }

    TEST_F (LookAndFeelTest, TooltipSitsBesideTheMouseAndNeverLeavesTheParent)
    {
        const juce::Rectangle<int> parent (100, 50, 600, 400); // centre 400, 250
        const juce::String tip ("Drive");
        // The box's size depends on the font, so it is measured first and the flipped positions
        // below are computed from it.
        const auto sizeBox = lf.getTooltipBounds (tip, { 120, 60 }, parent);
        const auto w = sizeBox.getWidth(), h = sizeBox.getHeight();

        struct Case
        {
            juce::Point<int> mouse;
            juce::Point<int> expected;
        };
        // The mouse points lie on both sides of the parent's centre, one in each quarter. Right of
        // the mouse the gap is 24, left of it 12, and above or below it 6. A box 50 wide with the
        // mouse at x = 600 would start at 600 - 50 - 12 = 538.
        const Case cases[] = {
            { { 200, 100 }, { 224, 106 } },          // top left: right of and below the mouse
            { { 600, 100 }, { 600 - w - 12, 106 } }, // right half: flips to the left
            { { 200, 400 }, { 224, 400 - h - 6 } },  // bottom half: flips above
            { { 600, 400 }, { 600 - w - 12, 400 - h - 6 } },
        };

        for (const auto& c : cases)
            EXPECT_EQ (lf.getTooltipBounds (tip, c.mouse, parent).getPosition(), c.expected) << c.mouse.toString();

        // Near the edges and corners, and for long text, the box stays inside the parent.
        const juce::String longTip (
            "A long tooltip that needs more than one line, because nobody reads a single line of four "
            "hundred pixels, and wraps with balanced line lengths instead.");
        // The points are the parent's corners one pixel in, two points close to its centre where
        // the side flips, and one outside the parent altogether. The centre points matter for the
        // long text, which has the least room there.
        for (const auto& text : { tip, longTip })
            for (const auto mouse : { juce::Point<int> { 101, 51 },
                                      { 699, 51 },
                                      { 101, 449 },
                                      { 699, 449 },
                                      { 390, 240 },
                                      { 410, 260 },
                                      { 90, 500 } })
            {
                const auto box = lf.getTooltipBounds (text, mouse, parent);
                EXPECT_TRUE (parent.contains (box)) << mouse.toString() << " " << box.toString();
                // The width limit forces the long text to wrap instead of growing along one line.
                EXPECT_LE (box.getWidth(), 414);
            }

        // Only heights are compared, so the mouse position, 0, 0 and outside the parent, doesn't
        // matter.
        EXPECT_GT (lf.getTooltipBounds (longTip, {}, parent).getHeight(),
                   lf.getTooltipBounds (tip, {}, parent).getHeight());
    }

    TEST_F (LookAndFeelTest, MisreadTextIsDrawnLikeTheRealText)
    {
        // The accented letters take two UTF-8 bytes each and the dash three. Read one byte per
        // character, each letter becomes two wrong characters, which the look has to join again
        // before it draws.
        const auto real = juce::String::fromUTF8 ("D\xc3\xa9j\xc3\xa0 vu \xe2\x80\x94 \xc3\xa9t\xc3\xa9");
        const auto wrong = KitTestHelpers::misread ("D\xc3\xa9j\xc3\xa0 vu \xe2\x80\x94 \xc3\xa9t\xc3\xa9");
        // If both strings were equal, the image comparisons below would prove nothing.
        ASSERT_NE (real, wrong);

        // The label is painted as a component, so the text takes JUCE's normal route into the
        // look-and-feel.
        auto label = [&] (const juce::String& text)
        {
            juce::Label l ({}, text);
            l.setLookAndFeel (&lf);
            l.setBounds (0, 0, 200, 24);
            auto image = KitTestHelpers::snapshot (l);
            l.setLookAndFeel (nullptr);
            return image;
        };
        EXPECT_TRUE (KitTestHelpers::sameImages (label (real), label (wrong)));

        // drawButton sets the text on a real TextButton, so the repair has to happen while drawing
        // and not when the text is set.
        EXPECT_TRUE (KitTestHelpers::sameImages (drawButton (false, false, true, nullptr, real),
                                                 drawButton (false, false, true, nullptr, wrong)));

        auto tooltip = [&] (const juce::String& text) {
            return KitTestHelpers::paintInto (200, 40, 1.0f,
                                              [&] (juce::Graphics& g) { lf.drawTooltip (g, text, 200, 40); });
        };
        EXPECT_TRUE (KitTestHelpers::sameImages (tooltip (real), tooltip (wrong)));

        auto menuItem = [&] (const juce::String& text)
        {
            return KitTestHelpers::paintInto (200, 48, 1.0f,
                                              [&] (juce::Graphics& g)
                                              {
                                                  // The section header takes the top 24 rows and the
                                                  // item the bottom 24, so one image covers both
                                                  // drawing methods.
                                                  lf.drawPopupMenuSectionHeader (g, { 0, 0, 200, 24 }, text);
                                                  // The text is passed twice, as the item's name and
                                                  // as its shortcut, because each is drawn separately.
                                                  lf.drawPopupMenuItem (g, { 0, 24, 200, 24 }, false, true, false,
                                                                        false, false, text, text, nullptr, nullptr);
                                              });
        };
        EXPECT_TRUE (KitTestHelpers::sameImages (menuItem (real), menuItem (wrong)));
    }

    TEST_F (LookAndFeelTest, ComboBoxArrowAndFocusOutline)
    {
        juce::ComboBox box;
        box.setLookAndFeel (&lf);
        box.setBounds (0, 0, 120, 26);

        auto draw = [&]
        {
            // The button area is passed as zeros, so the arrow has to be placed from the box's
            // width and height.
            return KitTestHelpers::paintInto (
                120, 26, 1.0f, [&] (juce::Graphics& g) { lf.drawComboBox (g, 120, 26, false, 0, 0, 0, 0, box); });
        };

        // Arrow centre: width - 13, a little below the middle.
        const auto enabled = draw();
        // With a width of 120 the arrow's centre is at x = 107.
        EXPECT_TRUE (KitTestHelpers::sameColour (enabled.getPixelAt (107, 13), juce::Colour (0xfff56b0f), 3))
            << enabled.getPixelAt (107, 13).toDisplayString (true);

        box.setEnabled (false);
        const auto disabled = draw();
        // A disabled arrow is the accent at alpha 0x66, 102 of 255 or 0.4, over the box's
        // background. That background is read from the enabled image at x = 100, in the same row
        // but left of the arrow.
        EXPECT_TRUE (KitTestHelpers::sameColour (
            disabled.getPixelAt (107, 13),
            enabled.getPixelAt (100, 13).overlaidWith (juce::Colour (0xfff56b0f).withAlpha ((juce::uint8) 0x66)), 4))
            << disabled.getPixelAt (107, 13).toDisplayString (true);

        // Unfocused outline is the quiet grey, not the accent.
        const auto edge = enabled.getPixelAt (60, 1);
        // Red minus blue tells the two apart: the accent 0xf56b0f gives 245 - 15 = 230, the grey
        // 0x3e3a36 only 62 - 54 = 8.
        EXPECT_LT (edge.getRed() - edge.getBlue(), 40);
        box.setLookAndFeel (nullptr);
    }

    TEST_F (LookAndFeelTest, KitFonts)
    {
        juce::TextButton button;
        // Button text is 0.75 of the button's height, held between 9 and 15. A height of 10 would
        // give 7.5 and is raised to 9, 16 gives 12, and 40 would give 30 and is cut to 15.
        EXPECT_FLOAT_EQ (lf.getTextButtonFont (button, 10).getHeight(), 9.0f);
        EXPECT_FLOAT_EQ (lf.getTextButtonFont (button, 16).getHeight(), 16 * 0.75f);
        EXPECT_FLOAT_EQ (lf.getTextButtonFont (button, 40).getHeight(), 15.0f);
        EXPECT_EQ (lf.getTextButtonFont (button, 24).getTypefaceName(), "Space Mono");

        juce::ComboBox box;
        EXPECT_EQ (lf.getComboBoxFont (box).getTypefaceName(), "Space Mono");
        EXPECT_EQ (lf.getAlertWindowTitleFont().getTypefaceName(), "Righteous");
        EXPECT_FLOAT_EQ (lf.getAlertWindowTitleFont().getHeight(), 19.0f);
        EXPECT_FLOAT_EQ (lf.getPopupMenuFont().getHeight(), 13.0f);

        juce::Label label;
        // Size and style both differ from the kit's fonts checked above, so a look that put its
        // own font on labels would be noticed. The label's own choice has to come back unchanged.
        label.setFont (juce::Font (21.0f, juce::Font::italic));
        EXPECT_EQ (lf.getLabelFont (label), label.getFont());
    }
} // namespace
