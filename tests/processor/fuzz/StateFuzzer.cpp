// Feeds arbitrary bytes to VelmorProcessor::setStateInformation. Beyond the sanitizers'
// own findings it stops on: a parameter outside its range, a block that cannot be a state
// block changing anything, or a restored state that does not survive a save and restore.

#include "processor/VelmorProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace
{
    struct Fixture
    {
        juce::ScopedJuceInitialiser_GUI juce;
        VelmorProcessor processor;
        juce::MemoryBlock known;
        juce::AudioBuffer<float> buffer { 2, 32 };
        juce::MidiBuffer midi;

        Fixture()
        {
            processor.prepareToPlay (48000.0, 32);

            for (auto* id : { "wobble", "wear", "mix", "drive" })
                processor.parameters.getParameter (id)->setValueNotifyingHost (0.37f);

            processor.parameters.getParameter ("tape")->setValueNotifyingHost (1.0f);
            processor.getStateInformation (known);
        }

        juce::MemoryBlock state()
        {
            juce::MemoryBlock block;
            processor.getStateInformation (block);
            return block;
        }
    };

    [[noreturn]] void fail (const char* what)
    {
        std::cerr << "velmor-state-fuzz: " << what << "\n";
        std::abort();
    }

    // What the loader requires before it looks at the text at all.
    bool cannotBeAStateBlock (const std::uint8_t* data, std::size_t size)
    {
        if (size <= 8)
            return true;

        std::uint32_t magic = 0, length = 0;
        std::memcpy (&magic, data, 4);
        std::memcpy (&length, data + 4, 4);
        return juce::ByteOrder::swapIfBigEndian (magic) != 0x21324356u
               || (std::int32_t) juce::ByteOrder::swapIfBigEndian (length) <= 0;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static Fixture fixture;
    auto& processor = fixture.processor;

    processor.setStateInformation (fixture.known.getData(), (int) fixture.known.getSize());
    const auto before = fixture.state();

    processor.setStateInformation (data, (int) size);

    const std::pair<const char*, float> ranges[] = { { "wobble", 100.0f }, { "wear", 100.0f }, { "mix", 100.0f },
                                                     { "tape", 2.0f }, { "drive", 100.0f } };

    for (const auto& [id, maximum] : ranges)
    {
        const auto value = processor.parameters.getRawParameterValue (id)->load();

        if (! std::isfinite (value) || value < 0.0f || value > maximum)
            fail ("a parameter left its range");
    }

    if (cannotBeAStateBlock (data, size) && fixture.state() != before)
        fail ("a block that cannot be a state block changed the state");

    const auto after = fixture.state();
    processor.setStateInformation (after.getData(), (int) after.getSize());

    if (fixture.state() != after)
        fail ("a restored state did not survive saving and restoring");

    // The restored values reach the engine through the next block.
    fixture.buffer.clear();
    processor.processBlock (fixture.buffer, fixture.midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < fixture.buffer.getNumSamples(); ++i)
            if (! std::isfinite (fixture.buffer.getSample (ch, i)))
                fail ("the block after a restore is not finite");

    return 0;
}

// The fuzzer is built without the editor.
juce::AudioProcessorEditor* VelmorProcessor::createEditor() { return nullptr; }
