#pragma once

// The few places where the kit needs a newer JUCE than the 7.0.5 we build against.
// Everything version-dependent lives here, so the rest of the code reads the same either way.

#include <juce_graphics/juce_graphics.h>

namespace BwCompat
{
#if JUCE_MAJOR_VERSION >= 8

    using FontOptions = juce::FontOptions;

    inline juce::Font makeFont (const FontOptions& options)
    {
        return juce::Font (options);
    }

    inline float stringWidth (const juce::Font& font, const juce::String& text)
    {
        return juce::GlyphArrangement::getStringWidth (font, text);
    }

#else

    // A font description in the style of JUCE 8's FontOptions: start from the defaults and
    // change only what is named. Turn it into a Font with makeFont().
    class FontOptions
    {
    public:
        FontOptions() = default;
        explicit FontOptions (float fontHeight)
            : height (fontHeight)
        {
        }

        FontOptions withName (const juce::String& x) const
        {
            auto c = *this;
            c.name = x;
            return c;
        }
        FontOptions withStyle (const juce::String& x) const
        {
            auto c = *this;
            c.style = x;
            return c;
        }
        FontOptions withHeight (float x) const
        {
            auto c = *this;
            c.height = x;
            return c;
        }
        FontOptions withKerningFactor (float x) const
        {
            auto c = *this;
            c.kerning = x;
            return c;
        }
        FontOptions withHorizontalScale (float x) const
        {
            auto c = *this;
            c.horizontalScale = x;
            return c;
        }
        FontOptions withTypeface (juce::Typeface::Ptr x) const
        {
            auto c = *this;
            c.typeface = std::move (x);
            return c;
        }

        const juce::String& getName() const noexcept { return name; }
        const juce::String& getStyle() const noexcept { return style; }
        float getHeight() const noexcept { return height; }
        float getKerningFactor() const noexcept { return kerning; }
        float getHorizontalScale() const noexcept { return horizontalScale; }
        const juce::Typeface::Ptr& getTypeface() const noexcept { return typeface; }

    private:
        juce::String name, style;
        float height = 15.0f, kerning = 0.0f, horizontalScale = 1.0f;
        juce::Typeface::Ptr typeface;
    };

    inline juce::Font makeFont (const FontOptions& options)
    {
        juce::Font font =
            options.getTypeface() != nullptr ? juce::Font (options.getTypeface()) : juce::Font (options.getHeight());

        if (options.getTypeface() == nullptr)
        {
            if (options.getName().isNotEmpty())
                font.setTypefaceName (options.getName());

            if (options.getStyle().isNotEmpty())
                font.setTypefaceStyle (options.getStyle());
        }

        font.setHeight (options.getHeight());

        if (options.getKerningFactor() != 0.0f)
            font.setExtraKerningFactor (options.getKerningFactor());

        if (options.getHorizontalScale() != 1.0f)
            font.setHorizontalScale (options.getHorizontalScale());

        return font;
    }

    // Width of one line of text as laid out for drawing: the bounding box of its glyphs,
    // trailing white space included.
    inline float stringWidth (const juce::Font& font, const juce::String& text)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        return glyphs.getBoundingBox (0, -1, true).getWidth();
    }

#endif

    // The default sans-serif or monospaced face at a height, in a style (Font::bold etc.).
    inline juce::Font defaultSansFont (float height, int styleFlags = juce::Font::plain)
    {
        return juce::Font (makeFont (FontOptions (height).withName (juce::Font::getDefaultSansSerifFontName()))
                               .withStyle (styleFlags));
    }

    inline juce::Font defaultMonospacedFont (float height, int styleFlags = juce::Font::plain)
    {
        return juce::Font (makeFont (FontOptions (height).withName (juce::Font::getDefaultMonospacedFontName()))
                               .withStyle (styleFlags));
    }

    // A typeface from font-file bytes, or null if the bytes are not a usable font. JUCE 7's
    // FreeType backend crashes on bytes FreeType cannot open, so they are checked first.
    juce::Typeface::Ptr typefaceFromMemory (const void* data, size_t size);

    // Physical pixels per logical unit of a graphics context (its transform's geometric mean).
    inline float physicalPixelScale (juce::Graphics& g)
    {
        return g.getInternalContext().getPhysicalPixelScaleFactor();
    }
} // namespace BwCompat
