#include "tests/kit/KitTestHelpers.h"

#include "kit/BwEditorBase.h"

#include "tests/support/SilentProcessor.h"

#include <gtest/gtest.h>

namespace
{
    // A theme of the test's own, unlike the kit's defaults, so that the editor is seen to
    // hand the rack the theme it was given.
    RackTheme testTheme()
    {
        RackTheme t;
        t.panelTop = juce::Colour (0xff5a6470);
        t.panelBottom = juce::Colour (0xff3a424c);
        t.earMetal = juce::Colour (0xff2a3038);
        t.earTextColour = juce::Colour (0xffc0c8d0);
        t.subtitleColour = juce::Colour (0xffa0aab4);
        t.titleColour = juce::Colour (0xffe0e8f0);
        t.grainOpacity = 0.0f;
        t.brushed = false;
        t.woodSides = false;
        return t;
    }

    // A product editor as the kit expects one: content in the rack, design size at the end.
    struct TestEditor : public BwEditorBase
    {
        explicit TestEditor (juce::AudioProcessor& p, bool declareSize = true)
            : BwEditorBase (p, { "Testbox", "2.3.4", "testbox" }, "KIT TEST", testTheme())
        {
            rack.addAndMakeVisible (knob);
            rack.addAndMakeVisible (button);
            if (declareSize)
                setBaseSize (750, 480);
        }

        void resized() override
        {
            // The base class places and scales the rack. The bounds below are in the rack's design
            // coordinates, so they stay the same at any window size.
            BwEditorBase::resized();
            knob.setBounds (100, 100, 80, 80);
            button.setBounds (300, 400, 80, 26);
        }

        void onTick() override { ++ticks; }

        // These are destroyed before the base class and its rack. A JUCE component takes itself
        // out of its parent when it dies, so the rack is left with no dangling child.
        juce::Slider knob { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox };
        juce::TextButton button { "FERRIC" };
        int ticks = 0;
    };

    void pumpMessages (int milliseconds)
    {
        // JUCE delivers timer callbacks through the message loop, so no tick arrives in a test
        // unless this runs.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    struct EditorBaseTest : public ::testing::Test
    {
        // GoogleTest makes a new fixture for each test, and the editors are created inside the
        // test bodies, so the processor outlives the editor that refers to it.
        SilentProcessor processor;
    };

    TEST_F (EditorBaseTest, FrameSetUp)
    {
        TestEditor editor (processor);

        EXPECT_EQ (&editor.getLookAndFeel(), &editor.kitLookAndFeel);
        EXPECT_EQ (&editor.knob.getLookAndFeel(), &editor.kitLookAndFeel); // inherited through the rack
        EXPECT_EQ (&editor.button.getLookAndFeel(), &editor.kitLookAndFeel);
        EXPECT_TRUE (editor.isOpaque());
        EXPECT_EQ (editor.rack.getParentComponent(), &editor);
        EXPECT_TRUE (editor.rack.isVisible());
        EXPECT_EQ (editor.tooltipWindow.getParentComponent(), &editor);
        EXPECT_TRUE (editor.isTimerRunning());
        EXPECT_EQ (editor.getTimerInterval(), 33);
        EXPECT_EQ (editor.rack.title, "Testbox");
        EXPECT_EQ (editor.rack.subtitle, "KIT TEST");
        EXPECT_EQ (editor.rack.modelLine, "TESTBOX   v2.3.4");
    }

    TEST_F (EditorBaseTest, NothingIsLaidOutBeforeTheDesignSizeIsKnown)
    {
        TestEditor editor (processor, false);
        editor.setSize (900, 576);

        EXPECT_EQ (editor.baseWidth, 0);
        // With a design width of 0 there is nothing to divide 900 by, so the rack stays empty and
        // the scale keeps its starting value of 1.
        EXPECT_EQ (editor.rack.getBounds(), juce::Rectangle<int>());
        EXPECT_FLOAT_EQ (editor.scale, 1.0f);
    }

    TEST_F (EditorBaseTest, DesignSizeSetsLimitsAndAspectRatio)
    {
        TestEditor editor (processor);

        EXPECT_EQ (editor.getWidth(), 750);
        EXPECT_EQ (editor.getHeight(), 480);
        EXPECT_TRUE (editor.isResizable());

        auto* constrainer = editor.getConstrainer();
        ASSERT_NE (constrainer, nullptr);
        EXPECT_EQ (constrainer->getMinimumWidth(), 750);
        EXPECT_EQ (constrainer->getMinimumHeight(), 480);
        // The upper limit is 1.5 times the design size: 750 * 1.5 = 1125 and 480 * 1.5 = 720. The
        // lower limit is the design size itself, and 750 / 480 = 1.5625.
        EXPECT_EQ (constrainer->getMaximumWidth(), 1125);
        EXPECT_EQ (constrainer->getMaximumHeight(), 720);
        EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1.5625);

        // The constrainer keeps host requests in bounds and in proportion.
        juce::Rectangle<int> bounds (0, 0, 2000, 900);
        // The four flags name the edges being dragged, in the order top, left, bottom, right, so
        // this is a drag of the bottom right corner. 2000 by 900 exceeds both maxima and comes
        // back as 1125 by 720.
        constrainer->checkBounds (bounds, editor.getBounds(), { 0, 0, 4000, 4000 }, false, false, true, true);
        EXPECT_EQ (bounds.getWidth(), 1125);
        EXPECT_EQ (bounds.getHeight(), 720);
    }

    TEST_F (EditorBaseTest, ContentScalesAsAWholeWithTheWidth)
    {
        TestEditor editor (processor);

        struct Case
        {
            int width, height;
            float scale;
        };
        const Case cases[] = {
            { 750, 480, 1.0f }, { 1125, 720, 1.5f },
            { 900, 576, 1.2f }, { 1500, 960, 1.5f }, // a host that ignores the limits still gets at most 1.5
            { 600, 384, 1.0f },                      // and below the minimum the rack is clipped, not shrunk
        };

        for (const auto& c : cases)
        {
            // setSize does not go through the constrainer, so sizes outside the limits reach
            // resized(). The scale is width / 750 held between 1 and 1.5: 900 gives 1.2, 1500
            // would give 2 and gets 1.5, 600 would give 0.8 and gets 1.
            editor.setSize (c.width, c.height);
            EXPECT_FLOAT_EQ (editor.scale, c.scale) << c.width;
            EXPECT_EQ (editor.rack.getBounds(), juce::Rectangle<int> (0, 0, 750, 480)) << c.width;
            EXPECT_EQ (editor.rack.getTransform().mat00, c.scale) << c.width;
            EXPECT_EQ (editor.rack.getTransform().mat11, c.scale) << c.width;
            // Children stay in design coordinates.
            EXPECT_EQ (editor.knob.getBounds(), juce::Rectangle<int> (100, 100, 80, 80));
            // The knob's far corner is at 100 + 80 = 180 in the rack, so at scale 1.2 it must land
            // on 216 in the window.
            const auto knobCorner = editor.getLocalPoint (&editor.knob, juce::Point<float> (80.0f, 80.0f));
            EXPECT_FLOAT_EQ (knobCorner.x, 180.0f * c.scale);
            EXPECT_FLOAT_EQ (knobCorner.y, 180.0f * c.scale);
        }
    }

    TEST_F (EditorBaseTest, ScaledWindowShowsTheFrameAtFullResolution)
    {
        TestEditor editor (processor);
        editor.knob.setVisible (false);
        editor.button.setVisible (false);
        editor.setSize (1125, 720);

        RackPanel reference ("Testbox", "KIT TEST", "2.3.4", testTheme());
        reference.setBounds (0, 0, 750, 480);
        const auto expected = KitTestHelpers::snapshot (reference, 1.5f);

        // Everything but the resize corner: the rack's cache is built at 1.5x and blitted 1:1.
        auto shot = KitTestHelpers::snapshot (editor);
        ASSERT_EQ (shot.getWidth(), 1125);
        EXPECT_TRUE (KitTestHelpers::sameImages (shot.getClippedImage ({ 0, 0, 1100, 720 }),
                                                 expected.getClippedImage ({ 0, 0, 1100, 720 })));
        EXPECT_EQ (editor.rack.cache.getWidth(), 1125);

        // The separator at design y = 53 lands on 79.5 .. 81 in the window.
        EXPECT_LT (shot.getPixelAt (500, 80).getPerceivedBrightness(),
                   shot.getPixelAt (500, 84).getPerceivedBrightness());

        // Below the minimum width, the overflow is clipped: the window shows the rack's top-left part.
        editor.setSize (600, 384);
        const auto small = KitTestHelpers::snapshot (editor);
        reference.cache = {};
        const auto at1x = KitTestHelpers::snapshot (reference, 1.0f);
        EXPECT_TRUE (KitTestHelpers::sameImages (small.getClippedImage ({ 0, 0, 580, 384 }),
                                                 at1x.getClippedImage ({ 0, 0, 580, 384 })));
    }

    TEST_F (EditorBaseTest, CornerResizerIsDrawnOnlyWhileHovered)
    {
        TestEditor editor (processor);

        juce::ResizableCornerComponent* corner = nullptr;
        // The editor creates the resizer itself, so it is looked up among the children by type.
        for (auto* child : editor.getChildren())
            if (auto* c = dynamic_cast<juce::ResizableCornerComponent*> (child))
                corner = c;

        ASSERT_NE (corner, nullptr);
        EXPECT_EQ (corner->getRight(), editor.getWidth());
        EXPECT_EQ (corner->getBottom(), editor.getHeight());

        const auto image = corner->createComponentSnapshot (corner->getLocalBounds(), false);
        EXPECT_EQ (KitTestHelpers::countDifferent (image, image.getBounds(), juce::Colours::transparentBlack), 0);

        // Hovered, the same corner gets its dots.
        juce::Image hovered (juce::Image::ARGB, corner->getWidth(), corner->getHeight(), true);
        {
            juce::Graphics g (hovered);
            // The look is called directly with the mouse-over flag set and the dragging flag
            // clear, which spares the test a real mouse position.
            editor.kitLookAndFeel.drawCornerResizer (g, corner->getWidth(), corner->getHeight(), true, false);
        }
        EXPECT_GT (KitTestHelpers::countDifferent (hovered, hovered.getBounds(), juce::Colours::transparentBlack), 6);
    }

    TEST_F (EditorBaseTest, TicksEvery33MillisecondsUntilDestroyed)
    {
        // Held by pointer so that it can be destroyed in mid-test. The wait that follows gives up
        // after about 5 seconds, in steps of 20 ms.
        auto editor = std::make_unique<TestEditor> (processor);

        // Wait for a few ticks, however busy the machine is; the interval itself is checked above.
        for (int waited = 0; editor->ticks < 3 && waited < 5000; waited += 20)
            pumpMessages (20);
        EXPECT_GE (editor->ticks, 3);

        editor.reset();
        // 80 ms covers two full intervals of 33 ms, enough for a timer left running to fire.
        pumpMessages (80); // a late tick would touch a dead editor
    }

    TEST_F (EditorBaseTest, DestructionLeavesNoChildOnTheKitLook)
    {
        // Declared before the editor so that it outlives it.
        juce::Slider outsider;
        {
            TestEditor editor (processor);
            editor.rack.addAndMakeVisible (outsider);
            EXPECT_EQ (&outsider.getLookAndFeel(), &editor.kitLookAndFeel);
            // The look is inherited through the parent, so leaving the rack has to end the link
            // before the editor and its look are destroyed.
            editor.rack.removeChildComponent (&outsider);
        }
        // The outsider went back to the default look and keeps working after the kit's is gone.
        EXPECT_EQ (&outsider.getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
    }
} // namespace

namespace
{
    // The dialogs an editor opens and the framework's own widgets ask for the default font.
    TEST_F (EditorBaseTest, AnEditorGivesEveryDefaultFontTheKitTypeface)
    {
        juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (nullptr);
        TestEditor editor (processor);

        for (const auto style : { juce::Font::plain, juce::Font::bold })
        {
            const juce::Font font (14.0f, style);
            ASSERT_NE (font.getTypefacePtr(), nullptr);
            EXPECT_EQ (font.getTypefacePtr()->getName(), "Oswald");

            // And the glyphs are there to draw.
            juce::Path outline;
            juce::GlyphArrangement glyphs;
            glyphs.addLineOfText (font, "Save preset", 0.0f, 20.0f);
            glyphs.createPath (outline);
            EXPECT_GT (outline.getBounds().getWidth(), 30.0f);
        }
    }
}
