#pragma once

#include <optional>
#include <string>

// Values as both command-line tools accept them, so that velmor-render's options and
// velmor-host's NAME=VALUE assignments agree. Each returns an empty value and sets error (a
// sentence starting with what was asked for) when the text is not acceptable. Plain C++:
// velmor-render links no framework.
namespace CommandLineValues
{
    // A plain decimal number: "50", "12.5"; not "50%", "1e2", "nan" or "".
    std::optional<double> parseNumber (const std::string& text);

    // wobble, wear, mix and drive: a percentage from 0 to 100.
    std::optional<float> parsePercent (const std::string& what, const std::string& text, std::string& error);

    // The tape type by name in any case; the result is its index in tapeTypeNames.
    std::optional<int> parseTapeType (const std::string& what, const std::string& text, std::string& error);

    // The tape types as the options take them: "ferric, chrome or metal".
    std::string tapeTypeChoices();

    // A processing block size from 1 to 65536 samples.
    std::optional<int> parseBlockSize (const std::string& what, const std::string& text, std::string& error);

    // Text without the blanks at either end.
    std::string trimmed (const std::string& text);

    // ASCII letters in lower case.
    std::string lowerCase (std::string text);
}
