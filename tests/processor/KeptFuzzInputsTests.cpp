#include "tests/processor/fuzz/StateInputCheck.h"
#include "tests/support/KeptFuzzInputs.h"

#include <gtest/gtest.h>

// Every input the state fuzzer keeps (its seeds and the crash inputs it found) replayed
// through the fuzzer's own checks.
TEST (StateFuzzInputs, KeptInputsPassTheFuzzerChecks)
{
    const auto inputs = keptFuzzInputs (juce::File (VELMOR_STATE_FUZZ_INPUTS));
    ASSERT_FALSE (inputs.isEmpty());

    StateInputCheck check;

    for (const auto& file : inputs)
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (file.loadFileAsData (data)) << file.getFullPathName();
        EXPECT_EQ (check.run (static_cast<const std::uint8_t*> (data.getData()), data.getSize()), juce::String())
            << file.getParentDirectory().getFileName() << "/" << file.getFileName();
    }
}
