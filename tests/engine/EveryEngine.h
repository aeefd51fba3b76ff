#pragma once

#include "tests/engine/EngineFixture.h"

#include <gtest/gtest.h>

// A test over every engine: the reference one and the fast one on each kernel target this
// processor runs. Derive a suite from it and instantiate it with VELMOR_EVERY_ENGINE; the cases
// are named after the engine ("reference", "fast_avx2", ...).
class EveryEngine : public ::testing::TestWithParam<EngineFixture::EngineChoice>
{
protected:
    TapeEngine makeEngine (double sampleRate, const TapeControls& controls = {}) const
    {
        return EngineFixture::makeEngine (GetParam(), sampleRate, controls);
    }
};

namespace EngineFixture
{
    // gtest prints a failing case's engine by name.
    inline void PrintTo (const EngineChoice& choice, std::ostream* os)
    {
        *os << nameOf (choice);
    }
}

inline std::string engineCaseName (const ::testing::TestParamInfo<EngineFixture::EngineChoice>& engine)
{
    return EngineFixture::nameOf (engine.param);
}

#define VELMOR_EVERY_ENGINE(Suite)                                                                                     \
    INSTANTIATE_TEST_SUITE_P (Engines, Suite, ::testing::ValuesIn (EngineFixture::everyEngine()), engineCaseName)
