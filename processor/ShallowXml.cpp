/*
 * Two checks that read the raw bytes once from front to back, without recursion or allocation. The
 * UTF-8 check decodes one sequence per step and tests the code point it yields. The XML check
 * moves a Scanner over the text, one construct at a time, while a single counter holds the number
 * of open elements. The Scanner's skip functions return false when the text does not fit, and may
 * already have moved the cursor by then, so a caller must give up and not try another reading.
 */
#include "processor/ShallowXml.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

// An empty text passes, and a zero byte counts as plain ASCII here, whereas the XML scan ends at
// one.
bool isWellFormedUtf8 (const char* text, std::size_t numBytes)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*> (text);

    for (std::size_t i = 0; i < numBytes;)
    {
        const auto lead = bytes[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // smallest is the lowest code point that needs a sequence of this length. The bytes C0 AF
        // decode to 0x2f, which is below 0x80, so that overlong form is refused.
        std::size_t extra = 0;
        std::uint32_t codePoint = 0, smallest = 0;

        // The lead byte's top bits give the sequence length. A stray continuation byte (0x80 to
        // 0xbf) or a lead of 0xf8 and above matches no branch and fails.
        if ((lead & 0xe0) == 0xc0)
        {
            extra = 1;
            codePoint = lead & 0x1fu;
            smallest = 0x80;
        }
        else if ((lead & 0xf0) == 0xe0)
        {
            extra = 2;
            codePoint = lead & 0x0fu;
            smallest = 0x800;
        }
        else if ((lead & 0xf8) == 0xf0)
        {
            extra = 3;
            codePoint = lead & 0x07u;
            smallest = 0x10000;
        }
        else
            return false;

        // The bytes left, lead included, must exceed extra, or the loop below would read past the
        // end. Since i < numBytes, the subtraction cannot wrap.
        if (numBytes - i <= extra)
            return false;

        for (std::size_t k = 1; k <= extra; ++k)
        {
            if ((bytes[i + k] & 0xc0) != 0x80)
                return false;

            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20ac.
            codePoint = (codePoint << 6) | (bytes[i + k] & 0x3fu);
        }

        // This needs the whole code point: ED A0 80 has well-shaped bytes but gives the surrogate
        // 0xd800, and F4 90 80 80 gives 0x110000.
        if (codePoint < smallest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;

        i += extra + 1;
    }

    return true;
}

namespace
{
    bool isSpace (char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    }
    bool isDigit (char c)
    {
        return c >= '0' && c <= '9';
    }
    bool isHexDigit (char c)
    {
        return isDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    // Names are read generously (any byte of a multi-byte character counts): where the parser
    // would stop a name earlier it reports an error or opens no more than this scan counts.
    bool isNameChar (char c)
    {
        // Where char is signed, bytes from 0x80 up are negative, and the comparison below would
        // miss them without this cast.
        const auto u = (unsigned char) c;
        return u >= 0x80 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || isDigit (c) || c == '_' || c == '-' ||
               c == ':' || c == '.';
    }

    char lower (char c)
    {
        return (c >= 'A' && c <= 'Z') ? (char) (c - 'A' + 'a') : c;
    }

    // A cursor over the bytes from p up to, not including, end. Copying it copies the position
    // only; the text belongs to the caller.
    struct Scanner
    {
        const char* p;
        const char* end;

        bool atEnd() const { return p >= end || *p == 0; }

        // With ignoreCase only the text is lowered, so the token must be given in lower case.
        bool startsWith (const char* token, bool ignoreCase = false) const
        {
            const auto length = std::strlen (token);

            if ((std::size_t) (end - p) < length)
                return false;

            for (std::size_t i = 0; i < length; ++i)
                if (ignoreCase ? lower (p[i]) != token[i] : p[i] != token[i])
                    return false;

            return true;
        }

        bool skipPast (const char* token)
        {
            for (; ! atEnd(); ++p)
            {
                if (startsWith (token))
                {
                    p += std::strlen (token);
                    return true;
                }
            }

            return false;
        }

        void skipSpace()
        {
            while (! atEnd() && isSpace (*p))
                ++p;
        }

        bool skipName()
        {
            const auto* start = p;

            while (! atEnd() && isNameChar (*p))
                ++p;

            return p != start;
        }

        // At '&': a predefined entity or a character reference, as the parser reads them.
        bool skipReference()
        {
            for (auto* entity : { "&amp;", "&quot;", "&apos;", "&lt;", "&gt;" })
            {
                if (startsWith (entity, true))
                {
                    p += std::strlen (entity);
                    return true;
                }
            }

            // Hex is tested first because "&#" also matches the start of "&#x41;", where the
            // decimal reading would find no digits.
            const bool hex = startsWith ("&#x", true);

            if (! hex && ! startsWith ("&#"))
                return false;

            p += hex ? 3 : 2;
            const auto* digits = p;

            while (! atEnd() && (hex ? isHexDigit (*p) : isDigit (*p)))
                ++p;

            const auto count = p - digits;

            // Refuses an empty reference such as "&#x;" and overlong digit runs; the number itself
            // is not evaluated.
            if (count < 1 || count > (hex ? 8 : 12) || atEnd() || *p != ';')
                return false;

            ++p;
            return true;
        }

        bool skipQuoted()
        {
            if (atEnd() || (*p != '"' && *p != '\''))
                return false;

            // The value ends at the same kind of quote that opened it, so "it's" in double quotes
            // is one value.
            const auto quote = *p++;

            while (! atEnd())
            {
                if (*p == quote)
                {
                    ++p;
                    return true;
                }

                if (*p == '&')
                {
                    if (! skipReference())
                        return false;
                }
                else
                {
                    ++p;
                }
            }

            return false;
        }
    };
}

// Each pass consumes one construct. Comments, instructions, CDATA and closing tags also start with
// '<', so they are tested before the general element. In "<a><b/></a>" depth goes to 1, stays
// there for b, and returns to 0, which ends the scan with true.
bool isShallowXml (const char* text, std::size_t numBytes, int maximumDepth)
{
    Scanner in { text, text + numBytes };
    int depth = 0;

    // A byte order mark is accepted at the very start only; elsewhere outside the root its bytes
    // count as stray text and fail.
    if (in.startsWith ("\xef\xbb\xbf"))
        in.p += 3;

    while (! in.atEnd())
    {
        if (*in.p == '&')
        {
            if (depth == 0 || ! in.skipReference())
                return false;

            continue;
        }

        if (*in.p != '<')
        {
            if (depth == 0 && ! isSpace (*in.p))
                return false;

            ++in.p;
            continue;
        }

        if (in.startsWith ("<!--"))
        {
            // The opening is passed first so that its dashes cannot also serve as the closing
            // ones: in "<!-->" just ">" is left to search.
            in.p += 4;

            if (! in.skipPast ("-->"))
                return false;

            continue;
        }

        if (in.startsWith ("<?"))
        {
            in.p += 2;

            if (! in.skipPast ("?>"))
                return false;

            continue;
        }

        if (in.startsWith ("<![CDATA["))
        {
            // Markup inside CDATA is plain text, so it is passed over without touching depth.
            in.p += 9;

            if (depth == 0 || ! in.skipPast ("]]>"))
                return false;

            continue;
        }

        if (in.startsWith ("</"))
        {
            in.p += 2;

            // Testing depth first keeps the decrement below from going negative.
            if (depth == 0 || ! in.skipName())
                return false;

            in.skipSpace();

            if (in.atEnd() || *in.p != '>')
                return false;

            ++in.p;

            if (--depth == 0)
                return true;

            continue;
        }

        // An element; a declaration such as <!DOCTYPE has no name and ends the scan here.
        ++in.p;

        if (! in.skipName())
            return false;

        // Each pass reads either the end of the tag or one attribute with its quoted value; an
        // attribute without a value fails.
        for (;;)
        {
            in.skipSpace();

            if (in.startsWith ("/>"))
            {
                in.p += 2;

                if (depth == 0)
                    return true;

                break;
            }

            if (in.startsWith (">"))
            {
                ++in.p;

                // The new element counts itself: with a maximum of 2, "<a><b>" passes and a third
                // open tag inside them fails.
                if (++depth > maximumDepth)
                    return false;

                break;
            }

            if (! in.skipName())
                return false;

            in.skipSpace();

            if (in.atEnd() || *in.p != '=')
                return false;

            ++in.p;
            in.skipSpace();

            if (! in.skipQuoted())
                return false;
        }
    }

    // The text ended before the root closed, or held no root at all.
    return false;
}
