#include "update/Versions.h"

namespace bwupdate
{
    namespace
    {
        int leadingNumber (const juce::String& token)
        {
            // Only the digits at the very start count ("3a" is 3, " 3" and "rc1" are 0).
            // Values past the int range saturate rather than wrap, so they still sort high.
            juce::int64 value = 0;

            for (auto p = token.getCharPointer(); ! p.isEmpty(); ++p)
            {
                const auto c = *p;

                if (c < '0' || c > '9')
                    break;

                value = juce::jmin (value * 10 + (c - '0'), (juce::int64) std::numeric_limits<int>::max());
            }

            return (int) value;
        }
    }

    juce::Array<int> parseVersion (const juce::String& version)
    {
        auto text = version.trim();

        if (text.startsWithIgnoreCase ("v"))
            text = text.substring (1);

        juce::StringArray tokens;
        tokens.addTokens (text, ".", "");

        juce::Array<int> components;

        for (auto& token : tokens)
            components.add (leadingNumber (token));

        return components;
    }

    int compareVersions (const juce::String& a, const juce::String& b)
    {
        const auto left = parseVersion (a);
        const auto right = parseVersion (b);
        const auto count = juce::jmax (left.size(), right.size());

        for (int i = 0; i < count; ++i)
        {
            const auto l = left[i]; // out of range reads as 0
            const auto r = right[i];

            if (l != r)
                return l < r ? -1 : 1;
        }

        return 0;
    }
}
