#include "update/JsonCheck.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace bwupdate
{
    namespace
    {
        // Reads the text once: counts the nesting and the members as the parser reports them
        // (returning false stops it) and, when asked, builds the tree the framework's own
        // parser would build from the same text.
        class JsonReader final : public nlohmann::json_sax<nlohmann::json>
        {
        public:
            JsonReader (int maxDepthToUse, bool buildTree)
                : maxDepth (maxDepthToUse),
                  build (buildTree)
            {
            }

            juce::var result;

            bool null() override { return add ({}); }
            bool boolean (bool b) override { return add (b); }

            // As the framework reads them: an int where it fits, else a 64-bit integer.
            bool number_integer (number_integer_t n) override
            {
                return add (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()
                                ? juce::var ((int) n)
                                : juce::var ((juce::int64) n));
            }
            bool number_unsigned (number_unsigned_t n) override
            {
                if (n <= (number_unsigned_t) std::numeric_limits<int>::max())
                    return add ((int) n);

                return add (n <= (number_unsigned_t) std::numeric_limits<juce::int64>::max()
                                ? juce::var ((juce::int64) n)
                                : juce::var ((double) n));
            }
            bool number_float (number_float_t d, const string_t&) override { return add (d); }
            bool string (string_t& text) override { return readsBack (text) && add (toString (text)); }
            bool binary (binary_t&) override { return false; }

            bool start_object (std::size_t) override { return enter (false); }
            bool end_object() override { return leave(); }
            bool start_array (std::size_t) override { return enter (true); }
            bool end_array() override { return leave(); }

            // The framework refuses an empty member name.
            bool key (string_t& text) override
            {
                if (! countMember() || ! readsBack (text) || text.empty())
                    return false;

                if (build)
                    keys.back() = juce::Identifier (toString (text));

                return true;
            }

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
            const bool build;
            std::vector<Level> levels;          // the arrays and objects entered and not yet left
            std::vector<juce::var> open;        // the same, as the tree being built
            std::vector<juce::Identifier> keys; // the name of the member coming next, per open object
            int total = 0;

            static juce::String toString (const string_t& text)
            {
                return juce::String::fromUTF8 (text.data(), (int) text.size());
            }

            // An object's members are counted at their keys, an array's at each element.
            bool countMember() { return ++levels.back().members <= maxJsonMembers && ++total <= maxJsonMembersInTotal; }

            // The framework reads nothing but an array or an object at the top.
            bool value() { return ! levels.empty() && (! levels.back().isArray || countMember()); }

            bool add (juce::var v)
            {
                if (! value())
                    return false;

                if (build)
                    place (std::move (v));

                return true;
            }

            void place (juce::var v)
            {
                if (levels.back().isArray)
                    open.back().getArray()->add (std::move (v));
                else
                    open.back().getDynamicObject()->setProperty (keys.back(), v);
            }

            bool enter (bool isArray)
            {
                if ((int) levels.size() >= maxDepth || (! levels.empty() && levels.back().isArray && ! countMember()))
                    return false;

                levels.push_back ({ isArray, 0 });

                if (build)
                {
                    open.push_back (isArray ? juce::var (juce::Array<juce::var>())
                                            : juce::var (new juce::DynamicObject()));
                    keys.emplace_back();
                }

                return true;
            }

            bool leave()
            {
                levels.pop_back();

                if (build)
                {
                    auto done = open.back();
                    open.pop_back();
                    keys.pop_back();

                    if (open.empty())
                        result = done;
                    else
                        place (done);
                }

                return true;
            }

            // The framework writes U+0007 as "\a", which JSON does not have: a feed holding one
            // would be cached as a file this check refuses. It ends a string at U+0000.
            static bool readsBack (const string_t& text)
            {
                return text.find ('\a') == string_t::npos && text.find ('\0') == string_t::npos;
            }
        };

        // The framework takes control characters unescaped: inside a string as themselves,
        // outside as white space (tab, line feed, vertical tab, form feed, return) or as an
        // error. The standard text says the same with escapes and spaces; U+0007 stays as it
        // is, which the framework would write back as "\a", so the parser refuses it.
        std::string standardText (const juce::String& text)
        {
            const std::string raw (text.toRawUTF8(), text.getNumBytesAsUTF8());
            std::string standard;
            standard.reserve (raw.size());
            bool inString = false, escaped = false;

            for (const char c : raw)
            {
                const auto byte = (unsigned char) c;

                if (byte >= 0x20 || c == '\a')
                {
                    if (inString && ! escaped && c == '"')
                        inString = false;
                    else if (! inString && c == '"')
                        inString = true;

                    escaped = inString && ! escaped && c == '\\';
                    standard += c;
                    continue;
                }

                escaped = false;

                if (inString)
                {
                    const char hex[] = "0123456789abcdef";
                    standard += "\\u00";
                    standard += hex[byte >> 4];
                    standard += hex[byte & 15];
                }
                else
                    standard += (c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') ? ' ' : c;
            }

            return standard;
        }
    }

    bool passesJsonCheck (const juce::String& text, int maxDepth)
    {
        JsonReader check (maxDepth, false);
        return nlohmann::json::sax_parse (standardText (text), &check);
    }

    juce::var parseCheckedJson (const juce::String& text, int maxDepth)
    {
        JsonReader reader (maxDepth, true);

        if (! nlohmann::json::sax_parse (standardText (text), &reader))
            return {};

        return reader.result;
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
