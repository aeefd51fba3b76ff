#include "update/JsonCheck.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace bwupdate
{
    namespace
    {
        // Counts the nesting and the members as the parser reports them; returning false stops it.
        class JsonLimitsCheck final : public nlohmann::json_sax<nlohmann::json>
        {
        public:
            explicit JsonLimitsCheck (int maxDepthToUse)
                : maxDepth (maxDepthToUse)
            {
            }

            bool null() override { return value(); }
            bool boolean (bool) override { return value(); }
            bool number_integer (number_integer_t) override { return value(); }
            bool number_unsigned (number_unsigned_t) override { return value(); }
            bool number_float (number_float_t, const string_t&) override { return value(); }
            bool string (string_t& text) override { return value() && writesBackAsJson (text); }
            bool binary (binary_t&) override { return false; }

            bool start_object (std::size_t) override { return enter (false); }
            bool key (string_t& text) override { return countMember() && writesBackAsJson (text); }
            bool end_object() override { return leave(); }
            bool start_array (std::size_t) override { return enter (true); }
            bool end_array() override { return leave(); }

            bool parse_error (std::size_t, const std::string&, const nlohmann::json::exception&) override
            {
                return false;
            }

        private:
            struct Level
            {
                bool isArray;
                int members;
            };

            const int maxDepth;
            std::vector<Level> levels; // the arrays and objects entered and not yet left
            int total = 0;

            // An object's members are counted at their keys, an array's at each element.
            bool countMember() { return ++levels.back().members <= maxJsonMembers && ++total <= maxJsonMembersInTotal; }

            // The framework reads nothing but an array or an object at the top.
            bool value() { return ! levels.empty() && (! levels.back().isArray || countMember()); }

            bool enter (bool isArray)
            {
                if ((int) levels.size() >= maxDepth || (! levels.empty() && levels.back().isArray && ! countMember()))
                    return false;

                levels.push_back ({ isArray, 0 });
                return true;
            }

            bool leave()
            {
                levels.pop_back();
                return true;
            }

            // The framework writes U+0007 as "\a", which JSON does not have: a feed holding one
            // would be cached as a file this check refuses.
            static bool writesBackAsJson (const string_t& text) { return text.find ('\a') == string_t::npos; }
        };
    }

    bool passesJsonCheck (const juce::String& text, int maxDepth)
    {
        // The framework takes control characters unescaped: inside a string as themselves,
        // outside as white space or as an error. Read as spaces they change no structure, so
        // the check takes them too, all but U+0007, which the framework would write back as "\a".
        std::string standard (text.toRawUTF8(), text.getNumBytesAsUTF8());

        for (auto& c : standard)
            if ((unsigned char) c < 0x20 && c != '\a')
                c = ' ';

        JsonLimitsCheck check (maxDepth);
        return nlohmann::json::sax_parse (standard, &check);
    }

    juce::var parseCheckedJson (const juce::String& text, int maxDepth)
    {
        if (! passesJsonCheck (text, maxDepth))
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
