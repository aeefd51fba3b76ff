#pragma once

#include "update/PillStyle.h"
#include "update/UpdateService.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bwupdate
{
    /** A small pill announcing a newer release; hidden whenever there is nothing to offer.
        Creating one asks the shared service to check if a check is due; a click opens the
        release notes over the whole window. */
    class UpdatePill : public juce::Component, public juce::SettableTooltipClient, public Service::Listener
    {
    public:
        UpdatePill (juce::String key, juce::String runningVersion, PillStyle pillStyle);
        ~UpdatePill() override;

        /** Re-reads the offer from the service and shows or hides the pill. */
        void refresh();

        /** Width the host should give the pill (its height is 20). */
        int getPreferredWidth() const;

        /** Opens the release notes over the top-level window. */
        void openDetails();

        const UpdateInfo& getOffer() const noexcept { return info; }
        juce::Component* getDetailsPanel() const noexcept { return detailsPanel.get(); }

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        void updateStateChanged() override;

    private:
        juce::String productKey;
        juce::String currentVersion;
        PillStyle style;
        UpdateInfo info;
        std::shared_ptr<Service> service;
        std::unique_ptr<juce::Component> detailsPanel; // the overlay's type is private to the pill

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdatePill)
    };
}
