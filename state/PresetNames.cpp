/*
 * Decides whether a text may serve as a preset name, makes a text printable on one line, orders
 * names and finds the one a user asked for. Checking and printing decode UTF-8 into code points
 * and put them through the same character tests. Comparing, ordering and finding work on a folded
 * form with capitals made small, so that they agree on which names differ in case only. Nothing is
 * kept between calls, and problems come back as text for the user, empty where there is none.
 */
#include "state/PresetNames.h"

#include "model/PresetTable.h"

#include <algorithm>
#include <cstdio>

namespace
{
    constexpr std::size_t longestFileName = 255; // bytes: NAME_MAX

    // The text's code points, or false when it is not well-formed UTF-8 (overlong forms,
    // surrogates and values past U+10FFFF are not).
    bool decodeUtf8 (const std::string& text, std::u32string& out)
    {
        // On failure out keeps the points decoded before the bad byte, so callers must not use it
        // after a false.
        out.clear();

        for (std::size_t i = 0; i < text.size();)
        {
            const auto lead = (unsigned char) text[i];
            int length = 0;
            char32_t c = 0;

            // The lead byte gives the length and the top bits. 0x80 to 0xc1 are refused here:
            // continuation bytes, and leads that could only begin overlong pairs. So are 0xf5 and
            // above, which would pass U+10FFFF.
            if (lead < 0x80)
                length = 1, c = lead;
            else if (lead >= 0xc2 && lead <= 0xdf)
                length = 2, c = lead & 0x1fu;
            else if (lead >= 0xe0 && lead <= 0xef)
                length = 3, c = lead & 0x0fu;
            else if (lead >= 0xf0 && lead <= 0xf4)
                length = 4, c = lead & 0x07u;
            else
                return false;

            // A sequence cut off by the end of the text is refused before the loop below would
            // read past it.
            if (i + (std::size_t) length > text.size())
                return false;

            for (int k = 1; k < length; ++k)
            {
                const auto next = (unsigned char) text[i + (std::size_t) k];

                if ((next & 0xc0) != 0x80)
                    return false;

                // Each continuation byte adds six bits: for C3 A9 the lead leaves 3, and 3 * 64 +
                // 0x29 is U+00E9.
                c = (c << 6) | (next & 0x3fu);
            }

            // Two-byte forms need no check, as a lead of 0xc2 or more already gives at least
            // U+0080.
            if ((length == 3 && (c < 0x800 || (c >= 0xd800 && c <= 0xdfff))) ||
                (length == 4 && (c < 0x10000 || c > 0x10ffff)))
                return false;

            out.push_back (c);
            i += (std::size_t) length;
        }

        return true;
    }

    // Unicode's White_Space property.
    bool isWhiteSpace (char32_t c)
    {
        return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
               (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
    }

    bool isControl (char32_t c) // Cc
    {
        return c < 0x20 || (c >= 0x7f && c <= 0x9f);
    }

    // These are all in isFormat too, so a caller that wants to tell them apart has to ask here
    // first.
    bool isDirectionControl (char32_t c)
    {
        return c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) ||
               (c >= 0x2066 && c <= 0x2069);
    }

    bool isFormat (char32_t c) // Cf, Unicode 15
    {
        return c == 0xad || (c >= 0x0600 && c <= 0x0605) || c == 0x061c || c == 0x06dd || c == 0x070f ||
               (c >= 0x0890 && c <= 0x0891) || c == 0x08e2 || c == 0x180e || (c >= 0x200b && c <= 0x200f) ||
               (c >= 0x202a && c <= 0x202e) || (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206f) ||
               c == 0xfeff || (c >= 0xfff9 && c <= 0xfffb) || c == 0x110bd || c == 0x110cd ||
               (c >= 0x13430 && c <= 0x1343f) || (c >= 0x1bca0 && c <= 0x1bca3) || (c >= 0x1d173 && c <= 0x1d17a) ||
               c == 0xe0001 || (c >= 0xe0020 && c <= 0xe007f);
    }

    // Characters that take no room or show as nothing, beyond the formatting ones: the
    // grapheme joiner, the Hangul fillers, variation selectors and the object replacement.
    bool isInvisible (char32_t c)
    {
        return c == 0x034f || c == 0x115f || c == 0x1160 || c == 0x17b4 || c == 0x17b5 || c == 0x3164 || c == 0xffa0 ||
               (c >= 0xfe00 && c <= 0xfe0f) || (c >= 0xe0100 && c <= 0xe01ef) || c == 0xfffc;
    }

    std::string codePoint (char32_t c)
    {
        char text[16];
        std::snprintf (text, sizeof (text), "U+%04X", (unsigned) c);
        return text;
    }

    // Maps one code point to one code point, so folding keeps the length. Letters outside the
    // ranges below stay as they are and match only themselves.
    char32_t foldCase (char32_t c)
    {
        // Capitals that lie 0x20 before their small letters: U+00C9 becomes U+00E9. The
        // multiplication sign U+00D7 lies among them but is no letter.
        if ((c >= 'A' && c <= 'Z') || (c >= 0xc0 && c <= 0xde && c != 0xd7) ||
            (c >= 0x391 && c <= 0x3ab && c != 0x3a2) || (c >= 0x410 && c <= 0x42f))
            return c + 0x20;

        if (c >= 0x400 && c <= 0x40f)
            return c + 0x50;

        // Latin Extended-A and the Cyrillic supplement pair capitals and small letters.
        if (((c >= 0x100 && c <= 0x137) || (c >= 0x14a && c <= 0x177) || (c >= 0x460 && c <= 0x4ff)) && c % 2 == 0)
            return c + 1;

        // In these two ranges the capitals are the odd values: U+0141 becomes U+0142.
        if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17e)) && c % 2 == 1)
            return c + 1;

        return c;
    }

    std::u32string folded (const std::string& text)
    {
        std::u32string points;

        // Text that is not valid UTF-8 is taken byte by byte, so that it still has a form to
        // compare and sort by.
        if (! decodeUtf8 (text, points))
            points.assign (text.begin(), text.end());

        for (auto& c : points)
            c = foldCase (c);

        return points;
    }

    bool isDigit (char32_t c)
    {
        return c >= '0' && c <= '9';
    }

    // Negative, zero or positive as a comes before, with or after b (numbers by value).
    int compareNatural (const std::u32string& a, const std::u32string& b)
    {
        std::size_t i = 0, j = 0;

        while (i < a.size() && j < b.size())
        {
            if (isDigit (a[i]) && isDigit (b[j]))
            {
                // Both runs of digits are taken whole, so "take 2" comes before "take 10", where a
                // plain comparison would put 1 before 2.
                auto endA = i, endB = j;

                while (endA < a.size() && isDigit (a[endA]))
                    ++endA;
                while (endB < b.size() && isDigit (b[endB]))
                    ++endB;

                auto startA = i, startB = j;

                // Leading zeros do not count, but the last digit stays, so "000" is compared as
                // "0".
                while (startA + 1 < endA && a[startA] == '0')
                    ++startA;
                while (startB + 1 < endB && b[startB] == '0')
                    ++startB;

                // Without leading zeros the longer run is the larger number. Nothing is converted
                // to an integer, so no run of digits can overflow.
                if (endA - startA != endB - startB)
                    return endA - startA < endB - startB ? -1 : 1;

                for (; startA < endA; ++startA, ++startB)
                    if (a[startA] != b[startB])
                        return a[startA] < b[startB] ? -1 : 1;

                // Equal values may differ in length, as "007" and "7" do, so each side moves on to
                // its own end.
                i = endA;
                j = endB;
                continue;
            }

            if (a[i] != b[j])
                return a[i] < b[j] ? -1 : 1;

            ++i;
            ++j;
        }

        // At least one side is used up here: the one with text left comes after, and two finished
        // sides are equal.
        return (int) (a.size() - i) - (int) (b.size() - j);
    }

    // The least number of insertions, deletions and replacements that turn a into b; two swapped
    // letters count as two. A single row of the table is kept and overwritten for each character
    // of a.
    std::size_t editDistance (const std::u32string& a, const std::u32string& b)
    {
        std::vector<std::size_t> row (b.size() + 1);

        for (std::size_t j = 0; j <= b.size(); ++j)
            row[j] = j;

        for (std::size_t i = 1; i <= a.size(); ++i)
        {
            auto diagonal = row[0];
            row[0] = i;

            for (std::size_t j = 1; j <= b.size(); ++j)
            {
                // The old value is saved before it is overwritten, because the next column needs
                // it as its diagonal.
                const auto above = row[j];
                row[j] = std::min ({ row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1) });
                diagonal = above;
            }
        }

        return row[b.size()];
    }

    std::string quoted (const std::string& name)
    {
        return "'" + name + "'";
    }
}

std::string presetNameProblem (const std::string& name)
{
    std::u32string points;

    if (name.empty())
        return "the name is empty";

    if (! decodeUtf8 (name, points))
        return "the name is not valid UTF-8 text";

    // Decoding a text that is not empty gives at least one point, so front and back below are
    // valid.
    if (std::all_of (points.begin(), points.end(), isWhiteSpace))
        return "the name is empty";

    // Any Unicode white space counts, such as a no-break space; inside the name, ordinary spaces
    // are allowed.
    if (isWhiteSpace (points.front()) || isWhiteSpace (points.back()))
        return "the name starts or ends with a space";

    if (points.front() == '.')
        return "the name starts with a dot";

    for (const auto c : points)
    {
        if (c == '/' || c == '\\')
            return "the name holds a slash or a backslash";

        if (isControl (c))
            return "the name holds a control character (" + codePoint (c) + ")";

        if (c == 0x2028 || c == 0x2029)
            return "the name holds a line or paragraph separator (" + codePoint (c) + ")";

        // Asked before isFormat, which would also catch these and give the less exact message.
        if (isDirectionControl (c))
            return "the name holds a text-direction control (" + codePoint (c) + ")";

        if (isFormat (c) || isInvisible (c))
            return "the name holds an invisible character (" + codePoint (c) + ")";
    }

    if (points.size() > (std::size_t) longestPresetName)
        return "the name is longer than " + std::to_string (longestPresetName) + " characters";

    // Counted in bytes with the extension, unlike the limit above: 64 code points of four bytes
    // each make 256 and are already too many.
    if (name.size() + std::string (presetFileExtension).size() > longestFileName)
        return "the name is too long for a file name (" + std::to_string (name.size()) + " bytes, at most " +
               std::to_string (longestFileName - std::string (presetFileExtension).size()) + ")";

    // Case is ignored, so a factory name in other capitals is refused as well.
    for (const auto& preset : factoryPresets)
        if (sameNameIgnoringCase (name, preset.name))
            return "\"" + name + "\" is a factory preset";

    return {};
}

std::string printableName (const std::string& text)
{
    std::string shown;
    char escape[16];

    for (std::size_t i = 0; i < text.size();)
    {
        // One character at a time, so that a bad byte spoils nothing after it.
        std::size_t length = 1;
        const auto lead = (unsigned char) text[i];

        // Only a guess at the length from the lead byte; decodeUtf8 then judges the piece. Other
        // bytes are taken as one.
        if (lead >= 0xc2 && lead <= 0xf4)
            length = lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;

        std::u32string point;

        if (i + length > text.size() || ! decodeUtf8 (text.substr (i, length), point) || point.size() != 1)
        {
            // Only the lead byte is escaped and passed over. For E2 82 41 this shows \xe2, then
            // \x82, and the 41 still comes out as A.
            std::snprintf (escape, sizeof (escape), "\\x%02x", lead);
            shown += escape;
            ++i;
            continue;
        }

        const auto c = point.front();

        // Doubled, so that a backslash in the text cannot be mistaken for the start of an escape
        // made here.
        if (c == '\\')
            shown += "\\\\";
        else if (c == '\n')
            shown += "\\n";
        else if (c == '\t')
            shown += "\\t";
        else if (c == '\r')
            shown += "\\r";
        else if (c < 0x20 || c == 0x7f)
        {
            std::snprintf (escape, sizeof (escape), "\\x%02x", (unsigned) c);
            shown += escape;
        }
        else if (isControl (c) || isFormat (c) || isInvisible (c) || c == 0x2028 || c == 0x2029)
        {
            std::snprintf (escape, sizeof (escape), "\\u%04x", (unsigned) c);
            shown += escape;
        }
        else
            shown.append (text, i, length);

        i += length;
    }

    return shown;
}

bool sameNameIgnoringCase (const std::string& a, const std::string& b)
{
    // Equal bytes settle it without folding either text.
    return a == b || folded (a) == folded (b);
}

bool presetNameBefore (const std::string& a, const std::string& b)
{
    const auto order = compareNatural (folded (a), folded (b));
    // Names that fold alike or differ only in leading zeros are ordered by their bytes, so
    // different names never tie and a sort has one result.
    return order != 0 ? order < 0 : a < b;
}

// Tries an exact match, then a single match that ignores case, and otherwise fills problem and
// leaves index untouched.
PresetNameMatch findPresetName (const std::vector<std::string>& names, const std::string& wanted)
{
    PresetNameMatch match;

    // Exact names come first, so a name stays reachable when another differs from it in case only.
    // Of duplicates the first is taken.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == wanted)
        {
            match.index = (int) i;
            return match;
        }

    std::vector<std::size_t> twins;

    for (std::size_t i = 0; i < names.size(); ++i)
        if (sameNameIgnoringCase (names[i], wanted))
            twins.push_back (i);

    if (twins.size() == 1)
    {
        match.index = (int) twins.front();
        return match;
    }

    // Picking one of several would be arbitrary, so all are listed, as in "'A', 'B' and 'C'".
    if (twins.size() > 1)
    {
        match.problem = "no preset is named exactly " + quoted (wanted) + ", and ";

        for (std::size_t k = 0; k < twins.size(); ++k)
            match.problem += (k == 0 ? "" : k + 1 == twins.size() ? " and " : ", ") + quoted (names[twins[k]]);

        match.problem += " differ from it in case only; give the exact name";
        return match;
    }

    // Suggested: names that hold what was asked for, or are a slip or two away from it.
    const auto asked = folded (wanted);
    std::vector<std::pair<std::size_t, std::size_t>> close; // distance, index

    for (std::size_t i = 0; i < names.size(); ++i)
    {
        const auto name = folded (names[i]);
        const auto distance = editDistance (asked, name);

        // Names equal but for case have returned above, so the distance here is at least 1 and the
        // 0 puts names holding the text first. An empty text is found in every name and is left
        // out.
        if (! asked.empty() && name.find (asked) != std::u32string::npos)
            close.emplace_back (0, i);
        else if (distance <= std::max<std::size_t> (2, asked.size() / 3))
            close.emplace_back (distance, i);
    }

    // Stable, so that equally close names keep the order of the list.
    std::stable_sort (close.begin(), close.end(), [] (const auto& x, const auto& y) { return x.first < y.first; });
    match.problem = "no preset named " + quoted (wanted);

    // At most three are named, the last joined with "or": two give "; did you mean 'A' or 'B'?".
    for (std::size_t k = 0; k < close.size() && k < 3; ++k)
        match.problem += (k == 0                                             ? "; did you mean "
                          : k + 1 == std::min<std::size_t> (close.size(), 3) ? " or "
                                                                             : ", ") +
                         quoted (names[close[k].second]);

    if (! close.empty())
        match.problem += "?";

    return match;
}
