#include "kit/BwEditorBase.h"

#include "kit/BwAssets.h"

BwEditorBase::BwEditorBase (juce::AudioProcessor& audioProcessor, BwProduct productShown, const juce::String& subtitle,
                            const RackTheme& theme)
    : juce::AudioProcessorEditor (audioProcessor),
      product (std::move (productShown)),
      rack (product.name, subtitle, product.version, theme),
      tooltipWindow (this, 600)
{
    // In a plug-in the editor is the first of our windows: its texts, and the dialogs it
    // opens, take their default font from the kit.
    BwAssets::useKitTypefaceByDefault();

    if (&getLookAndFeel() != &kitLookAndFeel)
        setLookAndFeel (&kitLookAndFeel);

    setOpaque (true);
    addAndMakeVisible (rack);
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
    applyScaleRange();

    if (auto* sizeConstrainer = getConstrainer())
        sizeConstrainer->setFixedAspectRatio ((double) width / (double) height);

    setSize (width, height);
}

void BwEditorBase::setScaleRange (float minimum, float maximum)
{
    minScale = juce::jmax (1.0f, minimum);
    maxScale = juce::jmax (minScale, maximum);

    if (baseWidth > 0 && baseHeight > 0)
    {
        applyScaleRange();
        setSize (juce::roundToInt ((float) baseWidth * minScale), juce::roundToInt ((float) baseHeight * minScale));
    }
}

void BwEditorBase::applyScaleRange()
{
    setResizeLimits (juce::roundToInt ((float) baseWidth * minScale), juce::roundToInt ((float) baseHeight * minScale),
                     juce::roundToInt ((float) baseWidth * maxScale), juce::roundToInt ((float) baseHeight * maxScale));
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
}

void BwEditorBase::timerCallback()
{
    onTick();
}
