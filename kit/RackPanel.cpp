/*
 * Lays out and draws the fixed frame around an editor: two side pieces, the face between them and
 * a header strip. Horizontal positions start from sideWidth(), and header() turns them into the
 * strip that the title area, the status area and drawPanel() share, so a change there moves all
 * three together. Painting goes through a cached image, which drawPanel() fills. The separator and
 * the tops of the header texts use fixed offsets instead, and have to be moved by hand if the
 * header's top or height changes.
 */
#include "kit/RackPanel.h"

#include "kit/BwAssets.h"
#include "kit/BwDraw.h"
#include "kit/BwJuceCompat.h"

namespace
{
    // The ear text is upper-cased, so repair it first: upper-casing misread bytes can turn them
    // into characters that no longer spell valid UTF-8.
    juce::String makeModelLine (const juce::String& title, const juce::String& version)
    {
        const auto name = BwDraw::repairText (BwDraw::collapseLetterSpacing (title)).toUpperCase();
        return version.isEmpty() ? name : name + "   v" + version;
    }
} // namespace

// modelLine is built from the title member, so title has to stay declared before it in the class.
RackPanel::RackPanel (const juce::String& titleText, const juce::String& subtitleText, const juce::String& version,
                      const RackTheme& rackTheme)
    : title (BwDraw::collapseLetterSpacing (titleText)),
      subtitle (BwDraw::collapseLetterSpacing (subtitleText)),
      brand ("KORVALUX"),
      modelLine (makeModelLine (title, version)),
      theme (rackTheme)
{
    // Opaque is a promise that the whole area gets painted; drawPanel() keeps it by starting with
    // a solid fill.
    setOpaque (true);
    // Clicks pass through the frame itself, while its children still receive theirs.
    setInterceptsMouseClicks (false, true);
}

void RackPanel::paint (juce::Graphics& g)
{
    BwDraw::paintCached (g, { 0, 0, getWidth(), getHeight() }, true, cache, cacheScale,
                         [this] (juce::Graphics& cg) { drawPanel (cg); });
}

// Insets the face by 14 px on each side and 10 px at the top. A 600 px wide panel with metal ears
// has a 540 px face, so the header starts at x 44 and is 512 px wide. Both sizes stop at 0 on a
// tiny panel.
RackPanel::Header RackPanel::header() const noexcept
{
    const auto e = sideWidth();
    const auto cw = juce::jmax (0, juce::jmax (0, getWidth() - 2 * e) - 28);
    const auto ch = juce::jmax (0, juce::jmax (0, getHeight()) - 10);
    return { e + 14, 10, cw, juce::jmin (ch, 40) };
}

juce::Rectangle<int> RackPanel::getPanelArea() const
{
    const auto e = sideWidth();
    return { e, 0, juce::jmax (0, getWidth() - 2 * e), juce::jmax (0, getHeight()) };
}

juce::Rectangle<int> RackPanel::getTitleArea() const
{
    const auto h = header();
    return { h.x, h.y, h.width - juce::jmin (h.width, 64), h.height };
}

// The slot keeps its size even when the header is smaller, and is then centred on it: a 30 px wide
// header puts it 12 px left of the header's start. In a 512 px header starting at x 44 it begins
// at 502, 10 px after the title area ends.
juce::Rectangle<int> RackPanel::getStatusArea() const
{
    const auto h = header();
    const auto s = juce::jmin (h.width, 54);
    return { h.x + h.width - s + (s - 54) / 2, h.y + (h.height - 26) / 2, 54, 26 };
}

void RackPanel::drawPanel (juce::Graphics& g)
{
    const auto width = getWidth(), height = getHeight(), e = sideWidth();
    const auto light = BwDraw::isLightPanel (theme.panelTop);
    const auto faceWidth = juce::jmax (0, width - 2 * e);

    g.fillAll (juce::Colour (0xff0a0a0b));

    BwDraw::panelFace (g, juce::Rectangle<int> (e, 0, faceWidth, juce::jmax (0, height)).toFloat(), theme, 2.0f);

    const juce::Rectangle<float> leftSide (0.0f, 0.0f, (float) e, (float) height);
    const juce::Rectangle<float> rightSide ((float) (width - e), 0.0f, (float) e, (float) height);

    if (theme.woodSides)
    {
        BwDraw::woodCheek (g, leftSide, true);
        BwDraw::woodCheek (g, rightSide, false);
    }
    else
    {
        BwDraw::rackEar (g, leftSide, theme, true, brand, true);
        BwDraw::rackEar (g, rightSide, theme, false, modelLine, false);
    }

    // Header title: only as wide as its text, so the subtitle follows right after it.
    const auto h = header();
    const auto x0 = (float) h.x, hh = (float) h.height;
    const auto titleWidth = (float) (h.width - juce::jmin (h.width, 64));

    const auto font = BwAssets::bebasNeue (juce::jmin (hh * 0.78f, 30.0f)).withExtraKerningFactor (0.04f);
    const auto text = BwDraw::repairText (title).toUpperCase();
    // Title and subtitle share titleWidth; remaining and xa track how much is left and where it
    // starts. With 448 px and a 100 px text, w1 is 104, the gap takes 12, and the subtitle gets
    // 330 px after its 2 px inset.
    const auto w1 = juce::jmin (titleWidth, BwCompat::stringWidth (font, text) + 4.0f);
    auto remaining = titleWidth - w1;
    auto xa = x0 + w1;

    // A copy 1 px lower gives the letters an edge, so it has to be drawn before the title that
    // covers the rest of it.
    g.setColour (light ? juce::Colours::white.withAlpha ((juce::uint8) 0x80)
                       : juce::Colours::black.withAlpha ((juce::uint8) 0x99));
    g.setFont (font);
    g.drawText (text, juce::Rectangle<float> (x0, 11.0f, w1, hh), juce::Justification::centredLeft, false);

    g.setColour (theme.titleColour);
    g.drawText (text, juce::Rectangle<float> (x0, 10.0f, w1, hh), juce::Justification::centredLeft, false);

    if (subtitle.isNotEmpty())
    {
        const auto gap = juce::jmin (remaining, 12.0f);
        xa += gap;
        remaining -= gap;

        // The divider stands in the middle of a full 12 px gap and is centred on the header's
        // height: at 40 px it runs from y 23 to 37.
        g.setColour (theme.subtitleColour.withAlpha ((juce::uint8) 0x99));
        g.fillRect (juce::Rectangle<float> (xa - 6.0f, hh * 0.5f + 3.0f, 1.0f, 14.0f));

        BwDraw::engravedText (g, BwDraw::repairText (subtitle).toUpperCase(),
                              { xa + 2.0f, 12.0f, juce::jmax (0.0f, remaining - 2.0f), hh }, theme.subtitleColour,
                              BwAssets::oswald (11.0f), juce::Justification::centredLeft, light, 0.14f);
    }

    // Engraved separator: a dark groove with a lit lower edge.
    const auto lineWidth = (float) (faceWidth - 28);

    // On a face of 28 px or less the width is zero or negative, and the separator is left out.
    if (lineWidth > 0.0f)
    {
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) (light ? 46 : 128)));
        g.fillRect (juce::Rectangle<float> (x0, 53.0f, lineWidth, 1.0f));

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (light ? 128 : 15)));
        g.fillRect (juce::Rectangle<float> (x0, 54.0f, lineWidth, 1.0f));
    }
}
