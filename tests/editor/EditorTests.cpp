/*
 * Builds a real editor on a real processor for each test and checks its layout, mouse handling,
 * painting and link to the parameters. Mouse events are made by hand and passed straight to the
 * components' handlers, and the outcome is read from the processor's parameters or from the pixels
 * of a snapshot. The layout test walks one table of controls and design rectangles, and facePixels
 * turns such rectangles into the pixels that the painting tests look at as well. Where a change
 * travels through the message queue, the test pumps messages before it looks.
 */
#include "tests/editor/EditorTestSupport.h"
#include "editor/VelmorEditor.h"
#include "model/ParameterTable.h"
#include "velmor/Version.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // An editor on a real processor. Its update check goes to a closed loopback port and a
    // scratch folder (the test main sets both).
    struct EditorTest : ::testing::Test
    {
        EditorTest() { editor = std::make_unique<VelmorEditor> (processor); }

        // Reads the plain value, not the normalised 0 to 1 one, so wobble's default comes back as
        // 25. The id must be a known parameter, because the pointer returned for it is
        // dereferenced at once.
        float value (const char* id) const { return processor.parameters.getRawParameterValue (id)->load(); }

        // Plays a whole gesture from the knob's centre: press, half the way, all the way, release.
        // Every event carries the same press point, so the offset is measured from there. Negative
        // y is up: { 0, -25 } gives drag events at 12.5 and 25 px above the centre.
        void drag (juce::Slider& knob, juce::Point<float> by)
        {
            const juce::Point<float> start ((float) knob.getWidth() * 0.5f, (float) knob.getHeight() * 0.5f);
            knob.mouseDown (EditorTestSupport::mouseAt (knob, start));
            knob.mouseDrag (EditorTestSupport::mouseAt (knob, start + by * 0.5f, start));
            knob.mouseDrag (EditorTestSupport::mouseAt (knob, start + by, start));
            knob.mouseUp (EditorTestSupport::mouseAt (knob, start + by, start));
        }

        // Declared before the editor, which is built on it: members are destroyed in reverse
        // order, so the editor goes first while its processor still exists.
        VelmorProcessor processor;
        std::unique_ptr<VelmorEditor> editor;
    };

    struct Placement
    {
        const char* name;
        // A function rather than a pointer, because the table is static while each test has its
        // own editor. It also hides that tapeButtons is held through a pointer and the other
        // controls by value.
        juce::Component* (*get) (VelmorEditor&);
        FaceplateLayout::Area area;
    };

    const Placement placements[] = {
        { "wobbleKnob", [] (VelmorEditor& e) -> juce::Component* { return &e.wobbleKnob; },
          FaceplateLayout::wobbleKnob },
        { "wearKnob", [] (VelmorEditor& e) -> juce::Component* { return &e.wearKnob; }, FaceplateLayout::wearKnob },
        { "mixKnob", [] (VelmorEditor& e) -> juce::Component* { return &e.mixKnob; }, FaceplateLayout::mixKnob },
        { "driveKnob", [] (VelmorEditor& e) -> juce::Component* { return &e.driveKnob; }, FaceplateLayout::driveKnob },
        { "vuIn", [] (VelmorEditor& e) -> juce::Component* { return &e.vuIn; }, FaceplateLayout::vuIn },
        { "vuOut", [] (VelmorEditor& e) -> juce::Component* { return &e.vuOut; }, FaceplateLayout::vuOut },
        { "tapeButtons", [] (VelmorEditor& e) -> juce::Component* { return e.tapeButtons.get(); },
          FaceplateLayout::tapeButtons },
        { "bypassLamp", [] (VelmorEditor& e) -> juce::Component* { return &e.bypassLamp; },
          FaceplateLayout::bypassLamp },
        { "latencySwitch", [] (VelmorEditor& e) -> juce::Component* { return &e.latencySwitch; },
          FaceplateLayout::latencySwitch },
    };

    // A design-unit rectangle on the 750 px face (0.75 px per unit), each edge rounded to
    // the nearest pixel, halves to even: wobbleKnob 232, 457, 128, 128 gives 174, 343, 96, 96.
    juce::Rectangle<int> facePixels (FaceplateLayout::Area a)
    {
        // Width and height are rounded on their own, not taken from a rounded right or bottom
        // edge. With x 2 and w 2, both 1.5 px, each becomes 2 and the control ends at 4, although
        // 4 units alone would be 3 px.
        const auto px = [] (float units) { return (int) std::nearbyint (units * 0.75f); };
        return { px (a.x), px (a.y), px (a.w), px (a.h) };
    }
}

TEST_F (EditorTest, ControlsKeepTheirDesignPositionsAtEveryWindowSize)
{
    // The smallest size, the largest (1.5 times) and one between: 900 / 750 is 1.2, and 506 * 1.2
    // = 607.2 is cut to 607. The scale below is taken from the width, which has no such remainder.
    for (const auto& [width, height] : { std::pair (750, 506), std::pair (1125, 759), std::pair (900, 607) })
    {
        SCOPED_TRACE (width);
        editor->setSize (width, height);
        const auto scale = (float) width / 750.0f;

        // The face keeps its 750 x 480 under the preset bar.
        EXPECT_EQ (editor->face.getBounds(), juce::Rectangle<int> (0, PresetBar::height, 750, 480));
        EXPECT_EQ (editor->face.getParentComponent(), &editor->rack);
        EXPECT_EQ (editor->presetBar.getBounds(), juce::Rectangle<int> (0, 0, 750, PresetBar::height));

        for (const auto& p : placements)
        {
            SCOPED_TRACE (p.name);
            auto* control = p.get (*editor);
            ASSERT_NE (control, nullptr);
            EXPECT_EQ (control->getParentComponent(), &editor->face);
            const auto expected = facePixels (p.area);
            // Bounds are relative to the parent and leave transforms out, so the same unscaled
            // numbers must hold at all three window sizes. A resize may scale the rack but not lay
            // out the face anew.
            EXPECT_EQ (control->getBounds(), expected);

            // In window coordinates only the rack's scale applies.
            const auto inWindow = editor->getLocalArea (control, control->getLocalBounds().toFloat());
            EXPECT_NEAR (inWindow.getX(), (float) expected.getX() * scale, 0.01f);
            EXPECT_NEAR (inWindow.getWidth(), (float) expected.getWidth() * scale, 0.01f);
        }
    }
}

TEST_F (EditorTest, WindowIsResizableAtAFixedAspectBetweenOneAndOneAndAHalfTimes)
{
    // The faceplate's 750 x 480 and the 26 px preset bar above it.
    EXPECT_EQ (editor->getWidth(), 750);
    EXPECT_EQ (editor->getHeight(), 506);
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 750);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1125);
    EXPECT_EQ (constrainer->getMaximumHeight(), 759);
    // The ratio is that of the whole window, preset bar included, so it is 750 / 506 and not the
    // faceplate's 750 / 480. The upper limits keep it: 1125 / 759 is the same ratio.
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 750.0 / 506.0);
}

TEST_F (EditorTest, ControlsAreStackedInTheirZOrder)
{
    // The tape selector lies under the meters, the meters under the knobs.
    auto& face = editor->face;
    // JUCE paints children in index order, so a higher index lies further in front.
    const auto indexOf = [&] (juce::Component& c) { return face.getIndexOfChildComponent (&c); };
    // The first three checks form a chain: tape buttons, input meter, output meter, wobble knob.
    // Moving any one of these past a neighbour breaks a link.
    EXPECT_LT (indexOf (*editor->tapeButtons), indexOf (editor->vuIn));
    EXPECT_LT (indexOf (editor->vuIn), indexOf (editor->vuOut));
    EXPECT_LT (indexOf (editor->vuOut), indexOf (editor->wobbleKnob));
    EXPECT_LT (indexOf (editor->mixKnob), indexOf (editor->driveKnob));
}

TEST_F (EditorTest, UpdatePillStaysAboveTheFaceplateAfterEveryLayout)
{
    ASSERT_NE (editor->updatePill, nullptr);
    for (const auto width : { 750, 1125 })
    {
        // Multiplying before dividing matters in integer arithmetic: 1125 * 506 / 750 is exactly
        // 759, while 506 / 750 on its own would be 0.
        editor->setSize (width, width * 506 / 750);
        // The index is -1 for a component that is not a child, so a pill that has dropped out of
        // the rack fails here too.
        EXPECT_GT (editor->rack.getIndexOfChildComponent (editor->updatePill.get()),
                   editor->rack.getIndexOfChildComponent (&editor->face));
        EXPECT_GT (editor->rack.getIndexOfChildComponent (editor->updatePill.get()),
                   editor->rack.getIndexOfChildComponent (&editor->presetBar));

        // At the bar's right end, clear of its controls.
        const auto pill = editor->updatePill->getBounds();
        EXPECT_TRUE (editor->presetBar.getBounds().contains (pill));
        EXPECT_GT (pill.getX(), editor->presetBar.copyButton.getRight());
    }
}

TEST_F (EditorTest, KnobsMoveWithVerticalDragsOnlyAndStopAtTheEnds)
{
    auto& knob = editor->wobbleKnob;
    // The drags build on each other, each starting from the value the last one left, so a wrong
    // start would make the later numbers meaningless.
    ASSERT_FLOAT_EQ (value ("wobble"), 25.0f);

    drag (knob, { 120.0f, 0.0f }); // sideways: nothing
    EXPECT_FLOAT_EQ (value ("wobble"), 25.0f);

    drag (knob, { 0.0f, -25.0f }); // 250 px span the range: 25 px up is +10
    EXPECT_NEAR (value ("wobble"), 35.0f, 0.051f);

    drag (knob, { 60.0f, 25.0f }); // down with some sideways drift: back by 10
    EXPECT_NEAR (value ("wobble"), 25.0f, 0.051f);

    // 2000 px is eight times the full range, enough to show a value that wraps instead of
    // stopping.
    drag (knob, { 0.0f, -2000.0f }); // far past the top: pinned, no wrap-around
    EXPECT_FLOAT_EQ (value ("wobble"), 100.0f);
    // A new gesture that starts at the end stop must not push past it either.
    drag (knob, { 0.0f, -50.0f });
    EXPECT_FLOAT_EQ (value ("wobble"), 100.0f);

    // Twelve ranges downward, so a single drag crosses from the top stop to the bottom one.
    drag (knob, { 0.0f, 3000.0f });
    EXPECT_FLOAT_EQ (value ("wobble"), 0.0f);
}

TEST_F (EditorTest, DoubleClickOrAltClickReturnsAKnobToItsDefault)
{
    struct Case
    {
        const char* id;
        juce::Slider& knob;
    };
    const Case cases[] = { { VelmorParameterIds::wobble, editor->wobbleKnob },
                           { VelmorParameterIds::wear, editor->wearKnob },
                           { VelmorParameterIds::mix, editor->mixKnob },
                           { VelmorParameterIds::drive, editor->driveKnob } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // The result is used without a null check, so each id in the cases must be in the
        // parameter table.
        const auto defaultValue = findParameterInfo (c.id)->defaultValue;
        // Moves towards the farther end, so the stop cannot swallow the movement. With 250 px for
        // the range, 60 px is 24 of 100: wobble goes from 25 up to about 49.
        drag (c.knob, { 0.0f, defaultValue > 50.0f ? 60.0f : -60.0f });
        // Without this, a knob that never moved would still pass the reset check below.
        ASSERT_GT (std::abs (value (c.id) - defaultValue), 10.0f);

        const juce::Point<float> centre (20.0f, 20.0f);
        // The handler is called directly, with no press and release before it, so only the double
        // click itself can bring the default back.
        c.knob.mouseDoubleClick (EditorTestSupport::mouseAt (c.knob, centre, centre, 2));
        EXPECT_FLOAT_EQ (value (c.id), defaultValue);
    }

    drag (editor->wearKnob, { 0.0f, -80.0f });
    // The left button has to be in the set along with alt, since these modifiers replace mouseAt's
    // default.
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    // Press and release share one point, so there is no drag and the value can change only through
    // the alt click.
    editor->wearKnob.mouseDown (
        EditorTestSupport::mouseAt (editor->wearKnob, { 30.0f, 30.0f }, { 30.0f, 30.0f }, 1, alt));
    editor->wearKnob.mouseUp (
        EditorTestSupport::mouseAt (editor->wearKnob, { 30.0f, 30.0f }, { 30.0f, 30.0f }, 1, alt));
    EXPECT_FLOAT_EQ (value ("wear"), 30.0f);
}

TEST_F (EditorTest, KnobsShowNoValueBoxAndNoTooltip)
{
    for (auto* knob : { &editor->wobbleKnob, &editor->wearKnob, &editor->mixKnob, &editor->driveKnob })
    {
        EXPECT_EQ (knob->getSliderStyle(), juce::Slider::RotaryVerticalDrag);
        EXPECT_EQ (knob->getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_TRUE (knob->getTooltip().isEmpty());
        EXPECT_EQ (&knob->getLookAndFeel(), &editor->lookAndFeel);
        const auto rotary = knob->getRotaryParameters();
        // JUCE measures these clockwise from the top. 3.927 is 225 degrees, at the lower left, and
        // 8.639 is 495 degrees, at the lower right one turn on, so the knob sweeps 270 degrees
        // over the top.
        EXPECT_FLOAT_EQ (rotary.startAngleRadians, 3.9269907f);
        EXPECT_FLOAT_EQ (rotary.endAngleRadians, 8.6393795f);
        EXPECT_TRUE (rotary.stopAtEnd);
    }
}

TEST_F (EditorTest, FrameShowsTheProductsNameAndVersion)
{
    EXPECT_EQ (editor->rack.title, "Velmor");
    EXPECT_EQ (editor->rack.modelLine, "VELMOR   v" + juce::String (VelmorProduct::version));
    EXPECT_EQ (editor->product.updateKey, VelmorProduct::updateKey);
}

TEST_F (EditorTest, FaceCarriesTheEmbeddedPictureAndFont)
{
    EXPECT_EQ (editor->face.image.getWidth(), 2000);
    EXPECT_EQ (editor->face.image.getHeight(), 1280);
    // The name comes from the loaded typeface itself, so a system font used in its place would
    // show up here.
    EXPECT_EQ (editor->face.font.getTypefacePtr()->getName(), "Oswald");
    EXPECT_FLOAT_EQ (editor->face.font.getHeight(), 14.0f);
    EXPECT_TRUE (editor->vuOut.useCustomFont);
    EXPECT_EQ (editor->vuOut.label, "OUT");
    EXPECT_TRUE ((bool) editor->face.onLogoClick);
}

TEST_F (EditorTest, MetersReadTheProcessorsLevels)
{
    // Each polls on its own timer, about 30 times a second.
    for (auto* vu : { &editor->vuIn, &editor->vuOut })
    {
        EXPECT_TRUE (vu->isTimerRunning());
        EXPECT_EQ (vu->getTimerInterval(), 33);
    }

    // With the timers stopped, only the calls below move the meters, so the number of steps does
    // not depend on timing.
    editor->vuIn.stopTimer();
    editor->vuOut.stopTimer();
    processor.meterIn.store (0.0f);
    processor.meterOut.store (0.5f);
    // Twenty callbacks match about 660 ms of ticks at 33 ms each, by which time the level must be
    // within 0.001 of its target. The two inputs differ so that swapped meters would fail.
    for (int i = 0; i < 20; ++i)
    {
        editor->vuIn.timerCallback();
        editor->vuOut.timerCallback();
    }
    EXPECT_FLOAT_EQ (editor->vuIn.level, 0.0f);
    EXPECT_NEAR (editor->vuOut.level, VelmorVu::targetPosition (0.5f), 1.0e-3f);
}

TEST_F (EditorTest, PaintedWindowShowsTheControlsWhereTheyBelong)
{
    for (const auto scale : { 1.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        editor->setSize (juce::roundToInt (750 * scale), juce::roundToInt (506 * scale));
        const auto image = EditorTestSupport::snapshot (*editor);
        // Shifts face coordinates down by the preset bar to get window coordinates at scale 1. The
        // scale is applied afterwards, so the bar's height grows with it. The leading :: reaches
        // the outer function, which this lambda's name hides.
        const auto facePixels = [] (FaceplateLayout::Area a)
        { return ::facePixels (a).translated (0, PresetBar::height); };

        // Wobble at its default 25 %: the cream pointer sits in the knob's upper-left quarter.
        const auto knobArea = (facePixels (FaceplateLayout::wobbleKnob).toFloat() * scale).toNearestInt();
        int count = 0;
        const auto pointer =
            EditorTestSupport::centroidOf (image.getClippedImage (knobArea), juce::Colour (0xfff2e8d5), 30.0f, &count);
        // Has to come before the position checks: with no matching pixel the centroid is (-1, -1),
        // which would pass both of them.
        ASSERT_GT (count, 20);
        // The centroid is relative to the clipped knob, not the window. A quarter of the 270
        // degree sweep from 225 is 292.5 degrees, left and a little above the centre. At scale 1
        // the limit is 43.2 of 96 px.
        EXPECT_LT (pointer.x, (float) knobArea.getWidth() * 0.45f);
        EXPECT_LT (pointer.y, (float) knobArea.getHeight() * 0.45f);

        // Ferric is selected: the first tape button is amber.
        const auto button =
            (facePixels (FaceplateLayout::tapeButtons).getPosition() + juce::Point<int> (18, 2)).toFloat() * scale;
        // The sample point is an offset in face pixels that scales with the rest: 18, 2 from the
        // selector's corner becomes 27, 3 at 1.5. The limit of 20 is for the three channel
        // differences added together.
        EXPECT_LT (EditorTestSupport::colourDistance (image.getPixelAt ((int) button.x, (int) button.y),
                                                      juce::Colour (0xffe8973a)),
                   20.0f);

        // The meter face is cream, the product name is on the logo plate.
        const auto meter =
            (facePixels (FaceplateLayout::vuOut).getPosition() + juce::Point<int> (20, 40)).toFloat() * scale;
        EXPECT_LT (EditorTestSupport::colourDistance (image.getPixelAt ((int) meter.x, (int) meter.y),
                                                      juce::Colour (0xfff2f0e3)),
                   20.0f);
    }
}

TEST_F (EditorTest, TapeSelectorFollowsAndSetsTheParameter)
{
    auto& buttons = *editor->tapeButtons;
    buttons.mouseUp (EditorTestSupport::mouseAt (buttons, { 100.0f, 9.0f }));
    EXPECT_EQ ((int) value ("tape"), 2);

    // Hosts set normalised values: halfway along indices 0 to 2 is index 1.
    processor.parameters.getParameter ("tape")->setValueNotifyingHost (0.5f);
    // The buttons hear of the change through the message loop, so selected may still be the old
    // one until it has run.
    EditorTestSupport::pumpMessages();
    EXPECT_EQ (buttons.selected, 1);
}

// The lamp under the tape buttons is the bypass (lit while the tape is on), the switch under
// them the latency compensation (amber while on): each sets its parameter, follows it when the
// host changes it, and shows it in the painted window.
TEST_F (EditorTest, TheLampIsTheBypassAndTheSwitchTheLatencyCompensation)
{
    // Takes a new snapshot on each call, so it shows the state at that moment. fx and fy are
    // fractions of the control's area. No scale is needed because the window is still at its
    // initial 750 px width.
    const auto pixelAt = [this] (FaceplateLayout::Area a, float fx, float fy)
    {
        const auto image = EditorTestSupport::snapshot (*editor);
        const auto area = facePixels (a).translated (0, PresetBar::height).toFloat();
        return image.getPixelAt ((int) (area.getX() + fx * area.getWidth()),
                                 (int) (area.getY() + fy * area.getHeight()));
    };
    const auto lampLit = [&] { return pixelAt (FaceplateLayout::bypassLamp, 0.5f, 0.5f).getBrightness() > 0.7f; };
    const auto switchAmber = [&]
    {
        // Samples near the left end of the switch, 8 % of the way in, at half its height.
        return EditorTestSupport::colourDistance (pixelAt (FaceplateLayout::latencySwitch, 0.08f, 0.5f),
                                                  juce::Colour (0xffe8973a)) < 40.0f;
    };

    EXPECT_TRUE (lampLit());
    EXPECT_FALSE (switchAmber());

    // triggerClick only posts the click, so neither parameter has to change before the messages
    // are pumped.
    editor->bypassLamp.triggerClick();
    editor->latencySwitch.triggerClick();
    EditorTestSupport::pumpMessages();
    EXPECT_TRUE (processor.isBypassed());
    EXPECT_TRUE (processor.getLatencyCompensation());
    EXPECT_FALSE (lampLit());
    EXPECT_TRUE (switchAmber());
    EXPECT_TRUE (editor->bypassLamp.getTooltip().startsWith ("Bypassed"));

    // From the host (or a restored state) back.
    processor.getBypassParameter()->setValueNotifyingHost (0.0f);
    processor.parameters.getParameter ("latencyCompensation")->setValueNotifyingHost (0.0f);
    EditorTestSupport::pumpMessages();
    // The lamp runs opposite to its parameter: bypass at 0 means lit. The switch runs with its
    // own.
    EXPECT_TRUE (lampLit());
    EXPECT_FALSE (switchAmber());
}
