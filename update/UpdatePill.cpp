#include "update/UpdatePill.h"

#include "update/DetailsPanel.h"

namespace bwupdate
{
    UpdatePill::UpdatePill (juce::String key, juce::String runningVersion, PillStyle pillStyle)
        : productKey (std::move (key)),
          currentVersion (std::move (runningVersion)),
          style (std::move (pillStyle)),
          service (Service::getShared())
    {
        // Registered before the check starts, so its result is not missed. The refresh at the end
        // shows an offer the service already holds from an earlier pill, without waiting for the
        // check.
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        setVisible (false);
        service->addListener (this);
        service->checkIfDue();
        refresh();
    }

    UpdatePill::~UpdatePill()
    {
        // The overlay goes while the pill is still whole. The service is released last, since this
        // may be its final holder and would then destroy it.
        detailsPanel.reset();
        service->removeListener (this);
        service.reset();
    }

    void UpdatePill::refresh()
    {
        info = service->findUpdate (productKey, currentVersion);

        if (info.isValid())
            setTooltip (info.name + " " + info.version + " is available (you have " + currentVersion +
                        "). Click for details.");

        setVisible (info.isValid());
        repaint();
    }

    void UpdatePill::updateStateChanged()
    {
        refresh();
    }

    int UpdatePill::getPreferredWidth() const
    {
        // Without an offer, a placeholder version gives the host a plausible width to reserve.
        const auto text = style.label + " " + (info.isValid() ? info.version : juce::String ("0.0.0"));

        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (style.font.withHeight (12.4f), text, 0.0f, 0.0f);
        return juce::roundToInt (glyphs.getBoundingBox (0, -1, true).getWidth()) + 20;
    }

    void UpdatePill::mouseEnter (const juce::MouseEvent&)
    {
        repaint();
    }

    void UpdatePill::mouseExit (const juce::MouseEvent&)
    {
        repaint();
    }

    void UpdatePill::mouseUp (const juce::MouseEvent& e)
    {
        // A press dragged off the pill is not a click.
        const auto p = e.position;

        if (p.x >= 0.0f && p.y >= 0.0f && p.x < (float) getWidth() && p.y < (float) getHeight())
            openDetails();
    }

    void UpdatePill::paint (juce::Graphics& g)
    {
        if (! info.isValid())
            return;

        const auto w1 = (float) juce::jmax (getWidth() - 1, 0);
        const auto h1 = (float) juce::jmax (getHeight() - 1, 0);

        g.setColour (isMouseOver() ? style.pillColour.brighter (0.15f) : style.pillColour);
        // The radius is capped at half the height: a pill 20 high has h1 = 19, so at most 9.5.
        g.fillRoundedRectangle (0.5f, 0.5f, w1, h1, juce::jmin (h1 * 0.5f, style.cornerRadius));

        g.setColour (style.pillTextColour);
        // At height 20 this gives at most 19 * 0.62 = 11.78, just under the 12.4 used for
        // measuring, so the text fits the preferred width.
        g.setFont (
            style.font.withHeight (juce::jlimit (0.1f, 10000.0f, juce::jmin (h1 * 0.62f, style.font.getHeight()))));
        g.drawFittedText (style.label + " " + info.version,
                          { 4, 0, juce::jmax (getWidth() - 8, 0), juce::jmax (getHeight(), 0) },
                          juce::Justification::centred, 1, 0.7f);
    }

    void UpdatePill::openDetails()
    {
        if (! info.isValid() || getParentComponent() == nullptr)
            return;

        // Over the whole window, but not over a window's own title bar: its close button
        // must still quit while the overlay is open.
        auto* window = getTopLevelComponent();

        if (auto* frame = dynamic_cast<juce::ResizableWindow*> (window))
            if (auto* content = frame->getContentComponent())
                window = content;

        // The close callback runs a turn later; by then a newer overlay may have replaced the
        // one that closed, and that one must stay.
        auto closing = std::make_shared<juce::Component*> (nullptr);
        juce::Component::SafePointer<UpdatePill> self (this);

        auto panel = std::make_unique<DetailsPanel> (
            info, currentVersion, style,
            [self, closing]
            {
                if (self != nullptr && self->detailsPanel.get() == *closing)
                    self->detailsPanel.reset();
            },
            [self]
            {
                if (self != nullptr)
                    self->refresh();
            });

        *closing = panel.get();
        panel->setVisible (true);
        window->addChildComponent (*panel); // added last: in front of the window's other children
        // The card is as large as the pill is drawn: in a window scaled as a whole, it scales
        // with the rest, and it covers the window at that scale.
        const auto drawn = window->getLocalArea (this, getLocalBounds().toFloat());
        const auto scale = getWidth() > 0 ? juce::jlimit (0.25f, 8.0f, drawn.getWidth() / (float) getWidth()) : 1.0f;
        panel->setBounds (0, 0, juce::roundToInt ((float) window->getWidth() / scale),
                          juce::roundToInt ((float) window->getHeight() / scale));
        panel->setTransform (juce::AffineTransform::scale (scale));
        panel->toFront (true);
        detailsPanel = std::move (panel);
    }
}
