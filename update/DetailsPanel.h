/*
 * Shows an update offer as a card over the dimmed window, with buttons to download, skip or close
 * it. The constructor copies the offer and style and prepares the texts; resized() then settles
 * the card's rectangle and how many notes fit, and paint() and mouseDown() work from those
 * results. Download, skip, the close button, Escape and a click beside the card all end in
 * close(), which hides the panel and posts the owner's callback. Both button classes share one
 * painter for their face and differ in what they draw on top.
 */
#pragma once

// The overlay and its buttons are private to the pill: include this from UpdatePill.cpp only.

#include "update/PillStyle.h"
#include "update/UpdateService.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace bwupdate
{
    namespace
    {
        // Text heights on the card, in the window's design units: at the smallest window
        // every capital is at least 7 pixels high.
        constexpr float titleHeight = 15.0f;
        constexpr float textHeight = 13.5f;

        juce::Font plainFont (const juce::Font& font, float height)
        {
            auto f = font.withHeight (height);

            // Restyling a font made from embedded data can lose its typeface, so only do it when needed.
            if (f.getStyleFlags() != juce::Font::plain)
                f = f.withStyle (juce::Font::plain);

            return f;
        }

        //==============================================================================
        class FlatButton : public juce::Button
        {
        public:
            // A fully transparent fill selects the outlined look in paintFace(); any other fill
            // gives a solid button.
            FlatButton (const juce::String& buttonText, juce::Colour fill, juce::Colour textCol, juce::Font textFont,
                        float radius)
                : juce::Button (buttonText),
                  fillColour (fill),
                  textColour (textCol),
                  font (std::move (textFont)),
                  cornerRadius (radius)
            {
                setMouseCursor (juce::MouseCursor::PointingHandCursor);
            }

            void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override
            {
                paintFace (g, isHighlighted, isDown);

                g.setColour (textColour);
                g.setFont (font);
                // The label keeps 6 pixels free on each side and may be squeezed to 80% of its
                // width before it is shortened. Clamping at 0 keeps a tiny button from producing a
                // negative rectangle.
                g.drawFittedText (getButtonText(),
                                  { 6, 0, juce::jmax (getWidth() - 12, 0), juce::jmax (getHeight(), 0) },
                                  juce::Justification::centred, 1, 0.8f);
            }

        protected:
            // Kept apart from paintButton() so that CloseButton can reuse the face and its hover
            // states without the text label.
            void paintFace (juce::Graphics& g, bool isHighlighted, bool isDown)
            {
                const auto w = getWidth();
                const auto h = getHeight();
                const auto fill =
                    isDown ? fillColour.darker (0.2f) : (isHighlighted ? fillColour.brighter (0.12f) : fillColour);
                // The half-pixel inset centres the one-pixel outline on whole pixels, which keeps
                // it crisp: a button 24 wide gets a shape from 0.5 to 23.5.
                const juce::Rectangle<float> shape (0.5f, 0.5f, (float) juce::jmax (w - 1, 0),
                                                    (float) juce::jmax (h - 1, 0));

                // Darkening and brightening leave alpha alone, so a transparent fill takes the
                // outline branch in the hovered and pressed states too.
                if (! fill.isTransparent())
                {
                    g.setColour (fill);
                    g.fillRoundedRectangle (shape, cornerRadius);
                }
                else
                {
                    // A ghost button: only an outline, a little stronger under the mouse.
                    g.setColour (textColour.withAlpha ((juce::uint8) (isHighlighted ? 140 : 76)));
                    g.drawRoundedRectangle (shape, cornerRadius, 1.0f);
                }
            }

            juce::Colour fillColour, textColour;

        private:
            juce::Font font;
            float cornerRadius;
        };

        //==============================================================================
        // The close button: its "×" drawn as two strokes, not as the font's glyph, which the
        // kit's condensed face draws at this size as little more than a dot.
        class CloseButton : public FlatButton
        {
        public:
            using FlatButton::FlatButton;

            void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override
            {
                paintFace (g, isHighlighted, isDown);

                // The shorter side sets the stroke length, so the cross stays square: at 24 by 20
                // the arm is 4.4, giving a cross 8.8 pixels across.
                const auto arm = juce::jmin ((float) getHeight() * 0.22f, (float) getWidth() * 0.22f);
                const auto centre = getLocalBounds().toFloat().getCentre();
                g.setColour (textColour);
                g.drawLine ({ centre.translated (-arm, -arm), centre.translated (arm, arm) }, 1.5f);
                g.drawLine ({ centre.translated (-arm, arm), centre.translated (arm, -arm) }, 1.5f);
            }
        };

        //==============================================================================
        class DetailsPanel : public juce::Component
        {
        public:
            // Either callback may be empty. The skipped callback runs inside the button click,
            // while the close callback is posted and runs later. The buttons are built from the
            // parameters, not from the members.
            DetailsPanel (const UpdateInfo& offer, const juce::String& currentVersion, const PillStyle& pillStyle,
                          std::function<void()> closeCallback, std::function<void()> skippedCallback)
                : info (offer),
                  style (pillStyle),
                  onClose (std::move (closeCallback)),
                  onSkipped (std::move (skippedCallback)),
                  downloadButton ("DOWNLOAD " + offer.version, pillStyle.accentColour, pillStyle.pillTextColour,
                                  pillStyle.font.withHeight (textHeight), pillStyle.cornerRadius),
                  skipButton ("SKIP THIS VERSION", juce::Colour (0x00000000), pillStyle.dimTextColour,
                              pillStyle.font.withHeight (textHeight), pillStyle.cornerRadius),
                  closeButton (juce::String::charToString (0x00d7), juce::Colour (0x00000000), pillStyle.dimTextColour,
                               pillStyle.font.withHeight (textHeight), pillStyle.cornerRadius)
            {
                titleText = info.name + " " + info.version + " is available";
                subtitleText = "You have " + currentVersion;

                if (info.date.isNotEmpty())
                    subtitleText << "  " << juce::String::charToString (0x00b7) << "  released " << info.date;

                // Screen readers get the same texts as the eye.
                setTitle (titleText);
                setDescription (subtitleText);

                notes = info.notes;

                // The fallback keeps the list from being empty, so resized() has at least one note
                // to make room for.
                if (notes.isEmpty())
                    notes.add ("Fixes and improvements.");

                addAndMakeVisible (downloadButton);
                addAndMakeVisible (skipButton);
                addAndMakeVisible (closeButton);

                // A critical update cannot be skipped.
                if (info.critical)
                    skipButton.setVisible (false);

                closeButton.setTooltip ("Close");

                // The click handlers capture this, which holds because the buttons owning them are
                // members and are destroyed with the panel.
                downloadButton.onClick = [this]
                {
                    juce::URL (escapeForBrowser (info.url)).launchInDefaultBrowser();
                    close();
                };

                skipButton.onClick = [this]
                {
                    // The skip goes to the service before onSkipped runs, so a callback that asks
                    // the service about the offer does so after the skip was handed over.
                    Service::getShared()->skip (info.key, info.version);

                    if (onSkipped)
                        onSkipped();

                    close();
                };

                closeButton.onClick = [this] { close(); };

                // Only makes the panel eligible for focus; keyPressed() sees Escape once the
                // panel, or a child that passes the key up, has the focus.
                setWantsKeyboardFocus (true);
            }

            /** Hides at once; the pill deletes the panel on a later turn of the message loop,
            after the click or key press that closed it has been handled. */
            void close()
            {
                setVisible (false);

                // callAsync takes its own copy of the function, so the posted call does not depend
                // on this panel's member still being there when it runs.
                if (onClose)
                    juce::MessageManager::callAsync (onClose);
            }

            // Returning false hands every other key, and Escape with one of these modifiers, on to
            // the parent component.
            bool keyPressed (const juce::KeyPress& key) override
            {
                const auto mods = key.getModifiers();

                if (key.isKeyCode (juce::KeyPress::escapeKey) && ! mods.isShiftDown() && ! mods.isCtrlDown() &&
                    ! mods.isAltDown())
                {
                    close();
                    return true;
                }

                return false;
            }

            // Clicks on the buttons go to the buttons themselves, so this sees the backdrop and
            // the bare card, and just the backdrop closes.
            void mouseDown (const juce::MouseEvent& e) override
            {
                if (! card.contains (e.getPosition()))
                    close();
            }

            void resized() override
            {
                const auto panelWidth = getWidth();
                const auto panelHeight = getHeight();

                // The 138 is the 118 pixels of card height that are not notes plus the 20 kept
                // free around the card. A panel 200 high gives (200 - 138) / 16 = 3 notes; the
                // limits keep the room between one and six, and a shorter list lowers the count.
                visibleNotes = juce::jmin (notes.size(), juce::jlimit (1, 6, (panelHeight - 138) / 16));

                const auto cw = juce::jmin (panelWidth - 20, 340);
                // The 118 covers 20 of padding, 46 for title, subtitle and gap, 26 for the buttons
                // and 26 of space above them. Three notes make 166. These numbers must follow the
                // row heights in paint().
                const auto ch = juce::jmin (panelHeight - 20, visibleNotes * 16 + 118);
                card = { panelWidth / 2 - cw / 2, panelHeight / 2 - ch / 2, cw, ch };

                closeButton.setBounds (card.getX() + cw - 30, card.getY() + 6, 24, 20);

                const auto ix = card.getX() + 14;
                const auto iw = juce::jmax (cw - 28, 0);
                // The inner height leaves 10 pixels at top and bottom, and the buttons sit on its
                // lower edge: in a card 166 high they run from 130 to 156.
                const auto ih = juce::jmax (ch - 20, 0);
                const auto bh = juce::jmin (ih, 26);
                const auto by = card.getY() + 10 + ih - bh;

                // Reads the visibility chosen in the constructor. In a card 340 wide iw is 312, so
                // download gets 156, the gap 8 and skip 148; for a critical update download takes
                // all 312 and the other two come to 0.
                auto dw = skipButton.isVisible() ? juce::jmin (iw / 2, 160) : iw;
                dw = juce::jmin (dw, iw);
                downloadButton.setBounds (ix, by, dw, bh);

                const auto gap = juce::jmin (iw - dw, 8);
                skipButton.setBounds (ix + dw + gap, by, iw - dw - gap, bh);
            }

            // Paints from back to front: backdrop, shadow, card, accent strip, then text. The
            // buttons are child components and are drawn over all of this afterwards.
            void paint (juce::Graphics& g) override
            {
                const auto cx = (float) card.getX();
                const auto cy = (float) card.getY();
                const auto cw = card.getWidth();
                const auto ch = card.getHeight();

                g.fillAll (juce::Colour (0x73000000));

                g.setColour (juce::Colour (0x59000000));
                // The shadow starts one pixel below the card's top and is 4 pixels larger each
                // way, so it shows 2 pixels at the sides and 5 at the bottom.
                g.fillRoundedRectangle (cx - 2.0f, cy + 1.0f, (float) juce::jmax (cw + 4, 0),
                                        (float) juce::jmax (ch + 4, 0), style.cornerRadius + 4.0f);

                g.setColour (style.panelColour);
                g.fillRoundedRectangle (cx, cy, (float) cw, (float) ch, style.cornerRadius + 2.0f);

                g.setColour (style.accentColour);
                g.fillRoundedRectangle (cx, cy, 4.0f, (float) ch, 2.0f);

                // The same 14-pixel inset as in resized(), which keeps the text in line with the
                // download button.
                const auto x = card.getX() + 14;
                const auto iw = juce::jmax (cw - 28, 0);
                auto top = card.getY() + 10;
                auto remaining = juce::jmax (ch - 20, 0);

                // Rows are stacked down the text column; none may take more than what is left.
                auto takeRow = [&] (int height)
                {
                    // When the space has run out h becomes 0, so later rows are empty instead of
                    // running past the card's inner edge.
                    const auto h = juce::jmin (height, remaining);
                    const juce::Rectangle<int> row (x, top, iw, h);
                    top += h;
                    remaining -= h;
                    return row;
                };

                const auto titleRow = takeRow (20);
                g.setColour (style.panelTextColour);
                g.setFont (style.font.withHeight (titleHeight));
                // Taking 22 pixels off keeps the title clear of the close button: in a card 340
                // wide the text ends at 304 and the button starts at 310.
                g.drawFittedText (titleText, titleRow.withWidth (juce::jmax (iw - 22, 0)),
                                  juce::Justification::centredLeft, 1, 0.7f);

                const auto subtitleRow = takeRow (16);
                g.setColour (style.dimTextColour);
                g.setFont (plainFont (style.font, textHeight));
                g.drawFittedText (subtitleText, subtitleRow, juce::Justification::centredLeft, 1, 0.8f);

                // The returned row is dropped on purpose: the call just moves the next row down,
                // leaving a gap before the notes.
                takeRow (10);

                g.setFont (plainFont (style.font, textHeight));
                const auto bw = juce::jmin (iw, 10);

                for (int i = 0; i < visibleNotes; ++i)
                {
                    const auto row = takeRow (16);

                    g.setColour (style.accentColour);
                    // Centres a 4-pixel dot in the bullet column: with bw 10 and a row 16 high it
                    // sits 3 pixels in and 6 down.
                    g.fillEllipse ((float) row.getX() + (float) (bw - 4) * 0.5f,
                                   (float) row.getY() + (float) (row.getHeight() - 4) * 0.5f, 4.0f, 4.0f);

                    // The cast selects the 0 to 255 overload of withAlpha, not the one taking a
                    // fraction; 0xe6 is about 90% opaque.
                    g.setColour (style.panelTextColour.withAlpha ((juce::uint8) 0xe6));
                    g.drawFittedText (notes[i], { row.getX() + bw, row.getY(), iw - bw, row.getHeight() },
                                      juce::Justification::centredLeft, 1, 0.7f);
                }
            }

        private:
            // A copy, so the click handlers can still read the offer whatever becomes of the
            // caller's object.
            UpdateInfo info;
            PillStyle style;
            std::function<void()> onClose, onSkipped;
            juce::String titleText, subtitleText;
            juce::StringArray notes;
            int visibleNotes = 0;
            // In the panel's own coordinates, the same ones mouse events arrive in. It stays empty
            // until resized() has run.
            juce::Rectangle<int> card;
            FlatButton downloadButton, skipButton;
            CloseButton closeButton;
        };
    }
}
