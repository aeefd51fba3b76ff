/*
 * Builds the real editor on top of a prepared update feed and checks where the pill sits, when it
 * shows and that it goes away with the editor. The offer must be in place before the editor is
 * made, and the check must have finished before the pill's state means anything.
 */
#include <gtest/gtest.h>

#include "tests/update/UpdateTestSupport.h"

#include "editor/VelmorEditor.h"
#include "velmor/Version.h"

namespace
{
    // The release after the running one.
    juce::String nextRelease()
    {
        // Raises only the patch number, as from 1.4.2 to 1.4.3, which is enough to count as newer.
        return juce::String (VelmorProduct::versionMajor) + "." + juce::String (VelmorProduct::versionMinor) + "." +
               juce::String (VelmorProduct::versionPatch + 1);
    }

    TEST (PillHosting, AnOfferShowsAtThePresetBarsRightEndAboveEverything)
    {
        CachedOffer offer (makeFeedJson (nextRelease()));
        VelmorProcessor processor;

        VelmorEditor editor (processor);
        ASSERT_TRUE (waitForUpdateCheck());
        ASSERT_NE (editor.updatePill, nullptr);
        EXPECT_EQ (editor.updatePill->getParentComponent(), &editor.rack);
        EXPECT_TRUE (editor.updatePill->isVisible());
        EXPECT_EQ (editor.updatePill->getOffer().version, nextRelease());

        // Scaling the window keeps it where it is in rack coordinates, the rack's last child.
        for (const auto width : { 750, 1125 })
        {
            // Keeps the 750 by 506 proportions: a width of 1125 gives a height of 759.
            editor.setSize (width, width * 506 / 750);
            const auto pillWidth = juce::jmax (92, editor.updatePill->getPreferredWidth());
            // The right edge stays at 740, so a wider text moves the left edge: 100 wide starts at
            // 640.
            EXPECT_EQ (editor.updatePill->getBounds(),
                       juce::Rectangle<int> (750 - 10 - pillWidth, 3, pillWidth, PresetBar::height - 6));
            EXPECT_EQ (editor.rack.getIndexOfChildComponent (editor.updatePill.get()),
                       editor.rack.getNumChildComponents() - 1);
        }
    }

    TEST (PillHosting, HiddenWithoutAnOffer)
    {
        // The running version itself is not newer, so it makes no offer.
        CachedOffer offer (makeFeedJson (VelmorProduct::version));
        VelmorProcessor processor;

        VelmorEditor editor (processor);
        ASSERT_TRUE (waitForUpdateCheck());
        EXPECT_FALSE (editor.updatePill->isVisible());
        EXPECT_EQ (editor.updatePill->getWidth(), 92); // "UPDATE 0.0.0" in Oswald is narrower than 92
    }

    TEST (PillHosting, ClosingTheEditorTakesThePillAndItsOverlay)
    {
        CachedOffer offer (makeFeedJson (nextRelease()));
        VelmorProcessor processor;

        auto editor = std::make_unique<VelmorEditor> (processor);
        ASSERT_TRUE (waitForUpdateCheck());
        editor->updatePill->openDetails();
        // SafePointers turn null when their component is deleted, so they can be read after the
        // editor is gone.
        juce::Component::SafePointer<juce::Component> overlay (editor->updatePill->getDetailsPanel());
        juce::Component::SafePointer<juce::Component> pill (editor->updatePill.get());
        ASSERT_NE (overlay.getComponent(), nullptr);
        EXPECT_EQ (overlay->getParentComponent(), editor.get());
        EXPECT_EQ (overlay->getBounds(), editor->getLocalBounds());

        editor.reset();
        EXPECT_EQ (overlay.getComponent(), nullptr);
        EXPECT_EQ (pill.getComponent(), nullptr);
    }
}
