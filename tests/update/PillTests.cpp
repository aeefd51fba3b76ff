/*
 * Exercises the update pill and its details overlay by sending them events and reading back their
 * bounds, texts and painted pixels. A test first prepares the feed, either cached or behind a
 * loopback server, then builds a PillHost, which waits for the check the pill has started. A click
 * on the pill creates the overlay; closing hides it at once and deletes it on a later turn of the
 * message loop, so tests pump the loop before they expect it to be gone. The feed's environment is
 * declared before the host and so outlives it.
 */
#include <gtest/gtest.h>

#include "tests/update/LoopbackServer.h"
#include "tests/update/UpdateTestSupport.h"

#include "update/UpdatePill.h"

namespace
{
    using bwupdate::PillStyle;
    using bwupdate::Service;
    using bwupdate::UpdatePill;

    // Makes a single click without modifiers or dragging: press and release share the position p,
    // relative to c, and the same time.
    juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> p)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(),
                 p,
                 {},
                 1.0f,
                 0.0f,
                 0.0f,
                 0.0f,
                 0.0f,
                 &c,
                 &c,
                 now,
                 p,
                 now,
                 1,
                 false };
    }

    // Compares each channel on its own, alpha included. The default of 3 absorbs rounding from
    // blending; callers pass more where antialiased edges count as a match.
    bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance &&
               std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
    }

    juce::Image snapshot (juce::Component& c)
    {
        // At scale 1 a pixel in the image has the same coordinates as in the component, which the
        // pixel checks below rely on.
        return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    }

    // A window-like top-level component with a header the pill sits in, like the editor frame.
    struct PillHost
    {
        PillHost (int width, int height, PillStyle style = {})
        {
            window.setSize (width, height);
            window.addAndMakeVisible (header);
            header.setBounds (0, 0, width, 40);
            pill = std::make_unique<UpdatePill> ("velmor", "1.0.0", std::move (style));
            // Added without being made visible, so a visible pill in a test has shown itself
            // because of an offer.
            header.addChildComponent (*pill);
            // The clicks and pixel positions in the tests assume this 92 by 20 size.
            pill->setBounds (10, 10, 92, 20);

            // The pill's service reads the cached feed on its own thread, then tells the pill.
            waitForUpdateCheck();
        }

        // The pill must go while the header and window it sits in still exist.
        ~PillHost() { pill.reset(); }

        juce::Component* overlay() const { return pill->getDetailsPanel(); }

        // Returns the first direct child button with this text, hidden ones included, or null when
        // no overlay is open.
        juce::Button* button (const juce::String& text) const
        {
            if (auto* panel = overlay())
                for (auto* child : panel->getChildren())
                    if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == text)
                        return b;

            return nullptr;
        }

        // The release alone opens the overlay, so no press is sent before it.
        void open() { pill->mouseUp (mouseAt (*pill, { 5.0f, 5.0f })); }

        juce::Component window, header;
        std::unique_ptr<UpdatePill> pill;
    };

    // Counts the bullet dots in the notes column of a painted overlay, above the buttons.
    int countBullets (const juce::Image& image, juce::Rectangle<int> card, int buttonsTop, juce::Colour accent)
    {
        // Walks down one pixel column through the bullets and counts only the step from no dot to
        // dot, so a dot several pixels tall counts once. The caller's limit matters: DOWNLOAD is
        // filled with the accent colour and crosses this column, so going further would count it
        // as another dot.
        int dots = 0;
        bool inDot = false;
        const auto x = card.getX() + 14 + 5;

        for (int y = card.getY() + 56; y < buttonsTop; ++y)
        {
            // The wide tolerance accepts the softer pixels at a dot's edge.
            const auto isDot = near (image.getPixelAt (x, y), accent, 40);

            if (isDot && ! inDot)
                ++dots;

            inDot = isDot;
        }

        return dots;
    }

    juce::Rectangle<int> expectedCard (int width, int height, int notes)
    {
        // Between 1 and 6 rows of 16 fit. At height 170, (170 - 138) / 16 gives 2 rows and a card
        // 2 * 16 + 118 = 150 high. At 150 the division gives 0, which is raised to 1 row, and the
        // card is cut to 130 to keep its margin. Pass at least 1 note, since an offer without
        // notes still fills one row.
        const auto visible = juce::jmin (notes, juce::jlimit (1, 6, (height - 138) / 16));
        const auto cw = juce::jmin (width - 20, 340);
        const auto ch = juce::jmin (height - 20, visible * 16 + 118);
        return { width / 2 - cw / 2, height / 2 - ch / 2, cw, ch };
    }

    //==============================================================================
    TEST (UpdatePill, ShownOnlyForANewerVersion)
    {
        {
            // PillHost runs as 1.0.0, so this feed offers nothing newer.
            CachedOffer offer (makeFeedJson ("1.0.0"));
            PillHost host (400, 300);
            EXPECT_FALSE (host.pill->isVisible());
        }
        {
            CachedOffer offer (makeFeedJson ("1.0.1"));
            PillHost host (400, 300);
            EXPECT_TRUE (host.pill->isVisible());
            EXPECT_EQ (host.pill->getOffer().version, "1.0.1");
            EXPECT_EQ (host.pill->getTooltip(), "Velmor 1.0.1 is available (you have 1.0.0). Click for details.");
            EXPECT_GE (host.pill->getPreferredWidth(), 40);
        }
    }

    TEST (UpdatePill, StaysHiddenWhenTheCheckFailsAndShowsWhenOneSucceeds)
    {
        LoopbackServer server;
        server.setResponse ("/feed", LoopbackServer::Response::withBody (makeFeedJson ("1.0.1")));

        {
            // Nothing is registered for this path, so the server answers 404. Each block has its
            // own environment, which keeps the failed attempt here from throttling the check in
            // the next one.
            ScopedUpdateEnvironment env (server.url ("/missing"));
            PillHost host (400, 300); // waits for the check the pill started
            // The shared service is the one the pill uses, so its last error is that of the pill's
            // check.
            auto service = Service::getShared();
            ASSERT_TRUE (pumpUntil ([&] { return ! service->isChecking(); }, 20000));
            EXPECT_EQ (service->getLastError(), "The update server answered 404.");
            EXPECT_FALSE (host.pill->isVisible());
        }
        {
            ScopedUpdateEnvironment env (server.url ("/feed"));
            PillHost host (400, 300); // waits for the check the pill started
            ASSERT_TRUE (pumpUntil ([&] { return host.pill->isVisible(); }, 20000));
            EXPECT_EQ (host.pill->getOffer().version, "1.0.1");
        }
    }

    TEST (UpdatePill, PaintsARoundedPillWithItsText)
    {
        CachedOffer offer (makeFeedJson ("1.0.1"));
        PillStyle style;
        style.pillColour = juce::Colour (0xff2050c0);
        style.pillTextColour = juce::Colour (0xffffff00);
        PillHost host (400, 300, style);

        const auto image = snapshot (*host.pill);
        // Just inside the left end at half height, where the rounded shape is already filled.
        EXPECT_TRUE (near (image.getPixelAt (2, 10), style.pillColour));
        EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 90); // rounded corner

        int textPixels = 0;

        // The scan leaves out 4 pixels at either end. The tolerance of 30 also takes in glyph
        // edges blended slightly with the blue.
        for (int y = 0; y < 20; ++y)
            for (int x = 4; x < 88; ++x)
                if (near (image.getPixelAt (x, y), style.pillTextColour, 30))
                    ++textPixels;

        EXPECT_GT (textPixels, 40);
    }

    TEST (UpdatePill, AClickOpensTheOverlayOverTheWholeWindow)
    {
        CachedOffer offer (makeFeedJson ("1.0.1", false, { "Quieter hiss", "Faster meters" }, "2026-12-01"));
        PillHost host (600, 400);

        // The pill is 92 wide, so x = 95 lies outside it: a release there must not count as a
        // click.
        host.pill->mouseUp (mouseAt (*host.pill, { 95.0f, 5.0f })); // released off the pill
        EXPECT_EQ (host.overlay(), nullptr);

        host.open();
        auto* overlay = host.overlay();
        ASSERT_NE (overlay, nullptr);
        EXPECT_EQ (overlay->getParentComponent(), &host.window);
        // The last child is painted on top, so the overlay covers the header and the pill too.
        EXPECT_EQ (host.window.getChildren().getLast(), overlay);
        EXPECT_EQ (overlay->getBounds(), host.window.getLocalBounds());
        EXPECT_TRUE (overlay->isVisible());

        ASSERT_NE (host.button ("DOWNLOAD 1.0.1"), nullptr);
        ASSERT_NE (host.button ("SKIP THIS VERSION"), nullptr);
        auto* close = host.button (juce::String::charToString (0x00d7));
        ASSERT_NE (close, nullptr);
        EXPECT_EQ (close->getTooltip(), "Close");

        // Opening again replaces the overlay.
        host.open();
        EXPECT_NE (host.overlay(), nullptr);
        // The header and one overlay. No loop has run since the second click, so the old overlay
        // must be removed at once, not left to a later turn.
        EXPECT_EQ (host.window.getNumChildComponents(), 2);

        // A pill with no parent ignores clicks.
        UpdatePill orphan ("velmor", "1.0.0", {});
        orphan.mouseUp (mouseAt (orphan, { 1.0f, 1.0f }));
        EXPECT_EQ (orphan.getDetailsPanel(), nullptr);

        // Deleting the pill takes the overlay with it.
        host.pill.reset();
        // Only the header is left, again without pumping the loop.
        EXPECT_EQ (host.window.getNumChildComponents(), 1);
    }

    TEST (UpdatePill, InADocumentWindowTheOverlayLeavesTheTitleBarButtonsReachable)
    {
        CachedOffer offer (makeFeedJson ("1.0.1"));

        juce::DocumentWindow window ("Velmor", juce::Colours::black, juce::DocumentWindow::allButtons, false);
        auto* content = new juce::Component();
        content->setSize (600, 400);
        // The window takes ownership of the content and fits its own size around it.
        window.setContentOwned (content, true);
        window.setVisible (true);

        // Declared after the window, so it is destroyed first, while the content it sits in still
        // exists.
        UpdatePill pill ("velmor", "1.0.0", {});
        content->addAndMakeVisible (pill);
        pill.setBounds (10, 10, 92, 20);
        ASSERT_TRUE (waitForUpdateCheck());
        pill.mouseUp (mouseAt (pill, { 5.0f, 5.0f }));

        auto* overlay = pill.getDetailsPanel();
        ASSERT_NE (overlay, nullptr);
        EXPECT_EQ (overlay->getParentComponent(), content);
        EXPECT_EQ (overlay->getBounds(), content->getLocalBounds());

        // What a click on the close button would land on.
        auto* closeButton = window.getCloseButton();
        ASSERT_NE (closeButton, nullptr);
        // getComponentAt() expects window coordinates, so both points are converted from the
        // component they belong to. The second is the middle of the 600 by 400 content.
        const auto centre = window.getLocalPoint (closeButton, closeButton->getLocalBounds().getCentre());
        EXPECT_EQ (window.getComponentAt (centre), closeButton);
        EXPECT_EQ (window.getComponentAt (window.getLocalPoint (content, juce::Point<int> (300, 200))), overlay);
    }

    TEST (UpdateOverlay, LayoutFollowsTheWindowAndTheOffer)
    {
        struct Case
        {
            const char* what;
            int width, height;
            bool critical;
            // The y of 0 is only a filler: it depends on the card's height and is put in by
            // withY() below.
            juce::Rectangle<int> download, skip;
        };

        // 600 wide: card 340 wide at x 130, inner column x 144, width 312.
        const Case cases[] = {
            { "regular", 600, 400, false, { 144, 0, 156, 26 }, { 308, 0, 148, 26 } },
            { "critical", 600, 400, true, { 144, 0, 312, 26 }, {} },
            { "narrow", 48, 400, false, { 24, 0, 0, 26 }, { 24, 0, 0, 26 } },
        };

        // In the regular case 156 + a gap of 8 + 148 fill the inner width of 312, so SKIP starts
        // at 144 + 156 + 8 = 308. In the narrow case the card is 48 - 20 = 28 wide and its two
        // margins of 14 use all of that, so the buttons must end up 0 wide, not negative.
        for (auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            CachedOffer offer (makeFeedJson ("1.0.1", c.critical, { "One" }));
            PillHost host (c.width, c.height);
            host.open();

            const auto card = expectedCard (c.width, c.height, 1);
            // The buttons are 26 high and end 10 above the card's bottom edge. At height 400 with
            // one note the card runs from 133 to 267, which puts their top at 231.
            const auto buttonsTop = card.getY() + 10 + (card.getHeight() - 20) - 26;

            auto* download = host.button ("DOWNLOAD 1.0.1");
            auto* skip = host.button ("SKIP THIS VERSION");
            ASSERT_TRUE (download != nullptr && skip != nullptr);
            EXPECT_EQ (download->getBounds(), c.download.withY (buttonsTop));
            // For a critical release the button still exists but is hidden, and DOWNLOAD takes the
            // whole inner width.
            EXPECT_EQ (skip->isVisible(), ! c.critical);

            if (! c.critical)
            {
                EXPECT_EQ (skip->getBounds(), c.skip.withY (buttonsTop));
            }

            EXPECT_EQ (host.button (juce::String::charToString (0x00d7))->getBounds(),
                       juce::Rectangle<int> (card.getRight() - 30, card.getY() + 6, 24, 20));
        }
    }

    TEST (UpdateOverlay, ShowsAsManyNoteRowsAsFit)
    {
        struct Case
        {
            int height;
            int notes;
            int expectedRows;
        };

        const Case cases[] = {
            { 600, 8, 6 }, { 170, 8, 2 }, { 150, 8, 1 }, { 600, 0, 1 }, // "Fixes and improvements."
            { 600, 3, 3 },
        };

        for (auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.height) + " px, " + juce::String (c.notes) + " notes");

            juce::StringArray notes;

            for (int i = 0; i < c.notes; ++i)
                notes.add ("Note " + juce::String (i + 1));

            CachedOffer offer (makeFeedJson ("1.0.1", false, notes));
            PillStyle style;
            PillHost host (500, c.height, style);
            host.open();
            ASSERT_NE (host.overlay(), nullptr);

            // Without notes the overlay shows one fallback line, so the card is sized for one row.
            const auto card = expectedCard (500, c.height, juce::jmax (1, c.notes));
            const auto image = snapshot (*host.overlay());
            const auto buttonsTop = host.button ("DOWNLOAD 1.0.1")->getY();
            EXPECT_EQ (countBullets (image, card, buttonsTop, style.accentColour), c.expectedRows);

            // The dimmed backdrop, the card and its accent stripe.
            EXPECT_TRUE (near (image.getPixelAt (2, 2), juce::Colour (0x73000000), 2));
            EXPECT_TRUE (near (image.getPixelAt (card.getX() + 1, card.getCentreY()), style.accentColour));
            EXPECT_TRUE (near (image.getPixelAt (card.getRight() - 3, card.getY() + 40), style.panelColour));

            // DOWNLOAD is filled with the accent; SKIP is a ghost: panel inside, a faint outline.
            const auto download = host.button ("DOWNLOAD 1.0.1")->getBounds();
            const auto skip = host.button ("SKIP THIS VERSION")->getBounds();
            EXPECT_TRUE (near (image.getPixelAt (download.getX() + 3, download.getCentreY()), style.accentColour));
            EXPECT_TRUE (near (image.getPixelAt (skip.getX() + 3, skip.getCentreY()), style.panelColour));
            const auto outline = image.getPixelAt (skip.getX(), skip.getCentreY());
            // The outline is see-through: alpha 76 of 255 is about 30 % of the dim text colour
            // over the panel.
            const auto expectedOutline =
                style.panelColour.overlaidWith (style.dimTextColour.withAlpha ((juce::uint8) 76));
            EXPECT_TRUE (near (outline, expectedOutline, 12))
                << outline.toDisplayString (true) << " vs " << expectedOutline.toDisplayString (true);
        }
    }

    TEST (UpdateOverlay, TextsNameTheOfferAndTheRunningVersion)
    {
        PillStyle style;

        // Renders one note row the way the overlay should, for comparison with the real one.
        auto expectedNoteRow = [&] (const juce::String& text, juce::Rectangle<int> row)
        {
            // Just large enough for the row and in the overlay's own coordinates, so both images
            // can be compared at the same x and y.
            juce::Image image (juce::Image::ARGB, row.getRight() + 4, row.getBottom() + 4, true);
            juce::Graphics g (image);
            g.setColour (style.panelColour);
            g.fillRect (row);
            // 0xe6 is 230 of 255, about 90 % opaque.
            g.setColour (style.panelTextColour.withAlpha ((juce::uint8) 0xe6));
            g.setFont (style.font.withHeight (13.5f).withStyle (juce::Font::plain)); // notes are 13.5 high
            // One line that may be squeezed to 70 % of its width. These arguments must match the
            // overlay's own drawing, or glyphs would shift and pixels differ.
            g.drawFittedText (text, row, juce::Justification::centredLeft, 1, 0.7f);
            return image;
        };

        // Without a date the description must leave out the separator as well as the release text.
        for (const auto& date : { juce::String(), juce::String ("2026-12-01") })
        {
            CachedOffer offer (makeFeedJson ("1.0.1", false, {}, date));
            PillHost host (500, 400, style);
            host.open();
            auto* overlay = host.overlay();
            ASSERT_NE (overlay, nullptr);

            EXPECT_EQ (overlay->getTitle(), "Velmor 1.0.1 is available");
            EXPECT_EQ (overlay->getDescription(),
                       date.isEmpty()
                           ? juce::String ("You have 1.0.0")
                           : "You have 1.0.0  " + juce::String::charToString (0x00b7) + "  released 2026-12-01");

            const auto card = expectedCard (500, 400, 1);
            // The text starts 10 right of the card's inner margin, past the bullet. For this
            // window the card is at x 80, y 133, so the row is at x 104, y 189 and is 302 wide.
            const juce::Rectangle<int> row (card.getX() + 14 + 10, card.getY() + 56, card.getWidth() - 28 - 10, 16);
            const auto actual = snapshot (*overlay);
            const auto expected = expectedNoteRow ("Fixes and improvements.", row);
            int differing = 0;

            for (int y = row.getY(); y < row.getBottom(); ++y)
                for (int x = row.getX(); x < row.getRight(); ++x)
                    if (! near (actual.getPixelAt (x, y), expected.getPixelAt (x, y), 8))
                        ++differing;

            EXPECT_EQ (differing, 0);
        }
    }

    TEST (UpdateOverlay, EscapeAndOutsideClicksClose)
    {
        CachedOffer offer (makeFeedJson ("1.0.1"));
        PillHost host (500, 400);

        host.open();
        auto* overlay = host.overlay();
        ASSERT_NE (overlay, nullptr);

        // Escape closes only without modifiers. Returning false leaves other keys to whoever
        // handles them next.
        EXPECT_FALSE (
            overlay->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0)));
        EXPECT_FALSE (overlay->keyPressed (juce::KeyPress ('a')));
        EXPECT_TRUE (overlay->isVisible());

        EXPECT_TRUE (overlay->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        EXPECT_FALSE (overlay->isVisible());
        EXPECT_EQ (host.overlay(), overlay); // deleted only on a later turn of the loop
        // Pumping the loop lets the delayed deletion run. After that the old overlay pointer is
        // dangling, so it is fetched again below.
        ASSERT_TRUE (pumpUntil ([&] { return host.overlay() == nullptr; }, 2000));

        host.open();
        overlay = host.overlay();
        overlay->mouseDown (mouseAt (*overlay, overlay->getLocalBounds().getCentre().toFloat()));
        EXPECT_TRUE (overlay->isVisible()); // a press on the card

        // The card starts at x 80 in this window, so this point is on the backdrop.
        overlay->mouseDown (mouseAt (*overlay, { 3.0f, 3.0f }));
        EXPECT_FALSE (overlay->isVisible());
        ASSERT_TRUE (pumpUntil ([&] { return host.overlay() == nullptr; }, 2000));
        EXPECT_TRUE (host.pill->isVisible());

        // A close that is still on its way must not take a newer overlay with it.
        host.open();
        host.overlay()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        host.open();
        auto* newer = host.overlay();
        // The condition is never true, so this simply runs the loop for 100 ms, time enough for
        // the first overlay's pending close to arrive.
        pumpUntil ([] { return false; }, 100);
        EXPECT_EQ (host.overlay(), newer);
    }

    TEST (UpdateOverlay, SkipHidesThePillAndIsRemembered)
    {
        {
            CachedOffer offer (makeFeedJson ("1.0.1"));
            PillHost host (500, 400);
            host.open();
            // triggerClick() only posts the click, so nothing has happened until the loop is
            // pumped.
            host.button ("SKIP THIS VERSION")->triggerClick();
            ASSERT_TRUE (pumpUntil ([&] { return host.overlay() == nullptr; }, 2000));

            EXPECT_FALSE (host.pill->isVisible());
            // Polled, since the skip may be recorded later than the moment the pill hides.
            EXPECT_TRUE (pumpUntil ([] { return Service::isVersionSkipped ("velmor", "1.0.1"); }, 5000))
                << "the skip reaches the state file";
            EXPECT_EQ (juce::JSON::parse (offer.env.stateFile())["skipped"]["velmor"], juce::var ("1.0.1"));

            // A critical release of the same version is offered regardless.
            const auto now = juce::Time::currentTimeMillis();
            // The version is the same and still marked as skipped, so only the critical flag can
            // bring the pill back.
            offer.env.writeCachedFeed (makeFeedJson ("1.0.1", true), now + 1, now + 1);
            PillHost second (500, 400);
            EXPECT_TRUE (second.pill->isVisible());
        }
    }
}
