#include "support/SilentProcessor.h"

#include <gtest/gtest.h>

#include "UpdateTestSupport.h"

#include <kit/BwEditorBase.h>

namespace
{
    struct FramedEditor : public BwEditorBase
    {
        FramedEditor (juce::AudioProcessor& p, int width, int height, bool declareSize = true)
            : BwEditorBase (p, "Velmor", "CASSETTE EMULATOR", RackTheme {})
        {
            if (declareSize)
                setBaseSize (width, height);
        }
    };

    TEST (PillHosting, ThePillSitsLeftOfTheStatusSlot)
    {
        CachedOffer offer (makeFeedJson ("1.0.1"));
        SilentProcessor processor;

        FramedEditor editor (processor, 750, 480);
        ASSERT_TRUE (waitForUpdateCheck());
        ASSERT_NE (editor.updatePill, nullptr);
        EXPECT_EQ (editor.updatePill->getParentComponent(), &editor.rack);
        EXPECT_TRUE (editor.updatePill->isVisible());
        EXPECT_EQ (editor.rack.getStatusArea(), juce::Rectangle<int> (652, 17, 54, 26));

        const auto width = juce::jmax (92, editor.updatePill->getPreferredWidth());
        EXPECT_EQ (editor.updatePill->getBounds(), juce::Rectangle<int> (642 - width, 20, width, 20));

        // Scaling the window keeps the pill where it is in rack coordinates.
        editor.setSize (1125, 720);
        EXPECT_EQ (editor.updatePill->getBounds(), juce::Rectangle<int> (642 - width, 20, width, 20));

        // A rack too narrow for its header: the slot keeps its size, the pill its distance.
        FramedEditor narrow (processor, 40, 480);
        EXPECT_EQ (narrow.rack.getStatusArea().getX(), 44 - 27);
        EXPECT_EQ (narrow.updatePill->getRight(), 44 - 27 - 10);
    }

    TEST (PillHosting, HiddenWithoutAnOfferAndUnplacedBeforeTheDesignSize)
    {
        CachedOffer offer (makeFeedJson ("1.0.0"));
        SilentProcessor processor;

        FramedEditor editor (processor, 750, 480);
        ASSERT_TRUE (waitForUpdateCheck());
        EXPECT_FALSE (editor.updatePill->isVisible());
        EXPECT_EQ (editor.updatePill->getWidth(), 92); // "UPDATE 0.0.0" in Oswald is narrower than 92

        FramedEditor unsized (processor, 750, 480, false);
        EXPECT_TRUE (unsized.updatePill->getBounds().isEmpty());
    }

    TEST (PillHosting, ClosingTheEditorTakesThePillAndItsOverlay)
    {
        CachedOffer offer (makeFeedJson ("1.0.1"));
        SilentProcessor processor;

        auto editor = std::make_unique<FramedEditor> (processor, 750, 480);
        ASSERT_TRUE (waitForUpdateCheck());
        editor->updatePill->openDetails();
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
