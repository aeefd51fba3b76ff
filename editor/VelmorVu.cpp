/*
 * Turns a polled level into a moving needle on a drawn dial. Each timer tick asks the source for a
 * level, maps it to a position from 0 to 1 and moves the smoothed needle part of the way there. A
 * repaint is requested only when the needle has moved visibly since the last paint, which records
 * the position it drew.
 */
#include "editor/VelmorVu.h"

#include <cmath>

namespace
{
    // Share of the remaining distance covered per tick, so the needle's speed also depends on the
    // timer interval. From 0 towards 1 it reaches 0.45, then 0.6975; from 1 towards 0 it drops to
    // 0.82, then 0.6724.
    constexpr float riseRate = 0.45f;
    constexpr float fallRate = 0.18f;

    // A needle step below this is far under a pixel at any window size: no repaint needed.
    constexpr float visibleStep = 1.0e-4f;
}

VelmorVu::VelmorVu (std::function<float()> source)
    : levelSource (std::move (source))
{
    // Polling starts here, so whatever the source refers to must stay alive as long as the meter
    // does.
    startTimer (33);
}

void VelmorVu::setLabel (juce::String newLabel)
{
    label = std::move (newLabel);
    repaint();
}

float VelmorVu::targetPosition (float linearLevel)
{
    // Zero, negative and NaN levels fail the comparison and get the -60 dB floor, which keeps them
    // away from the logarithm.
    const auto dB = linearLevel > 0.0f ? juce::jmax (-60.0f, 20.0f * std::log10 (linearLevel)) : -60.0f;
    // -28 dB is the left stop and +2 dB the right: a level of 0.1 (-20 dB) gives 8 / 30 = 0.27,
    // and 1.0 (0 dB) gives 0.93.
    return juce::jlimit (0.0f, 1.0f, (dB + 28.0f) / 30.0f);
}

void VelmorVu::timerCallback()
{
    const auto target = targetPosition (levelSource ? levelSource() : 0.0f);

    if (target > level)
        level += (target - level) * riseRate;
    else
        level += (target - level) * fallRate;

    // The meters tick 30 times a second for the editor's whole life; a needle at rest
    // costs nothing.
    if (std::abs (level - drawnLevel) >= visibleStep)
        repaint();
}

void VelmorVu::paint (juce::Graphics& g)
{
    drawnLevel = level;

    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    // The needle's pivot lies below the component, at 1.55 heights, so only the upper part of its
    // swing shows. The arc peaks at 1.55 - 1.25 = 0.3 heights from the top.
    const auto cx = 0.5f * width;
    const auto cy = 1.55f * height;
    const auto radius = 1.25f * height;

    auto pointAt = [&] (float t, float distance)
    {
        // t = 0 is -128 degrees, 0.5 is -90 (straight up) and 1 is -52, symmetrical about the
        // centre.
        const auto theta = juce::degreesToRadians (76.0f * t - 128.0f);
        return juce::Point<float> (cx + distance * std::cos (theta), cy + distance * std::sin (theta));
    };

    g.setColour (juce::Colour (0xfff2f0e3));
    g.fillRoundedRectangle (1.0f, 1.0f, juce::jmax (width - 2.0f, 0.0f), juce::jmax (height - 2.0f, 0.0f),
                            0.1f * height);

    g.setColour (juce::Colour (0xbf000000));
    g.drawRoundedRectangle (2.0f, 2.0f, juce::jmax (width - 4.0f, 0.0f), juce::jmax (height - 4.0f, 0.0f),
                            0.1f * height, juce::jmax (0.012f * width, 1.5f));

    juce::Path redZone;
    for (int i = 0; i <= 12; ++i)
    {
        const auto p = pointAt (0.78f + (float) i * 0.22f / 12.0f, radius + 0.1f * height);
        if (i == 0)
            redZone.startNewSubPath (p);
        else
            redZone.lineTo (p);
    }
    g.setColour (juce::Colour (0xffc21f12));
    g.strokePath (redZone, juce::PathStrokeType (juce::jmax (0.045f * height, 2.0f), juce::PathStrokeType::mitered,
                                                 juce::PathStrokeType::butt));

    for (int j = 0; j <= 6; ++j)
    {
        const auto t = (float) j / 6.0f;
        // Of the seven marks, the last two are red: 4/6 = 0.67 stays black, 5/6 = 0.83 does not.
        g.setColour (t > 0.76f ? juce::Colour (0xffc21f12) : juce::Colour (0xb8000000));
        g.drawLine (juce::Line<float> (pointAt (t, radius), pointAt (t, radius + 0.09f * height)),
                    juce::jmax (0.014f * width, 1.6f));
    }

    g.setColour (juce::Colour (0xff4a443a));
    g.setFont (useCustomFont ? font.withHeight (0.12f * height) : BwCompat::defaultSansFont (0.12f * height));
    const std::pair<const char*, float> numbers[] = { { "-20", 0.0f }, { "0", 0.78f }, { "+3", 1.0f } };
    for (const auto& [text, t] : numbers)
    {
        const auto centre = pointAt (t, radius + 0.2f * height);
        g.drawText (text, juce::Rectangle<float> (0.24f * width, 0.16f * height).withCentre (centre),
                    juce::Justification::centred, false);
    }

    g.setColour (juce::Colour (0xe6000000));
    // The level is a public member, so it is clamped again to keep the needle on the dial.
    g.drawLine (juce::Line<float> ({ cx, cy }, pointAt (juce::jlimit (0.0f, 1.0f, level), radius + 0.07f * height)),
                juce::jmax (0.028f * width, 2.0f));

    g.setColour (juce::Colour (0xff6a6358));
    const auto captionFont =
        useCustomFont ? font.withHeight (0.18f * height) : BwCompat::defaultSansFont (0.18f * height, juce::Font::bold);
    // This font also serves the label below.
    g.setFont (captionFont);
    g.drawText ("VU", juce::Rectangle<float> (0.14f * width, 0.66f * height, 0.34f * width, 0.2f * height),
                juce::Justification::centredRight, false);

    if (label.isNotEmpty())
    {
        g.setColour (juce::Colour (0xff8a8172));
        g.drawText (label, juce::Rectangle<float> (0.54f * width, 0.66f * height, 0.34f * width, 0.2f * height),
                    juce::Justification::centredLeft, false);

        g.setColour (juce::Colour (0x80000000));
        g.drawLine (0.5f * width, 0.66f * height, 0.5f * width, 0.86f * height, 1.2f);
    }
}
