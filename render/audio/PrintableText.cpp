/*
 * Escapes text in one pass over its bytes. ASCII is handled byte by byte in printable, while bytes
 * from 0x80 up go to utf8Sequence, whose result decides whether a whole sequence is copied,
 * written as a code point escape, or reduced to one escaped byte.
 */
#include "render/audio/PrintableText.h"

#include <cstdint>
#include <cstdio>

namespace
{
    std::string hexEscape (const char* prefix, unsigned value, int digits)
    {
        char buffer[16];
        std::snprintf (buffer, sizeof (buffer), "%s%0*x", prefix, digits, value);
        return buffer;
    }

    // The length of the valid UTF-8 sequence at p (its code point in codePoint), or 0.
    int utf8Sequence (const unsigned char* p, std::size_t available, std::uint32_t& codePoint)
    {
        const unsigned char c = p[0];
        const int length = c >= 0xf0 && c <= 0xf4 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 && c < 0xe0 ? 2 : 0;

        // Checked before the loop reads on, so a sequence cut off by the end of the text is never
        // read past it.
        if (length == 0 || (std::size_t) length > available)
            return 0;

        // The mask keeps the lead byte's payload bits. For e2 80 ae it leaves 2, and the loop
        // makes that 0x80 and then 0x202e.
        codePoint = c & (0x7f >> length);

        for (int i = 1; i < length; ++i)
        {
            if ((p[i] & 0xc0) != 0x80)
                return 0;

            codePoint = codePoint << 6 | (p[i] & 0x3f);
        }

        // Overlong forms, surrogates and values beyond Unicode.
        const std::uint32_t smallest[] { 0, 0, 0x80, 0x800, 0x10000 };
        // The table is indexed by length: e0 80 80 decodes to 0, below the 0x800 that three bytes
        // must reach, and is refused.
        if (codePoint < smallest[length] || (codePoint >= 0xd800 && codePoint <= 0xdfff) || codePoint > 0x10ffff)
            return 0;

        return length;
    }

    bool isInvisibleControl (std::uint32_t c)
    {
        return (c >= 0x80 && c <= 0x9f) || (c >= 0x200e && c <= 0x200f) || (c >= 0x202a && c <= 0x202e) ||
               (c >= 0x2066 && c <= 0x2069);
    }
}

std::string printable (const std::string& text)
{
    std::string result;
    const auto* bytes = reinterpret_cast<const unsigned char*> (text.data());

    for (std::size_t i = 0; i < text.size();)
    {
        const unsigned char c = bytes[i];

        // Doubled so that a backslash in the text cannot pass for the start of an escape made
        // here.
        if (c == '\\')
            result += "\\\\";
        else if (c == '\n')
            result += "\\n";
        else if (c == '\t')
            result += "\\t";
        else if (c == '\r')
            result += "\\r";
        else if (c < 0x20 || c == 0x7f)
            result += hexEscape ("\\x", c, 2);
        else if (c < 0x80)
            result += (char) c;
        else
        {
            std::uint32_t codePoint = 0;
            const int length = utf8Sequence (bytes + i, text.size() - i, codePoint);

            if (length == 0)
                result += hexEscape ("\\x", c, 2);
            else if (isInvisibleControl (codePoint))
                result += hexEscape ("\\u", codePoint, 4);
            else
                result.append (text, i, (std::size_t) length);

            // After a bad sequence only one byte is skipped, so the next is judged afresh: e2 41
            // becomes \xe2 followed by A.
            i += (std::size_t) (length > 0 ? length : 1);
            continue;
        }

        ++i;
    }

    return result;
}
