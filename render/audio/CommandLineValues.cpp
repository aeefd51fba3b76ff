/*
 * Turns option text into checked values. The number parsers share one path: the text is trimmed,
 * parsed as a plain decimal, then held to the range of the option, and a value outside it is
 * refused rather than clamped. Tape types are matched against the model's table of names, which
 * also supplies the choices listed in the error. The functions keep no state, and error is written
 * only on failure.
 */
#include "render/audio/CommandLineValues.h"

#include "model/ParameterTable.h"

#include <cmath>
#include <cstdlib>

std::string CommandLineValues::trimmed (const std::string& text)
{
    const auto first = text.find_first_not_of (" \t\r\n");

    if (first == std::string::npos)
        return {};

    // Both searches find something here, since a text of blanks has already returned. For " ab "
    // first is 1 and the last is 2, so 2 characters are kept.
    return text.substr (first, text.find_last_not_of (" \t\r\n") - first + 1);
}

std::string CommandLineValues::lowerCase (std::string text)
{
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z')
            c = (char) (c - 'A' + 'a');

    return text;
}

std::optional<double> CommandLineValues::parseNumber (const std::string& text)
{
    const auto t = trimmed (text);

    // strtod alone would also take "1e2", "0x10", "inf" and "nan"; allowing only these characters
    // shuts them out. At least one digit is required, so "-" and "." fail too.
    if (t.empty() || t.find_first_not_of ("0123456789.-+") != std::string::npos ||
        t.find_first_of ("0123456789") == std::string::npos)
        return std::nullopt;

    // One sign at most, one decimal point at most.
    const auto body = t.substr (t[0] == '+' || t[0] == '-' ? 1 : 0);

    // With no point both searches give npos and agree; "1.2.3" gives 1 and 3 and is refused.
    if (body.find_first_of ("+-") != std::string::npos || body.find ('.') != body.rfind ('.'))
        return std::nullopt;

    // The program never changes its locale from "C", so the point is the decimal point.
    const double value = std::strtod (t.c_str(), nullptr);

    // A string of digits too long for a double becomes infinity, which is refused here.
    return std::isfinite (value) ? std::optional<double> (value) : std::nullopt;
}

std::optional<float> CommandLineValues::parsePercent (const std::string& what, const std::string& text,
                                                      std::string& error)
{
    const auto value = parseNumber (text);

    if (! value.has_value() || *value < 0.0 || *value > 100.0)
    {
        error = what + ": expected a percentage from 0 to 100, got '" + text + "'";
        return std::nullopt;
    }

    return (float) *value;
}

std::optional<int> CommandLineValues::parseTapeType (const std::string& what, const std::string& text,
                                                     std::string& error)
{
    for (int t = 0; t < numTapeTypes; ++t)
        if (lowerCase (trimmed (text)) == lowerCase (tapeTypeNames[(size_t) t]))
            return t;

    error = what + ": unknown tape type '" + text + "' (use " + tapeTypeChoices() + ")";
    return std::nullopt;
}

std::string CommandLineValues::tapeTypeChoices()
{
    std::string names;
    for (int t = 0; t < numTapeTypes; ++t)
        names += std::string (t == 0                  ? ""
                              : t == numTapeTypes - 1 ? " or "
                                                      : ", ") +
                 lowerCase (tapeTypeNames[(size_t) t]);

    return names;
}

std::optional<int> CommandLineValues::parseBlockSize (const std::string& what, const std::string& text,
                                                      std::string& error)
{
    const auto n = parseNumber (text);

    // The range is checked before the cast to int, so the cast cannot overflow. "512.0" passes as
    // 512, while "0.5" fails the floor test.
    if (! n.has_value() || *n != std::floor (*n) || *n < 1.0 || *n > 65536.0)
    {
        error = what + ": expected a whole number of samples from 1 to 65536, got '" + text + "'";
        return std::nullopt;
    }

    return (int) *n;
}
