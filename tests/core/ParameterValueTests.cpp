/*
 * Checks what happens to parameter values between an outside source and the tape engine. One route
 * goes through set and must end in a legal value: rounded to the parameter's step, clamped to its
 * range, with the default in place of NaN or infinity. The other stores raw values with
 * setUnchecked and lets applyTo turn them into engine controls, so the limits have to hold there
 * as well.
 */
#include "core/ParameterValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();

    struct LegalCase
    {
        const char* id;
        float asked, expected;
    };

    // Wobble moves in tenths, so 37.46 becomes 37.5 and 37.44 becomes 37.4. Tape is a whole number
    // from 0 to 2, so 1.6 rounds up to 2 and 7 is held at 2.
    const LegalCase legalCases[] = {
        { "wobble", 37.46f, 37.5f },
        { "wobble", 37.44f, 37.4f },
        { "wear", -5.0f, 0.0f },
        { "mix", 250.0f, 100.0f },
        { "drive", 1.0e30f, 100.0f },
        { "tape", 1.6f, 2.0f },
        { "tape", 0.4f, 0.0f },
        { "tape", 7.0f, 2.0f },
        // What is no finite number becomes the default.
        { "wobble", notANumber, parameterDefault ("wobble") },
        { "wear", infinity, parameterDefault ("wear") },
        { "mix", -infinity, parameterDefault ("mix") },
        { "tape", notANumber, parameterDefault ("tape") },
    };
}

TEST (ParameterValues, HostTypedAndFileValuesAreMadeLegal)
{
    for (const auto& c : legalCases)
    {
        SCOPED_TRACE (std::string (c.id) + " " + std::to_string (c.asked));
        ParameterValues values;
        values.set (parameterIndex (c.id), c.asked);
        EXPECT_EQ (values.plain[(size_t) parameterIndex (c.id)], c.expected);
    }
}

TEST (ParameterValues, EveryStepOfTheRangeKeepsItsValue)
{
    // The application's parameters hand over values that are legal already; taking them
    // through legalValue again must not move a single one, or formats would differ.
    for (const auto& info : parameterTable)
        for (int k = 0; (float) k * info.step <= info.maximum - info.minimum + info.step * 0.5f; ++k)
        {
            // The half step of slack in the loop condition keeps the top of the range in the run
            // when k * step lands slightly above its width.
            const float once = legalValue (info, info.minimum + (float) k * info.step);
            ASSERT_EQ (legalValue (info, once), once) << info.id << " step " << k;
            ASSERT_NEAR (once, info.minimum + (float) k * info.step, info.step * 0.01f) << info.id;
        }
}

TEST (ParameterValues, ControlsStayInRangeAndANaNKeepsTheLastControl)
{
    struct ControlCase
    {
        float percent, tape, expectedControl;
        int expectedType;
    };
    // Percent is scaled to 0..1 and clamped. Tape is cut off, not rounded: 1.99 gives 1. 3.0e9
    // does not fit a 32-bit int, so the clamp has to come before the conversion.
    const ControlCase cases[] = {
        { -5.0f, 2.9f, 0.0f, 2 }, { 250.0f, -0.5f, 1.0f, 0 },          { 50.0f, 7.0f, 0.5f, 2 },
        { 0.0f, 1.99f, 0.0f, 1 }, { 1.0e30f, 3.0e9f, 1.0f, 2 },        { -infinity, -infinity, 0.0f, 0 },
        { 50.0f, 1.0f, 0.5f, 1 }, { notANumber, notANumber, 0.5f, 1 }, // the row before it stays
    };

    // One engine serves all rows, because the NaN row expects the 0.5 and 1 left by the row before
    // it.
    TapeEngine engine;
    ParameterValues values;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.percent) + " / " + std::to_string (c.tape));

        for (auto* id : { "wobble", "wear", "mix", "drive" })
            values.setUnchecked (parameterIndex (id), c.percent);

        values.setUnchecked (parameterIndex ("tape"), c.tape);
        values.applyTo (engine);

        EXPECT_EQ (engine.wobble, c.expectedControl);
        EXPECT_EQ (engine.wear, c.expectedControl);
        EXPECT_EQ (engine.mix, c.expectedControl);
        EXPECT_EQ (engine.drive, c.expectedControl);
        EXPECT_EQ (engine.tapeType, c.expectedType);
    }
}
