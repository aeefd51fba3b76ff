#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace KitTestHelpers
{
    // Runs draw on a cleared ARGB image of w x h logical units at the given pixel scale.
    inline juce::Image paintInto (int w, int h, float scale, const std::function<void (juce::Graphics&)>& draw,
                                  juce::Colour background = juce::Colours::transparentBlack)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) w * scale),
                           juce::roundToInt ((float) h * scale), true);
        juce::Graphics g (image);
        g.fillAll (background);
        g.addTransform (juce::AffineTransform::scale (scale));
        draw (g);
        return image;
    }

    // A component painted with its children, as the screen would show it, at a pixel scale.
    inline juce::Image snapshot (juce::Component& c, float scale = 1.0f)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), true, scale);
    }

    inline bool sameColour (juce::Colour a, juce::Colour b, int tolerance = 0)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance &&
               std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
    }

    inline bool sameImages (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }

    // Number of pixels that differ from the colour at all.
    inline int countDifferent (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        int n = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y) != colour)
                    ++n;

        return n;
    }

    // The Latin-1 reading of a string's UTF-8 bytes: one character per byte.
    inline juce::String misread (const char* utf8Text)
    {
        juce::String s;
        for (auto* p = utf8Text; *p != 0; ++p)
            s += juce::String::charToString ((juce::juce_wchar) (unsigned char) *p);
        return s;
    }
} // namespace KitTestHelpers

// gtest prints colours readably.
namespace juce
{
    inline void PrintTo (const Colour& c, std::ostream* os)
    {
        *os << c.toDisplayString (true);
    }
} // namespace juce
