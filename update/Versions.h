#pragma once

#include <juce_core/juce_core.h>

namespace bwupdate
{
    /** The numeric components of a version text such as "v1.2.3"; words count as 0. */
    juce::Array<int> parseVersion (const juce::String& version);

    /** -1 when a is older than b, 0 when they are the same release, 1 when a is newer.
        Missing components count as 0, so 1.0 equals 1.0.0. */
    int compareVersions (const juce::String& a, const juce::String& b);
}
