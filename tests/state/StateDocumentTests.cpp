// The state's document: what it takes from odd values, what counts as a state, and that what
// it writes reads back exactly.

#include "tests/state/StateTestSupport.h"
#include "state/StateDocument.h"
#include "tests/support/PresetFileCases.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // Drops the reason and keeps only whether the text was taken: no value means it was refused.
    std::optional<StateDocument> read (const std::string& text)
    {
        std::string problem;
        return readStateDocument (text.data(), text.size(), problem);
    }

    // The id must be one the table knows, since its index goes into the array unchecked.
    float valueOf (const StateDocument& document, const char* id)
    {
        return document.values.plain[(std::size_t) parameterIndex (id)];
    }
}

TEST (StateDocument, OddValuesReadAsEveryProductReadsThem)
{
    for (const auto& c : PresetFileCases::oddValues)
    {
        SCOPED_TRACE (c.label);
        // Null text leaves the attribute out, while empty text writes value="", so the two stay
        // separate cases. The first case becomes <PARAMS><PARAM id="tape" value="0.6"/></PARAMS>.
        const auto text = std::string ("<PARAMS><PARAM id=\"") + c.id + "\"" +
                          (c.text != nullptr ? std::string (" value=\"") + c.text + "\"" : std::string()) +
                          "/></PARAMS>";
        const auto document = read (text);
        ASSERT_TRUE (document.has_value());
        // A parameter counts as named because its element is there, even when the value is missing
        // or unreadable and the default is used.
        EXPECT_TRUE (document->named[(std::size_t) parameterIndex (c.id)]);
        EXPECT_NEAR (valueOf (*document, c.id), c.expected, 1.0e-4f);

        // An odd value must not spill over: the parameters the text does not name keep their
        // defaults.
        for (const auto& info : parameterTable)
        {
            if (std::strcmp (info.id, c.id) != 0)
            {
                EXPECT_EQ (valueOf (*document, info.id), info.defaultValue) << info.id;
            }
        }
    }
}

TEST (StateDocument, TakesTheStatesDocumentAndNothingElse)
{
    const auto lower =
        read ("<params latencyCompensation=\"1\"><PARAM id=\"wear\" value=\"5\"/>"
              "<PARAM id=\"wear\" value=\"6\"/><OTHER id=\"mix\" value=\"7\"/>"
              "<PARAM id=\"volume\" value=\"8\"/><GROUP><PARAM id=\"drive\" value=\"9\"/></GROUP></params>");
    ASSERT_TRUE (lower.has_value()) << "the root's name in any case";
    EXPECT_EQ (valueOf (*lower, "wear"), 5.0f) << "the first PARAM of an ID counts";
    EXPECT_FALSE (lower->named[(std::size_t) parameterIndex ("mix")]) << "only PARAM elements name parameters";
    EXPECT_FALSE (lower->named[(std::size_t) parameterIndex ("drive")]) << "only the root's children";
    // A switch has three states: on, off, and not mentioned. The checks below need the last one to
    // stay apart from off.
    const auto latency = (std::size_t) switchIndex ("latencyCompensation");
    EXPECT_EQ (lower->switches[latency], true);
    EXPECT_EQ (read ("<PARAMS latencyCompensation=\"0\"/>")->switches[latency], false);
    EXPECT_FALSE (read ("<PARAMS/>")->switches[latency].has_value());
    EXPECT_FALSE (read ("<PARAMS/>")->bypass.has_value());

    // The switch as a parameter wins over the attribute older versions read; the bypass is a
    // parameter of its own.
    const auto both = read ("<PARAMS latencyCompensation=\"1\"><PARAM id=\"latencyCompensation\" value=\"0\"/>"
                            "<PARAM id=\"bypass\" value=\"1\"/><PARAM id=\"bypass\" value=\"0\"/></PARAMS>");
    ASSERT_TRUE (both.has_value());
    // The attribute says 1 and the parameter 0, so false can only have come from the parameter.
    EXPECT_EQ (both->switches[latency], false);
    EXPECT_EQ (both->bypass, true) << "the first child counts";
    EXPECT_FALSE (both->namesAnyParameter()) << "switches are not the sound's parameters";
    EXPECT_FALSE (read ("<PARAMS/>")->namesAnyParameter());

    // Refused in turn: empty text, an unclosed root, another root, a repeated attribute, bytes
    // that are not UTF-8, a processing instruction followed by loose text, and a document type
    // with an entity.
    for (const std::string& text :
         { std::string(), std::string ("<PARAMS"), std::string ("<OTHER/>"), std::string ("<PARAMS a=\"1\" a=\"2\"/>"),
           std::string ("<PARAMS>\xc0\xaf</PARAMS>"), std::string ("<PARAMS><?pi x?>text</PARAMS>"),
           std::string ("<!DOCTYPE PARAMS [<!ENTITY e \"x\">]><PARAMS/>") })
        EXPECT_FALSE (read (text).has_value()) << text;
}

TEST (StateDocument, WhatItWritesReadsBackExactly)
{
    ParameterValues values;
    values.set (parameterIndex ("wobble"), 37.5f);
    // 12.3, 0.1 and 99.9 have no exact binary form, so the text must carry enough digits to give
    // back the very same float. 37.5 and 2 are exact and would not show a loss.
    values.set (parameterIndex ("wear"), 12.3f);
    values.set (parameterIndex ("mix"), 0.1f);
    values.set (parameterIndex ("tape"), 2.0f);
    values.set (parameterIndex ("drive"), 99.9f);

    const auto text = stateDocumentText (values);
    EXPECT_EQ (text.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    const auto back = read (text);
    ASSERT_TRUE (back.has_value());
    // Compares the whole array without a tolerance, so parameters left at their defaults must
    // survive the trip as well.
    EXPECT_EQ (back->values.plain, values.plain);
}
