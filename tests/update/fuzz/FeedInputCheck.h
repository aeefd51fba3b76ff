#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

// Reads one arbitrary byte string the ways the update checker reads outside data: as a
// fetched feed body and as a cached "feed.json", down to the offer it would make. Beyond the
// sanitizers' own findings it reports: a text the depth scan lets through that parses deeper
// than allowed, a parsed document whose stored form the scan would refuse, and an offer that
// breaks the rules an offer must keep. Shared by the libFuzzer target and the test that
// replays the kept inputs.
struct FeedInputCheck
{
    // What went wrong, or an empty string.
    static juce::String run (const std::uint8_t* data, std::size_t size);
};

// Levels of arrays and objects in a parsed JSON document, 0 for a plain value. Recursive: only
// for documents the depth scan accepted.
int jsonDepthOf (const juce::var& value);
