#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

// The root element of the state's XML, with one "PARAM" child (attributes "id" and "value")
// per parameter. State blocks and user preset files hold the same document.
inline constexpr const char* stateRootName = "PARAMS";

// The state's XML text read strictly: null unless it passes findXmlProblem (model/XmlCheck.h:
// well-formed UTF-8, nested no deeper than the state ever is, no attribute named twice in an
// element), parses, and has the state's root element (in any case). Used for every state or
// preset that comes from outside.
std::unique_ptr<juce::XmlElement> readStrictStateXml (const char* text, std::size_t numBytes);
