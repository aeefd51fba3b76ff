/*
 * Turns option text into checked values. The percentage and block-size readers add their own
 * limits to parseNumber, so both inherit its refusal of exponents and units; tape types are looked
 * up in the name table instead. parseNumber only returns an empty value, so the callers that
 * report an error write the sentence themselves.
 */
#include "CommandLineValues.h"

#include "processor/ParameterTable.h"

#include <cmath>

std::optional<double> CommandLineValues::parseNumber (const juce::String& text)
{
    const auto t = text.trim();

    if (t.isEmpty() || ! t.containsOnly ("0123456789.-+") || t.indexOfAnyOf ("0123456789") < 0)
        return std::nullopt;

    // One sign at most, one decimal point at most.
    const auto body = t.substring (t[0] == '+' || t[0] == '-' ? 1 : 0);

    // With a leading sign cut off, any sign left is a second or misplaced one, as in "--5" or
    // "5-3". "1.2.3" fails because its first and last points differ; without a point both searches
    // give -1 and agree.
    if (body.containsAnyOf ("+-") || body.indexOfChar ('.') != body.lastIndexOfChar ('.'))
        return std::nullopt;

    const auto value = t.getDoubleValue();
    return std::isfinite (value) ? std::optional<double> (value) : std::nullopt;
}

std::optional<float> CommandLineValues::parsePercent (const juce::String& what, const juce::String& text,
                                                      juce::String& error)
{
    const auto value = parseNumber (text);

    if (! value.has_value() || *value < 0.0 || *value > 100.0)
    {
        error = what + ": expected a percentage from 0 to 100, got '" + text + "'";
        return std::nullopt;
    }

    return (float) *value;
}

std::optional<int> CommandLineValues::parseTapeType (const juce::String& what, const juce::String& text,
                                                     juce::String& error)
{
    for (int t = 0; t < numTapeTypes; ++t)
        if (text.trim().equalsIgnoreCase (tapeTypeNames[(size_t) t]))
            return t;

    error = what + ": unknown tape type '" + text + "' (use " + tapeTypeChoices() + ")";
    return std::nullopt;
}

juce::String CommandLineValues::tapeTypeChoices()
{
    juce::String names;
    for (int t = 0; t < numTapeTypes; ++t)
        names << (t == 0                  ? ""
                  : t == numTapeTypes - 1 ? " or "
                                          : ", ")
              << juce::String (tapeTypeNames[(size_t) t]).toLowerCase();

    return names;
}

std::optional<int> CommandLineValues::parseBlockSize (const juce::String& what, const juce::String& text,
                                                      juce::String& error)
{
    const auto n = parseNumber (text);

    // "12.0" passes and "12.5" does not. The range is tested before the cast below, so the value
    // fits an int.
    if (! n.has_value() || *n != std::floor (*n) || *n < 1.0 || *n > 65536.0)
    {
        error = what + ": expected a whole number of samples from 1 to 65536, got '" + text + "'";
        return std::nullopt;
    }

    return (int) *n;
}
