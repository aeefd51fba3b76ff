#include "tests/update/fuzz/FeedInputCheck.h"
#include "tests/support/KeptFuzzInputs.h"

#include <gtest/gtest.h>

// Every input the feed fuzzer keeps (its seeds and the crash inputs it found) replayed
// through the fuzzer's own checks.
TEST (FeedFuzzInputs, KeptInputsPassTheFuzzerChecks)
{
    const auto inputs = keptFuzzInputs (juce::File (VELMOR_FEED_FUZZ_INPUTS));
    ASSERT_FALSE (inputs.isEmpty());

    for (const auto& file : inputs)
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (file.loadFileAsData (data)) << file.getFullPathName();
        EXPECT_EQ (FeedInputCheck::run (static_cast<const std::uint8_t*> (data.getData()), data.getSize()),
                   juce::String())
            << file.getParentDirectory().getFileName() << "/" << file.getFileName();
    }
}
