/*
 * Feeds arbitrary bytes to one long-lived processor and reports the first rule they break. The
 * constructor saves a known state, and run() restores it before the input, so a result does not
 * hang on the input before it. Comparisons go through state(), which saves the processor afresh,
 * so they cover what a save would hold.
 */
#include "tests/processor/fuzz/StateInputCheck.h"

#include <cmath>
#include <cstring>

namespace
{
    // What the loader requires before it looks at the text at all.
    bool cannotBeAStateBlock (const std::uint8_t* data, std::size_t size)
    {
        // This must come first, since the copies below read eight bytes; a block of exactly eight
        // has a header but no text.
        if (size <= 8)
            return true;

        std::uint32_t magic = 0, length = 0;
        std::memcpy (&magic, data, 4);
        std::memcpy (&length, data + 4, 4);
        // The length is judged as signed, so 0x80000000 and above count as negative.
        return juce::ByteOrder::swapIfBigEndian (magic) != 0x21324356u ||
               (std::int32_t) juce::ByteOrder::swapIfBigEndian (length) <= 0;
    }
}

StateInputCheck::StateInputCheck()
{
    processor.prepareToPlay (48000.0, 32);

    for (auto* id : { "wobble", "wear", "mix", "drive" })
        processor.parameters.getParameter (id)->setValueNotifyingHost (0.37f);

    processor.parameters.getParameter ("tape")->setValueNotifyingHost (1.0f);
    processor.getStateInformation (known);
}

juce::MemoryBlock StateInputCheck::state()
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

juce::String StateInputCheck::run (const std::uint8_t* data, std::size_t size)
{
    // This puts the processor back to a fixed start, with which the refused block is compared
    // below.
    processor.setStateInformation (known.getData(), (int) known.getSize());
    const auto before = state();

    processor.setStateInformation (data, (int) size);

    const std::pair<const char*, float> ranges[] = {
        { "wobble", 100.0f }, { "wear", 100.0f }, { "mix", 100.0f }, { "tape", 2.0f }, { "drive", 100.0f }
    };

    for (const auto& [id, maximum] : ranges)
    {
        const auto value = processor.parameters.getRawParameterValue (id)->load();

        if (! std::isfinite (value) || value < 0.0f || value > maximum)
            return juce::String (id) + " left its range: " + juce::String (value);
    }

    if (cannotBeAStateBlock (data, size) && state() != before)
        return "a block that cannot be a state block changed the state";

    // The input itself need not match what is saved, so the round trip starts from the processor's
    // own output.
    const auto after = state();
    processor.setStateInformation (after.getData(), (int) after.getSize());

    if (state() != after)
        return "a restored state did not survive saving and restoring";

    // The restored values reach the engine through the next block.
    buffer.clear();
    processor.processBlock (buffer, midi);

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return "the block after a restore is not finite";

    return {};
}
