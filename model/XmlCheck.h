#pragma once

#include <cstddef>
#include <string>

// The check every XML text from outside passes before anything else reads it: state blocks,
// the settings file and user presets. The framework's parser, and the element and value trees
// built from its result, recurse once per level of nesting, and it reads a good deal that is
// not XML. Expat reads the text first, to the standard and without recursing. Plain C++ with
// no framework: the renderer reads its presets through it too.

// Deep enough for every document this product writes, shallow enough for any thread's stack.
inline constexpr int maximumXmlDepth = 32;

// Sees each element's start tag as the check reads it: depth 1 is the root element; the
// attributes come as name, value, name, value, ..., ending with a null pointer.
class XmlElementVisitor
{
public:
    virtual ~XmlElementVisitor() = default;
    virtual void startElement (int depth, const char* name, const char** attributes) = 0;
};

// Why the text cannot be read, or an empty string when it can. The text is read up to its
// first zero byte, where the framework's parser stops too. It must be one well-formed document
// in UTF-8 (expat refuses malformed UTF-8, an attribute named twice in one element, unknown
// entities and anything after the root element but comments and white space), nested no
// deeper than maximumDepth, without a document type declaration (its entities could expand
// into markup that the framework's parser reads its own way) and without a processing
// instruction besides the XML declaration (the framework's parser loops for ever on one
// followed by text inside an element).
std::string findXmlProblem (const char* text, std::size_t numBytes, XmlElementVisitor* visitor = nullptr,
                            int maximumDepth = maximumXmlDepth);
