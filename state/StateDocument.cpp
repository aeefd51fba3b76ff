/*
 * Turns the XML state into a StateDocument, and parameter values back into XML. readStateDocument
 * hands a Reading to findXmlProblem, which reports elements to startElement; Reading collects
 * values, switches and the bypass, and finish adds the older root setting once the whole text has
 * passed. Numbers go through readDecimalValue, which checks the spelling before converting, and
 * shortestText writes them as briefly as an exact return allows.
 */
#include "state/StateDocument.h"

#include "model/XmlCheck.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
    // The array alternates names and values and ends with a null name, hence the steps of two.
    const char* attribute (const char** attributes, const char* name)
    {
        for (int i = 0; attributes[i] != nullptr; i += 2)
            if (std::strcmp (attributes[i], name) == 0)
                return attributes[i + 1];

        return nullptr;
    }

    bool equalsIgnoringAsciiCase (const char* a, const char* b)
    {
        for (; *a != 0 && *b != 0; ++a, ++b)
        {
            const auto lower = [] (char c) { return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c; };

            if (lower (*a) != lower (*b))
                return false;
        }

        // True only if both texts ended together: PARAM against PARAMS stops at the end of the
        // first and is unequal.
        return *a == *b;
    }

    bool isXmlSpace (char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    }

    struct Reading : XmlElementVisitor
    {
        StateDocument document;
        bool rootIsState = false;

        void startElement (int depth, const char* name, const char** attributes) override
        {
            if (depth == 1)
            {
                rootIsState = equalsIgnoringAsciiCase (name, stateRootName);

                if (const auto* setting = attribute (attributes, VelmorParameterIds::latencyCompensation))
                    rootLatencyCompensation = readSetting (setting);

                return;
            }

            // Only direct children of the root count, and unlike the root's name, PARAM must match
            // in case.
            if (depth != 2 || std::strcmp (name, "PARAM") != 0)
                return;

            const auto* id = attribute (attributes, "id");
            const auto index = id != nullptr ? parameterIndex (id) : -1;

            if (index < 0)
            {
                if (id != nullptr)
                    readSwitch (id, attribute (attributes, "value"));

                return;
            }

            if (document.named[(std::size_t) index])
                return;

            // Marked before the value is read, so a first child with an unreadable value still
            // shuts out later ones with the same id, and the parameter keeps its default.
            document.named[(std::size_t) index] = true;

            if (const auto* text = attribute (attributes, "value"))
                if (const auto value = readDecimalValue (text))
                    document.values.set (index, *value);
        }

        // A switch's or the bypass's child: on when its value is above one half; the first
        // child with a value counts.
        void readSwitch (const char* id, const char* text)
        {
            const auto row = switchIndex (id);
            auto* target = row >= 0 ? &document.switches[(std::size_t) row]
                                    : (std::strcmp (id, VelmorParameterIds::bypass) == 0 ? &document.bypass : nullptr);
            const auto value = text != nullptr ? readDecimalValue (text) : std::nullopt;

            if (target != nullptr && ! target->has_value() && value)
                *target = *value > 0.5f;
        }

        void finish()
        {
            auto& latency = document.switches[(std::size_t) switchIndex (VelmorParameterIds::latencyCompensation)];

            if (! latency)
                latency = rootLatencyCompensation;
        }

        // Kept apart from document.switches: the root comes before its children, so storing it
        // there at once would make readSwitch ignore a child, which has to win.
        std::optional<bool> rootLatencyCompensation;

        // A flag as the framework reads one from text: a whole number other than 0, or
        // "true" or "yes" in any case.
        static bool readSetting (const char* text)
        {
            while (isXmlSpace (*text))
                ++text;

            return std::strtol (text, nullptr, 10) != 0 || equalsIgnoringAsciiCase (text, "true") ||
                   equalsIgnoringAsciiCase (text, "yes");
        }
    };

    // The shortest text that reads back as the same float.
    std::string shortestText (float value)
    {
        char text[32];

        // 37.5 gives 4e+01 with one digit and 38 with two; with three it reads back equal. Nine
        // significant digits are enough for every finite float, so the code after the loop is left
        // for NaN, which equals nothing.
        for (int digits = 1; digits <= 9; ++digits)
        {
            const auto result = std::to_chars (text, text + sizeof (text), value, std::chars_format::general, digits);
            float back = 0;
            std::from_chars (text, result.ptr, back);

            if (back == value)
                return std::string (text, result.ptr);
        }

        const auto result = std::to_chars (text, text + sizeof (text), value);
        return std::string (text, result.ptr);
    }
}

bool StateDocument::namesAnyParameter() const
{
    // Switches and the bypass do not count here, so a document with only those names no parameter.
    for (const auto isNamed : named)
        if (isNamed)
            return true;

    return false;
}

std::optional<float> readDecimalValue (const char* text)
{
    const char* begin = text;
    const char* end = text + std::strlen (text);

    while (begin < end && isXmlSpace (*begin))
        ++begin;
    while (end > begin && isXmlSpace (end[-1]))
        --end;

    // Decimal only: a sign, digits with at most one point, and an exponent.
    const char* p = begin;
    bool negative = false;

    // The sign is taken off by hand because from_chars accepts no plus.
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';

    const char* mantissa = p;
    int digits = 0;

    for (bool point = false; p < end && ((*p >= '0' && *p <= '9') || (*p == '.' && ! point)); ++p)
    {
        point = point || *p == '.';
        digits += *p != '.' ? 1 : 0;
    }

    // A lone point or a word such as nan has no digit and ends here; 0x32 passes with its 0 and is
    // refused at the x below.
    if (digits == 0)
        return std::nullopt;

    if (p < end && (*p == 'e' || *p == 'E'))
    {
        ++p;

        if (p < end && (*p == '+' || *p == '-'))
            ++p;

        const char* exponent = p;

        while (p < end && *p >= '0' && *p <= '9')
            ++p;

        if (p == exponent)
            return std::nullopt;
    }

    if (p != end)
        return std::nullopt;

    double value = 0;
    const auto result = std::from_chars (mantissa, end, value, std::chars_format::general);

    if (result.ec != std::errc() || result.ptr != end)
        return std::nullopt;

    // 1e39 fits a double but becomes infinite as a float, so the finite check must follow the
    // narrowing.
    const auto single = (float) (negative ? -value : value);

    if (! std::isfinite (single))
        return std::nullopt;

    return single;
}

std::optional<StateDocument> readStateDocument (const char* text, std::size_t numBytes, std::string& problem)
{
    Reading reading;
    problem = findXmlProblem (text, numBytes, &reading);

    // The root is judged only when the XML itself passed, so a more basic problem is not
    // overwritten.
    if (problem.empty() && ! reading.rootIsState)
        problem = "not a Velmor state";

    if (! problem.empty())
        return std::nullopt;

    reading.finish();
    return reading.document;
}

std::string stateDocumentText (const ParameterValues& values)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<";
    text += stateRootName;
    text += ">\n";

    // Ids go in unescaped, so they must stay free of XML's special characters. plain is read in
    // parameterTable's order.
    for (int i = 0; i < numParameters; ++i)
    {
        text += "  <PARAM id=\"";
        text += parameterTable[i].id;
        text += "\" value=\"";
        text += shortestText (values.plain[(std::size_t) i]);
        text += "\"/>\n";
    }

    text += "</";
    text += stateRootName;
    text += ">\n";
    return text;
}
