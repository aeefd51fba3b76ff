/*
 * Runs a text through expat and reports the first reason to reject it. findXmlProblem() keeps the
 * state of one run in an XmlChecking on its stack, which the expat callbacks get back through the
 * user data pointer. A callback rejects the text by noting a reason and stopping the parser, which
 * makes the running XML_Parse call fail and ends the loop. The visitor is called along the way, so
 * what it collected counts only if the returned string is empty.
 */
#include "model/XmlCheck.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
    struct XmlChecking
    {
        XML_Parser parser;
        XmlElementVisitor* visitor;
        int maximumDepth;
        int depth = 0;
        std::string problem;

        // XML_FALSE makes the stop final rather than a pause that could be resumed.
        void refuse (const char* why)
        {
            if (problem.empty())
                problem = why;

            XML_StopParser (parser, XML_FALSE);
        }
    };

    XmlChecking& checkingOf (void* data)
    {
        return *static_cast<XmlChecking*> (data);
    }

    void XMLCALL startElement (void* data, const XML_Char* name, const XML_Char** attributes)
    {
        auto& checking = checkingOf (data);

        // Expat may still deliver a few callbacks after a stop, and the visitor must not see
        // elements past the refusal.
        if (! checking.problem.empty())
            return;

        // The root counts as 1, so with a limit of 32 the 33rd level is refused before the visitor
        // sees it.
        if (++checking.depth > checking.maximumDepth)
            return checking.refuse ("nested too deep");

        if (checking.visitor != nullptr)
            checking.visitor->startElement (checking.depth, name, attributes);
    }

    void XMLCALL endElement (void* data, const XML_Char*)
    {
        --checkingOf (data).depth;
    }

    void XMLCALL startDocumentType (void* data, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        checkingOf (data).refuse ("declares a document type");
    }

    void XMLCALL processingInstruction (void* data, const XML_Char*, const XML_Char*)
    {
        checkingOf (data).refuse ("holds a processing instruction");
    }

    struct ParserDeleter
    {
        void operator() (XML_ParserStruct* parser) const { XML_ParserFree (parser); }
    };
}

std::string findXmlProblem (const char* text, std::size_t numBytes, XmlElementVisitor* visitor, int maximumDepth)
{
    // Null is treated as empty text, which expat then rejects for having no root element.
    if (text == nullptr)
        numBytes = 0;
    else if (const auto* zero = static_cast<const char*> (std::memchr (text, 0, numBytes)))
        numBytes = (std::size_t) (zero - text);

    // The encoding named here overrides the document's own declaration, as the framework,
    // which reads every text as UTF-8, does.
    const std::unique_ptr<XML_ParserStruct, ParserDeleter> parser (XML_ParserCreate ("UTF-8"));

    if (parser == nullptr)
        return "cannot be read (out of memory)";

    XmlChecking checking { parser.get(), visitor, maximumDepth, 0, {} };
    XML_SetUserData (parser.get(), &checking);
    XML_SetElementHandler (parser.get(), startElement, endElement);
    XML_SetStartDoctypeDeclHandler (parser.get(), startDocumentType);
    XML_SetProcessingInstructionHandler (parser.get(), processingInstruction);

    // Expat takes at most INT_MAX bytes at a time.
    constexpr std::size_t chunk = 1 << 20;

    for (std::size_t done = 0;;)
    {
        // 2,500,000 bytes go in as 1,048,576 twice and then 402,848 with the last flag, which lets
        // expat notice an element left open. Empty text still makes one call.
        const auto size = std::min (chunk, numBytes - done);
        const bool last = done + size == numBytes;

        if (XML_Parse (parser.get(), text + done, (int) size, last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK)
        {
            // After refuse() expat reports only an aborted parse, so the reason already noted is
            // kept.
            if (checking.problem.empty())
                checking.problem =
                    std::string ("not well-formed XML (") + XML_ErrorString (XML_GetErrorCode (parser.get())) + ")";

            break;
        }

        if (last)
            break;

        done += size;
    }

    return checking.problem;
}
