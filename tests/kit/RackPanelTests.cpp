#include "tests/kit/KitTestHelpers.h"

#include "kit/BwDraw.h"
#include "kit/RackPanel.h"

#include <gtest/gtest.h>

namespace
{
    // Without grain or streaks every pixel of the face is predictable.
    RackTheme cleanDarkTheme()
    {
        RackTheme t;
        t.grainOpacity = 0.0f;
        t.brushed = false;
        return t;
    }

    RackTheme cleanLightTheme()
    {
        auto t = cleanDarkTheme();
        t.panelTop = juce::Colour (0xffd8d4cc);
        t.panelBottom = juce::Colour (0xffb0aca4);
        t.earMetal = juce::Colour (0xffc8c6c0);
        t.titleColour = juce::Colour (0xff202020);
        return t;
    }

    // A grey face at one step of 255 from the light/dark threshold (a grey's perceived
    // brightness is its level: 141 is 0.553, 140 is 0.549).
    RackTheme cleanGreyTheme (juce::uint8 level)
    {
        auto t = cleanDarkTheme();
        t.panelTop = juce::Colour (level, level, level);
        t.panelBottom = juce::Colour (0xff404040);
        return t;
    }

    juce::Image paintRack (const juce::String& title, const juce::String& subtitle, const RackTheme& theme,
                           float scale = 1.0f, int w = 750, int h = 480)
    {
        RackPanel rack (title, subtitle, "1.0.0", theme);
        rack.setBounds (0, 0, w, h);
        return KitTestHelpers::snapshot (rack, scale);
    }

    // c blended with `over` at the given alpha, as the renderer does it (within rounding).
    juce::Colour blend (juce::Colour c, juce::Colour over, int alpha)
    {
        return c.overlaidWith (over.withAlpha ((juce::uint8) alpha));
    }

    float averageBrightness (const juce::Image& image, int x, int y0, int y1)
    {
        float sum = 0.0f;
        for (int y = y0; y < y1; ++y)
            sum += image.getPixelAt (x, y).getPerceivedBrightness();
        return sum / (float) (y1 - y0);
    }

    TEST (RackPanel, MembersAndLetterSpacedTitles)
    {
        RackPanel rack ("V E L M O R", "CASSETTE EMULATOR", "2.3.4", RackTheme {});
        EXPECT_EQ (rack.title, "VELMOR");
        EXPECT_EQ (rack.subtitle, "CASSETTE EMULATOR");
        EXPECT_EQ (rack.brand, "KORVALUX");
        EXPECT_EQ (rack.modelLine, "VELMOR   v2.3.4"); // the version it is handed
        EXPECT_TRUE (rack.isOpaque());

        bool selfClicks = true, childClicks = false;
        rack.getInterceptsMouseClicks (selfClicks, childClicks);
        EXPECT_FALSE (selfClicks);
        EXPECT_TRUE (childClicks);

        EXPECT_EQ (RackPanel ("Velmor", {}, "10.20.30", {}).modelLine, "VELMOR   v10.20.30");
        EXPECT_EQ (RackPanel ("Velmor", {}, {}, {}).modelLine, "VELMOR"); // no version, no "v"

        // Stored without the spaces, so drawn exactly like the plain title.
        EXPECT_TRUE (KitTestHelpers::sameImages (paintRack ("V E L M O R", "CASSETTE EMULATOR", {}),
                                                 paintRack ("Velmor", "CASSETTE EMULATOR", {})));
    }

    TEST (RackPanel, HeaderGeometry)
    {
        struct Case
        {
            int w, h;
            bool wood;
            juce::Rectangle<int> panel, title, status;
        };
        const Case cases[] = {
            { 750, 480, false, { 30, 0, 690, 480 }, { 44, 10, 598, 40 }, { 652, 17, 54, 26 } },
            { 750, 480, true, { 22, 0, 706, 480 }, { 36, 10, 614, 40 }, { 660, 17, 54, 26 } },
            { 750, 30, false, { 30, 0, 690, 30 }, { 44, 10, 598, 20 }, { 652, 7, 54, 26 } },
            // So narrow that the header has no width: the slot keeps its size, centred on nothing.
            { 80, 480, false, { 30, 0, 20, 480 }, { 44, 10, 0, 40 }, { 17, 17, 54, 26 } },
            { 0, 0, false, { 30, 0, 0, 0 }, { 44, 10, 0, 0 }, { 17, -3, 54, 26 } },
        };

        for (const auto& c : cases)
        {
            auto theme = RackTheme {};
            theme.woodSides = c.wood;
            RackPanel rack ("Velmor", "CASSETTE EMULATOR", "1.0.0", theme);
            rack.setSize (c.w, c.h);
            EXPECT_EQ (rack.getPanelArea(), c.panel) << c.w << "x" << c.h;
            EXPECT_EQ (rack.getTitleArea(), c.title) << c.w << "x" << c.h;
            EXPECT_EQ (rack.getStatusArea(), c.status) << c.w << "x" << c.h;
        }
    }

    TEST (RackPanel, FaceGradientRunsFromPanelTopToPanelBottom)
    {
        const auto theme = cleanDarkTheme();
        const auto image = paintRack ({}, {}, theme);

        // Top: panelTop under a faint white sheen; bottom: panelBottom (the sheen ends at 40 %).
        const auto sheenAt3 = 0.05f * (1.0f - 3.5f / 192.0f);
        EXPECT_TRUE (KitTestHelpers::sameColour (image.getPixelAt (400, 3),
                                                 theme.panelTop.interpolatedWith (theme.panelBottom, 3.5f / 480.0f)
                                                     .overlaidWith (juce::Colours::white.withAlpha (sheenAt3)),
                                                 2))
            << image.getPixelAt (400, 3).toDisplayString (true);
        EXPECT_TRUE (KitTestHelpers::sameColour (
            image.getPixelAt (400, 476), theme.panelTop.interpolatedWith (theme.panelBottom, 476.5f / 480.0f), 2))
            << image.getPixelAt (400, 476).toDisplayString (true);

        // Bottom shade on the last row; outline darkens the face edge.
        EXPECT_LT (image.getPixelAt (400, 479).getPerceivedBrightness(),
                   image.getPixelAt (400, 476).getPerceivedBrightness());
    }

    TEST (RackPanel, EngravedSeparatorSpansTheContentWidth)
    {
        // The face's sheen and the separator's alphas follow whether the face is light.
        struct Case
        {
            RackTheme theme;
            bool light;
            int darkAlpha, lightAlpha;
        };
        const Case cases[] = { { cleanDarkTheme(), false, 128, 15 },
                               { cleanLightTheme(), true, 46, 128 },
                               { cleanGreyTheme (140), false, 128, 15 },
                               { cleanGreyTheme (141), true, 46, 128 } };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.theme.panelTop.toDisplayString (false));
            EXPECT_EQ (BwDraw::isLightPanel (c.theme.panelTop), c.light);

            const auto image = paintRack ({}, {}, c.theme);
            const auto face53 = c.theme.panelTop.interpolatedWith (c.theme.panelBottom, 53.5f / 480.0f);
            const auto face54 = c.theme.panelTop.interpolatedWith (c.theme.panelBottom, 54.5f / 480.0f);
            const auto sheen = [] (float y, bool light) { return (light ? 0.18f : 0.05f) * (1.0f - y / 192.0f); };
            const auto base53 = face53.overlaidWith (juce::Colours::white.withAlpha (sheen (53.5f, c.light)));
            const auto base54 = face54.overlaidWith (juce::Colours::white.withAlpha (sheen (54.5f, c.light)));

            for (const auto x : { 44, 300, 705 })
            {
                EXPECT_TRUE (KitTestHelpers::sameColour (image.getPixelAt (x, 53),
                                                         blend (base53, juce::Colours::black, c.darkAlpha), 2))
                    << x << " " << image.getPixelAt (x, 53).toDisplayString (true);
                EXPECT_TRUE (KitTestHelpers::sameColour (image.getPixelAt (x, 54),
                                                         blend (base54, juce::Colours::white, c.lightAlpha), 2))
                    << x << " " << image.getPixelAt (x, 54).toDisplayString (true);
            }

            // Nothing beyond the content edges (x = 44 .. 705).
            EXPECT_TRUE (KitTestHelpers::sameColour (image.getPixelAt (43, 53), base53, 2));
            EXPECT_TRUE (KitTestHelpers::sameColour (image.getPixelAt (706, 53), base53, 2));
        }
    }

    TEST (RackPanel, EarsAreLitOnTheOuterEdgeAndShadedOnTheInner)
    {
        auto theme = cleanDarkTheme();
        theme.earMetal = juce::Colour (0xff8a8886); // mid grey, so both edges show
        const auto image = paintRack ("Velmor", "CASSETTE EMULATOR", theme);

        // Averages over rows clear of slots and printing cancel the ear grain.
        const int y0 = 200, y1 = 280;
        const auto left = [&] (int x) { return averageBrightness (image, x, y0, y1); };

        EXPECT_GT (left (0), left (1) + 0.03f);  // highlight column
        EXPECT_LT (left (28), left (27) * 0.6f); // two shadow columns
        EXPECT_LT (left (29), left (27) * 0.6f);
        EXPECT_GT (left (2), left (26)); // gradient: bright outside, dark inside

        EXPECT_GT (left (749), left (748) + 0.03f);
        EXPECT_LT (left (720), left (722) * 0.6f);
        EXPECT_LT (left (721), left (722) * 0.6f);
        EXPECT_GT (left (747), left (723));
    }

    TEST (RackPanel, FrameIsTheSameOnEveryBuild)
    {
        const auto a = paintRack ("Velmor", "CASSETTE EMULATOR", RackTheme {});
        const auto b = paintRack ("Velmor", "CASSETTE EMULATOR", RackTheme {});
        EXPECT_TRUE (KitTestHelpers::sameImages (a, b));

        // And the grain and streaks are really there: a brushed face is not a smooth gradient.
        auto clean = RackTheme {};
        clean.grainOpacity = 0.0f;
        clean.brushed = false;
        EXPECT_FALSE (KitTestHelpers::sameImages (a, paintRack ("Velmor", "CASSETTE EMULATOR", clean)));
    }

    TEST (RackPanel, CacheIsReusedAtTheSameScaleAndRebuiltOnChange)
    {
        RackPanel rack ("Velmor", "CASSETTE EMULATOR", "1.0.0", RackTheme {});
        rack.setBounds (0, 0, 750, 480);

        const auto first = KitTestHelpers::snapshot (rack, 1.0f);
        const auto* pixels = rack.cache.getPixelData();
        KitTestHelpers::snapshot (rack, 1.0f);
        EXPECT_EQ (rack.cache.getPixelData(), pixels);

        const auto big = KitTestHelpers::snapshot (rack, 1.5f);
        EXPECT_NE (rack.cache.getPixelData(), pixels);
        EXPECT_EQ (rack.cache.getWidth(), 1125);
        EXPECT_EQ (rack.cache.getHeight(), 720);

        // Rebuilding from scratch gives the same picture (fixed seeds).
        rack.cache = {};
        EXPECT_TRUE (KitTestHelpers::sameImages (KitTestHelpers::snapshot (rack, 1.5f), big));
        rack.cache = {};
        EXPECT_TRUE (KitTestHelpers::sameImages (KitTestHelpers::snapshot (rack, 1.0f), first));
    }

    TEST (RackPanel, CachedFrameIsBlittedPixelForPixel)
    {
        // The cache is drawn at the physical scale, so showing it must not resample (blur) it.
        for (const auto scale : { 1.0f, 1.5f, 2.0f })
        {
            RackPanel rack ("Velmor", "CASSETTE EMULATOR", "1.0.0", RackTheme {});
            rack.setBounds (0, 0, 750, 480);
            const auto viaCache = KitTestHelpers::snapshot (rack, scale);
            const auto direct =
                KitTestHelpers::paintInto (750, 480, scale, [&] (juce::Graphics& g) { rack.drawPanel (g); });
            EXPECT_TRUE (KitTestHelpers::sameImages (viaCache, direct)) << scale;
        }
    }

    TEST (RackPanel, TitleUsesOnlyItsWidthAndNeverReachesTheStatusMargin)
    {
        const auto theme = cleanDarkTheme();
        const auto blank = paintRack ({}, {}, theme);

        // An empty subtitle draws neither divider nor text: right of the title the face is bare.
        const auto titleOnly = paintRack ("Velmor", {}, theme);
        EXPECT_GT (KitTestHelpers::countDifferent (titleOnly, { 44, 10, 120, 40 }, juce::Colours::transparentBlack), 0);
        int firstBareColumn = 44;
        for (int x = 44; x < 642; ++x)
            if (! KitTestHelpers::sameImages (titleOnly.getClippedImage ({ x, 10, 1, 42 }),
                                              blank.getClippedImage ({ x, 10, 1, 42 })))
                firstBareColumn = x + 1;
        EXPECT_LT (firstBareColumn, 200);

        // The subtitle follows right after the measured title, after a divider.
        const auto withSubtitle = paintRack ("Velmor", "CASSETTE EMULATOR", theme);
        EXPECT_FALSE (KitTestHelpers::sameImages (withSubtitle.getClippedImage ({ firstBareColumn, 10, 200, 42 }),
                                                  blank.getClippedImage ({ firstBareColumn, 10, 200, 42 })));

        // A long title is cut at the title area (x < 44 + 598) with the status margin untouched.
        const auto longTitle =
            paintRack ("An extremely long product title that keeps on going and going and going", "SUB", theme);
        EXPECT_TRUE (KitTestHelpers::sameImages (longTitle.getClippedImage ({ 642, 0, 78, 52 }),
                                                 blank.getClippedImage ({ 642, 0, 78, 52 })));
        EXPECT_FALSE (KitTestHelpers::sameImages (longTitle.getClippedImage ({ 560, 10, 82, 42 }),
                                                  blank.getClippedImage ({ 560, 10, 82, 42 })));
    }

    TEST (RackPanel, LightFaceGetsAHighlightUnderTheTitleInsteadOfAShadow)
    {
        // With an invisible title only its shadow pass is left to see.
        auto shadowOnly = [] (RackTheme theme, int& darker, int& lighter)
        {
            const auto blank = paintRack ({}, {}, theme);
            theme.titleColour = juce::Colours::transparentBlack;
            const auto shadow = paintRack ("VELMOR", {}, theme);
            darker = lighter = 0;

            for (int y = 10; y < 52; ++y)
                for (int x = 44; x < 200; ++x)
                {
                    const auto a = shadow.getPixelAt (x, y).getPerceivedBrightness();
                    const auto b = blank.getPixelAt (x, y).getPerceivedBrightness();
                    darker += a < b - 0.01f ? 1 : 0;
                    lighter += a > b + 0.01f ? 1 : 0;
                }
        };

        int darker = 0, lighter = 0;
        shadowOnly (cleanDarkTheme(), darker, lighter);
        EXPECT_GT (darker, 100);
        EXPECT_EQ (lighter, 0);

        shadowOnly (cleanLightTheme(), darker, lighter);
        EXPECT_EQ (darker, 0);
        EXPECT_GT (lighter, 100);
    }

    TEST (RackPanel, WoodCheeksReplaceTheEarsAndShiftTheHeader)
    {
        auto theme = cleanDarkTheme();
        theme.woodSides = true;
        const auto image = paintRack ("Velmor", "CASSETTE EMULATOR", theme);

        // Warm brown on both sides, 22 px wide.
        for (const auto x : { 11, 738 })
        {
            const auto c = image.getPixelAt (x, 240);
            EXPECT_GT (c.getRed(), c.getGreen() + 10) << x;
            EXPECT_GT (c.getGreen(), c.getBlue()) << x;
        }

        const auto face = image.getPixelAt (24, 240);
        EXPECT_LT (std::abs (face.getRed() - face.getBlue()), 20);

        // The separator starts at x = 36.
        EXPECT_LT (image.getPixelAt (36, 53).getPerceivedBrightness(),
                   image.getPixelAt (36, 57).getPerceivedBrightness());
        EXPECT_NEAR (image.getPixelAt (35, 53).getPerceivedBrightness(),
                     image.getPixelAt (35, 57).getPerceivedBrightness(), 0.02f);
    }
} // namespace
