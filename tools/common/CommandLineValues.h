#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Values as both command-line tools accept them, so that velmor-render's options and
// velmor-host's NAME=VALUE assignments agree. Each returns an empty value and sets error (a
// sentence starting with what was asked for) when the text is not acceptable.
namespace CommandLineValues
{
    // A plain decimal number: "50", "12.5"; not "50%", "1e2", "nan" or "".
    std::optional<double> parseNumber (const juce::String& text);

    // wobble, wear, mix and drive: a percentage from 0 to 100.
    std::optional<float> parsePercent (const juce::String& what, const juce::String& text, juce::String& error);

    // The tape type by name in any case; the result is its index in tapeTypeNames.
    std::optional<int> parseTapeType (const juce::String& what, const juce::String& text, juce::String& error);

    // The tape types as the options take them: "ferric, chrome or metal".
    juce::String tapeTypeChoices();

    // A processing block size from 1 to 65536 samples.
    std::optional<int> parseBlockSize (const juce::String& what, const juce::String& text, juce::String& error);
}
