#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace EditorTestSupport
{
    // A mouse event as JUCE delivers it to a component: position, press position and clicks.
    inline juce::MouseEvent mouseAt (juce::Component& target, juce::Point<float> position, juce::Point<float> pressedAt,
                                     int clicks = 1, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now,
                                 pressedAt, now, clicks, position != pressedAt);
    }

    inline juce::MouseEvent mouseAt (juce::Component& target, juce::Point<float> position)
    {
        return mouseAt (target, position, position);
    }

    // Renders a component (and its children) into an image at the given scale.
    inline juce::Image snapshot (juce::Component& c, float scale = 1.0f)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), true, scale);
    }

    inline float colourDistance (juce::Colour a, juce::Colour b)
    {
        return (float) (std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) +
                        std::abs (a.getBlue() - b.getBlue()));
    }

    // Centroid of the pixels within tolerance of a colour; (-1, -1) when there are none.
    inline juce::Point<float> centroidOf (const juce::Image& image, juce::Colour colour, float tolerance,
                                          int* count = nullptr)
    {
        double sx = 0, sy = 0;
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (colourDistance (image.getPixelAt (x, y), colour) <= tolerance)
                {
                    sx += x + 0.5;
                    sy += y + 0.5;
                    ++n;
                }
        if (count != nullptr)
            *count = n;
        return n == 0 ? juce::Point<float> (-1.0f, -1.0f) : juce::Point<float> ((float) (sx / n), (float) (sy / n));
    }

    // Pumps the message loop, so asynchronous updates arrive.
    inline void pumpMessages (int milliseconds = 20)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }
}
