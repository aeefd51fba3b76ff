// Paints the UI kit into PNG files for a look by eye: the rack frame at 1x and 2x with metal
// ears and with wood cheeks, a light and a dark theme, and the standard widgets in the kit look.
// Usage: velmor-kit-gallery <output folder>

#include "assets/generators/output/GeneratorOutput.h"
#include "kit/BwDraw.h"
#include "kit/BwJuceCompat.h"
#include "kit/BwLookAndFeel.h"
#include "kit/RackPanel.h"
#include "velmor/Version.h"

#include <juce_gui_basics/juce_gui_basics.h>

using namespace juce;

namespace
{
    // A value-initialised RackTheme is the dark look, so the dark pictures follow whatever
    // defaults the struct carries.
    RackTheme darkTheme()
    {
        return {};
    }

    // Starts from the same defaults and replaces six colours and the grain strength; anything not
    // set here, such as woodSides, stays as in the dark theme.
    RackTheme lightTheme()
    {
        RackTheme t;
        t.panelTop = Colour (0xffd9d6cf);
        t.panelBottom = Colour (0xffb7b3aa);
        t.earMetal = Colour (0xffc9c7c2);
        t.earTextColour = Colour (0xff4a4640);
        t.subtitleColour = Colour (0xff5d5850);
        t.titleColour = Colour (0xff2b2824);
        t.grainOpacity = 0.07f;
        return t;
    }

    // Renders the panel off screen, with no window. The bounds stay at 750 x 480 and only the
    // snapshot is scaled, so 2x gives a 1500 x 960 picture of the same layout.
    Image frame (const RackTheme& theme, float scale, const String& title = "Velmor",
                 const String& subtitle = "CASSETTE EMULATOR")
    {
        RackPanel rack (title, subtitle, VelmorProduct::version, theme);
        rack.setBounds (0, 0, 750, 480);
        return rack.createComponentSnapshot (rack.getLocalBounds(), true, scale);
    }

    // Text buttons in their states, a combo box, a label, a popup menu and a tooltip.
    Image widgets (float scale)
    {
        // Declared before the widgets so that it outlives them. Each component also drops its
        // pointer with setLookAndFeel (nullptr) before it is destroyed, because JUCE expects no
        // component to refer to a look-and-feel that is going away.
        BwLookAndFeel lf;
        const int w = 560, h = 300;
        Image image (Image::ARGB, roundToInt (w * scale), roundToInt (h * scale), true);
        Graphics g (image);
        // Everything below is placed in unscaled units; at 2x the 560 x 300 layout fills 1120 x
        // 600 pixels.
        g.addTransform (AffineTransform::scale (scale));
        g.fillAll (Colour (0xff191613));

        // Draws relative to the origin in force at the call, since g is captured by reference. It
        // also changes the colour and font, which the caller's saved state puts back.
        auto caption = [&g] (const String& text, int x, int y)
        {
            g.setColour (Colour (0xff706b63));
            g.setFont (BwCompat::defaultSansFont (11.0f));
            g.drawText (text, x, y, 100, 14, Justification::centredLeft, false);
        };

        // One button state to show. The name is also the caption, and a null onColour leaves that
        // property unset.
        struct ButtonCase
        {
            const char* name;
            bool on, down, enabled;
            const char* onColour;
        };
        const ButtonCase buttons[] = {
            { "off", false, false, true, nullptr },        { "on", true, false, true, nullptr },
            { "down", false, true, true, nullptr },        { "disabled", false, false, false, nullptr },
            { "onColour", true, false, true, "ff2e8b57" },
        };

        int x = 16;
        for (const auto& b : buttons)
        {
            // "on" and "onColour" read FERRIC; "off" also starts with an o but is not toggled on,
            // so it reads CHROME like the rest.
            TextButton button (b.name[0] == 'o' && b.on ? "FERRIC" : "CHROME");
            button.setLookAndFeel (&lf);
            button.setSize (88, 26);
            button.setToggleState (b.on, dontSendNotification);
            button.setEnabled (b.enabled);
            if (b.onColour != nullptr)
                button.getProperties().set ("onColour", b.onColour);

            // Restores the origin at the end of each pass; otherwise the offsets would add up from
            // button to button.
            Graphics::ScopedSaveState state (g);
            g.setOrigin (x, 24);
            // The drawing methods are called directly, so the pressed state comes from the table
            // and needs no mouse.
            lf.drawButtonBackground (g, button, Colours::grey, false, b.down);
            lf.drawButtonText (g, button, false, b.down);
            caption (b.name, 0, 32);
            button.setLookAndFeel (nullptr);
            // 88 for the button and 18 for the gap: the five start at 16, 122, 228, 334 and 440,
            // and the last ends at 528, inside the 560 width.
            x += 106;
        }

        {
            ComboBox box;
            box.setLookAndFeel (&lf);
            box.addItem ("METAL", 1);
            box.setSelectedId (1, dontSendNotification);
            box.setBounds (16, 92, 150, 26);
            Graphics::ScopedSaveState state (g);
            // paintEntireComponent draws in the component's own coordinates, so this origin places
            // the box, not the position in its bounds.
            g.setOrigin (16, 92);
            box.paintEntireComponent (g, false);
            caption ("combo box", 0, 30);
            box.setLookAndFeel (nullptr);
        }

        {
            // UTF-8 bytes of "Vitesse élevée — 1.0" read as Latin-1, drawn repaired.
            String misread;
            // The literal is split because a hex escape swallows every hex digit after it: the
            // plain "e" would otherwise join \xa9.
            for (auto* p = "Vitesse \xc3\xa9lev\xc3\xa9"
                           "e \xe2\x80\x94 1.0";
                 *p != 0; ++p)
                misread += String::charToString ((juce_wchar) (unsigned char) *p);

            Label label ({}, misread);
            label.setLookAndFeel (&lf);
            label.setFont (BwCompat::defaultSansFont (15.0f));
            label.setBounds (0, 0, 220, 26);
            Graphics::ScopedSaveState state (g);
            g.setOrigin (190, 92);
            label.paintEntireComponent (g, false);
            caption ("label (repaired)", 0, 30);
            label.setLookAndFeel (nullptr);
        }

        {
            Graphics::ScopedSaveState state (g);
            g.setOrigin (16, 150);
            // The header covers 2 to 24 and the four rows 24 to 120, which leaves 2 units of the
            // 122 as the bottom margin.
            const int mw = 180, itemH = 24, mh = 4 + 4 * itemH + 22;
            g.reduceClipRegion (0, 0, mw, mh); // a menu window is only as big as the menu
            lf.drawPopupMenuBackground (g, mw, mh);
            lf.drawPopupMenuSectionHeader (g, { 0, 2, mw, 22 }, "TAPE");
            const char* items[] = { "Ferric", "Chrome", "Metal", "Settings..." };
            // Row 0 is ticked, row 1 highlighted and row 3 carries a shortcut, so one menu shows
            // each of these states.
            for (int i = 0; i < 4; ++i)
                lf.drawPopupMenuItem (g, { 0, 24 + i * itemH, mw, itemH }, false, true, i == 1, i == 0, false, items[i],
                                      i == 3 ? "Ctrl+," : "", nullptr, nullptr);
        }

        {
            const String tip ("Wobble: wow and flutter depth. Drag up or down; double-click to reset.");
            // Placed as if the pointer were at (215, 200), with the whole picture standing in for
            // the screen area the tip must fit.
            const auto bounds = lf.getTooltipBounds (tip, { 215, 200 }, { 0, 0, w, h });
            Graphics::ScopedSaveState state (g);
            g.setOrigin (bounds.getPosition());
            lf.drawTooltip (g, tip, bounds.getWidth(), bounds.getHeight());
            caption ("tooltip", bounds.getX(), bounds.getBottom() + 4);
        }

        {
            Graphics::ScopedSaveState state (g);
            g.setOrigin (470, 210);
            g.setColour (Colour (0xff2a2622));
            g.fillRect (0, 0, 60, 60);
            lf.drawCornerResizer (g, 60, 60, true, false);
            caption ("resizer", 0, 64);
        }

        return image;
    }
} // namespace

int main (int argc, char** argv)
{
    // Components and fonts need JUCE running, so all the drawing happens inside this callback.
    return GeneratorOutput::intoOutputFolder (
        argc, argv, "velmor-kit-gallery",
        [] (const File& dir)
        {
            using GeneratorOutput::writePng;

            auto wood = darkTheme();
            wood.woodSides = true;

            bool ok = true;
            // &= does not short-circuit, so a failed file does not stop the later ones from being
            // tried; one failure is enough for exit code 1.
            ok &= writePng (frame (darkTheme(), 1.0f), dir.getChildFile ("frame-metal-1x.png"));
            ok &= writePng (frame (darkTheme(), 2.0f), dir.getChildFile ("frame-metal-2x.png"));
            ok &= writePng (frame (wood, 1.0f), dir.getChildFile ("frame-wood-1x.png"));
            ok &= writePng (frame (wood, 2.0f), dir.getChildFile ("frame-wood-2x.png"));
            ok &= writePng (frame (lightTheme(), 1.0f, "A U R E L", "STUDIO CHANNEL"),
                            dir.getChildFile ("frame-light-1x.png"));
            ok &= writePng (widgets (1.0f), dir.getChildFile ("widgets-1x.png"));
            ok &= writePng (widgets (2.0f), dir.getChildFile ("widgets-2x.png"));
            return ok ? 0 : 1;
        });
}
