#include "ShallowJson.h"

#include <cmath>
#include <string>
#include <vector>

namespace bwupdate
{
    namespace
    {
        // JSON's own white space; the parser accepts more, which is refused here.
        bool isBlank (char c)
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

        void skipBlanks (const char*& p)
        {
            while (isBlank (*p))
                ++p;
        }

        // From the opening quote (the parser takes ' as well as " for values) past the closing
        // one. Every byte of a multi-byte UTF-8 character is 0x80 or above, so bytes will do.
        bool skipString (const char*& p)
        {
            const auto quote = *p++;

            for (;;)
            {
                const auto c = *p++;

                if (c == 0)
                    return false;

                if (c == quote)
                    return true;

                if (c == '\\')
                {
                    const auto escaped = *p++;

                    if (escaped == 0)
                        return false;

                    if (escaped == 'u')
                        for (int i = 0; i < 4; ++i)
                            if (! isHexDigit (*p++))
                                return false;
                }
            }
        }

        // Standard JSON numbers only. The parser also takes a '-' followed by blanks and any
        // one character, which would let it read a bracket as a digit.
        bool skipNumber (const char*& p)
        {
            if (*p == '-')
                ++p;

            auto skipDigits = [&p]
            {
                if (! isDigit (*p))
                    return false;

                while (isDigit (*p))
                    ++p;

                return true;
            };

            if (! skipDigits())
                return false;

            if (*p == '.')
            {
                ++p;

                if (! skipDigits())
                    return false;
            }

            if (*p == 'e' || *p == 'E')
            {
                ++p;

                if (*p == '+' || *p == '-')
                    ++p;

                if (! skipDigits())
                    return false;
            }

            return true;
        }

        bool skipWord (const char*& p, const char* word)
        {
            auto q = p;

            for (; *word != 0; ++word, ++q)
                if (*q != *word)
                    return false;

            p = q;
            return true;
        }
    }

    bool isShallowJson (const juce::String& text, int maxDepth)
    {
        auto p = text.toRawUTF8();
        std::string open;        // the arrays and objects entered and not yet left, '[' or '{'
        std::vector<int> counts; // the members of each so far
        int total = 0;

        // The parser inserts each member with a search through the ones before it.
        auto countMember = [&] { return ++counts.back() <= maxJsonMembers && ++total <= maxJsonMembersInTotal; };

        skipBlanks (p);

        // The parser reads nothing from an empty text and nothing but an array or object at the top.
        if (*p == 0)
            return true;

        if (*p != '[' && *p != '{')
            return false;

        enum class Next
        {
            value,
            valueOrEnd,
            keyOrEnd,
            separator
        };
        auto next = Next::value;

        for (;;)
        {
            skipBlanks (p);
            const auto c = *p;

            switch (next)
            {
                case Next::value:
                case Next::valueOrEnd:
                    if (c == ']' && next == Next::valueOrEnd)
                    {
                        ++p;
                        open.pop_back();
                        counts.pop_back();
                    }
                    else if (c == '[' || c == '{')
                    {
                        if ((int) open.size() >= maxDepth || (! open.empty() && open.back() == '[' && ! countMember()))
                            return false;

                        ++p;
                        open.push_back (c);
                        counts.push_back (0);
                        next = c == '{' ? Next::keyOrEnd : Next::valueOrEnd;
                        continue;
                    }
                    else if (open.back() == '[' && ! countMember())
                    {
                        return false;
                    }
                    else if (c == '"' || c == '\'')
                    {
                        if (! skipString (p))
                            return false;
                    }
                    else if (c == '-' || isDigit (c))
                    {
                        if (! skipNumber (p))
                            return false;
                    }
                    else if (! (skipWord (p, "true") || skipWord (p, "false") || skipWord (p, "null")))
                    {
                        return false;
                    }

                    next = Next::separator;
                    break;

                case Next::keyOrEnd:
                    if (c == '}')
                    {
                        ++p;
                        open.pop_back();
                        counts.pop_back();
                        next = Next::separator;
                        break;
                    }

                    if (c != '"' || ! countMember() || ! skipString (p))
                        return false;

                    skipBlanks (p);

                    if (*p != ':')
                        return false;

                    ++p;
                    next = Next::value;
                    break;

                case Next::separator:
                    // The parser stops after the outermost value and ignores what follows.
                    if (open.empty())
                        return true;

                    if (c == ',')
                    {
                        // Like the parser, accept a comma before the closing bracket.
                        ++p;
                        next = open.back() == '{' ? Next::keyOrEnd : Next::valueOrEnd;
                    }
                    else if (c == (open.back() == '{' ? '}' : ']'))
                    {
                        ++p;
                        open.pop_back();
                        counts.pop_back();
                    }
                    else
                    {
                        return false;
                    }

                    break;
            }
        }
    }

    juce::var parseShallowJson (const juce::String& text, int maxDepth)
    {
        if (! isShallowJson (text, maxDepth))
            return {};

        return juce::JSON::parse (text);
    }

    juce::int64 toInt64Safely (const juce::var& value)
    {
        if (value.isDouble())
        {
            const auto d = (double) value;

            // 2^63 is the first double past the range.
            if (! std::isfinite (d) || std::abs (d) >= 9223372036854775808.0)
                return 0;

            return (juce::int64) d;
        }

        return (juce::int64) value;
    }
}
