#pragma once

// The state's XML document, read and written without the framework: a root "PARAMS" (in any
// letter case) with one "PARAM" child per parameter, attributes "id" and "value" (the switches
// and the bypass among them: 0 or 1), and the latency compensation setting as an attribute of
// the root, as versions before it was a parameter kept it. State blocks, saved states and
// user presets all hold it, and every product reads it here, once, with expat (through
// findXmlProblem's checks), so they all take the same numbers from the same file.

#include "core/ParameterValues.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>

inline constexpr const char* stateRootName = "PARAMS";

struct StateDocument
{
    // Every value legal (ParameterValues::set); a parameter the document does not name, or
    // names without a value it can read, has its default.
    ParameterValues values;

    // The parameters that have a "PARAM" child (the first one counts when there are more).
    std::array<bool, numParameters> named {};

    // The switches (switchTable) and the bypass the document names. Latency compensation was
    // an attribute of the root before it was a parameter: a document with only that has it here.
    std::array<std::optional<bool>, numSwitches> switches {};
    std::optional<bool> bypass;

    bool namesAnyParameter() const;
};

// The document in the text, or nothing with the reason in problem ("not well-formed XML (...)",
// "not a Velmor state"). A value must be a decimal number ("37.5", "-2", "1e1", with white
// space around it); anything else ("0x32", "", "nan", "1e39", "50%") counts as no value.
std::optional<StateDocument> readStateDocument (const char* text, std::size_t numBytes, std::string& problem);

// The number a "value" attribute holds, or nothing (see readStateDocument).
std::optional<float> readDecimalValue (const char* text);

// The document for these values, as user presets hold it: the XML declaration, then one
// element per line.
std::string stateDocumentText (const ParameterValues& values);
