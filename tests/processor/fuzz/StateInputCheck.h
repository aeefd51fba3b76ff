#pragma once

#include "processor/VelmorProcessor.h"

#include <cstddef>
#include <cstdint>

// Gives one arbitrary byte string to setStateInformation and checks what follows, beyond the
// sanitizers' own findings: every parameter stays finite and in its range, a block that
// cannot be a state block changes nothing, a restored state survives saving and restoring,
// and the next audio block is finite. Shared by the libFuzzer target and the test that
// replays the kept inputs.
class StateInputCheck
{
public:
    StateInputCheck();

    // What went wrong, or an empty string.
    juce::String run (const std::uint8_t* data, std::size_t size);

private:
    juce::MemoryBlock state();

    VelmorProcessor processor;
    juce::MemoryBlock known;
    juce::AudioBuffer<float> buffer { 2, 32 };
    juce::MidiBuffer midi;
};
