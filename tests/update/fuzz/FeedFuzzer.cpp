// libFuzzer entry for the update feed readers; the checks are FeedInputCheck's.

#include "tests/update/fuzz/FeedInputCheck.h"

#include <cstdlib>
#include <iostream>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (const auto fault = FeedInputCheck::run (data, size); fault.isNotEmpty())
    {
        std::cerr << "velmor-feed-fuzz: " << fault << "\n";
        std::abort();
    }

    return 0;
}
