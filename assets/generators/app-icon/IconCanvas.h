#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// What the icon is drawn with: filled and stroked paths, colours or linear gradients, and
// clipping. One drawing goes to pixels (RasterCanvas) or to SVG (SvgCanvas), so the scalable
// icon and the bitmaps cannot drift apart.
class IconCanvas
{
public:
    virtual ~IconCanvas() = default;

    virtual void fill (const juce::Path& path, const juce::FillType& fill) = 0;
    virtual void stroke (const juce::Path& path, float width, const juce::FillType& fill) = 0;

    // Everything drawn until the matching popClip is clipped to the path.
    virtual void pushClip (const juce::Path& path) = 0;
    virtual void popClip() = 0;
};

// Draws into a JUCE graphics context (its transform scales the icon's grid to pixels).
class RasterCanvas final : public IconCanvas
{
public:
    explicit RasterCanvas (juce::Graphics& g);

    void fill (const juce::Path& path, const juce::FillType& fill) override;
    void stroke (const juce::Path& path, float width, const juce::FillType& fill) override;
    void pushClip (const juce::Path& path) override;
    void popClip() override;

private:
    juce::Graphics& g;
};

// Collects the drawing as an SVG document in the icon's own units.
class SvgCanvas final : public IconCanvas
{
public:
    explicit SvgCanvas (float gridSize);

    void fill (const juce::Path& path, const juce::FillType& fill) override;
    void stroke (const juce::Path& path, float width, const juce::FillType& fill) override;
    void pushClip (const juce::Path& path) override;
    void popClip() override;

    juce::String document() const;

private:
    juce::String paint (const juce::FillType& fill);

    float grid;
    juce::String definitions, body;
    int nextId = 0;
    int openGroups = 0;
};
