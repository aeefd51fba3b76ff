#include "BwEditorBase.h"

#include "BwAssets.h"
#include "BwPalette.h"

#include <update/BuildSettings.h>

BwEditorBase::BwEditorBase (juce::AudioProcessor& audioProcessor, juce::String title, juce::String subtitle,
                            const RackTheme& theme)
    : juce::AudioProcessorEditor (audioProcessor),
      rack (std::move (title), std::move (subtitle), theme),
      tooltipWindow (this, 600)
{
    if (&getLookAndFeel() != &kitLookAndFeel)
        setLookAndFeel (&kitLookAndFeel);

    setOpaque (true);
    addAndMakeVisible (rack);

    // Header extras (children of `rack`, placed relative to rack.getStatusArea()) are
    // created here, before the tick starts. Creating the pill starts an update check when one is due.
    bwupdate::PillStyle pillStyle;
    pillStyle.pillColour = BwPalette::accent;
    pillStyle.pillTextColour = BwPalette::white;
    pillStyle.panelColour = BwPalette::windowBackground;
    pillStyle.panelTextColour = BwPalette::primaryText;
    pillStyle.dimTextColour = juce::Colour (0xff8e8e93);
    pillStyle.accentColour = BwPalette::accent;
    pillStyle.font = BwAssets::oswald (11.0f);
    pillStyle.cornerRadius = 3.0f;

    updatePill = std::make_unique<bwupdate::UpdatePill> (bwupdate::thisProductKey, bwupdate::thisProductVersion,
                                                         std::move (pillStyle));
    rack.addChildComponent (*updatePill);

    startTimer (tickIntervalMs);
}

BwEditorBase::~BwEditorBase()
{
    stopTimer();

    // No child may refer to kitLookAndFeel once it is gone.
    setLookAndFeel (nullptr);
}

void BwEditorBase::setBaseSize (int width, int height)
{
    baseWidth = width;
    baseHeight = height;

    setResizable (true, true);
    setResizeLimits (juce::roundToInt ((float) width * minScale), juce::roundToInt ((float) height * minScale),
                     juce::roundToInt ((float) width * maxScale), juce::roundToInt ((float) height * maxScale));

    if (auto* sizeConstrainer = getConstrainer())
        sizeConstrainer->setFixedAspectRatio ((double) width / (double) height);

    setSize (width, height);
}

void BwEditorBase::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff191613));
}

void BwEditorBase::resized()
{
    if (baseWidth <= 0 || baseHeight <= 0)
        return;

    // Only the width counts; the aspect ratio keeps the height in step. Below the minimum the
    // rack keeps its size and is clipped rather than shrunk.
    const auto ratio = (float) getWidth() / (float) baseWidth;
    scale = minScale > ratio ? minScale : juce::jmin (maxScale, ratio);

    rack.setTransform ({});
    rack.setBounds (0, 0, baseWidth, baseHeight);
    rack.setTransform (juce::AffineTransform::scale (scale));

    // Header extras are placed here, in rack coordinates, after the rack is scaled.
    if (updatePill != nullptr)
    {
        // Ends 10 px left of the status slot, centred on it vertically.
        const auto slot = rack.getStatusArea();
        const auto pillWidth = juce::jmax (92, updatePill->getPreferredWidth());
        updatePill->setBounds (slot.getX() - 10 - pillWidth, slot.getY() + 3, pillWidth, 20);
    }
}

void BwEditorBase::timerCallback()
{
    onTick();
}
