#include "processor/VelmorProcessor.h"

#include "state/StateDocument.h"

// The persistent state is the parameter tree as XML ("PARAMS" with one "PARAM" per
// parameter, the switches and the bypass included, and the latency compensation setting once
// more as an attribute of the root) in the framework's binary wrapper; the engine's signal
// state is not saved.

namespace
{
    constexpr juce::uint32 stateBlockMagic = 0x21324356;

    const juce::Identifier latencyCompensationId { "latencyCompensation" };

    // The document in the framework's binary wrapper, read once, by the state module: the
    // framework's own parser and UTF-8 decoder never see outside data (its decoder reads past
    // the end of a malformed sequence, its parser recurses once per level of nesting and keeps
    // an attribute named twice).
    std::optional<StateDocument> readStateBlock (const void* data, size_t sizeInBytes)
    {
        if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != stateBlockMagic)
            return std::nullopt;

        const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

        if (length <= 0)
            return std::nullopt;

        std::string problem;
        return readStateDocument (static_cast<const char*> (data) + 8, juce::jmin (sizeInBytes - 8, (size_t) length),
                                  problem);
    }

    bool startsWithBlockMagic (const void* data, size_t numBytes)
    {
        return numBytes >= 4 && juce::ByteOrder::littleEndianInt (data) == stateBlockMagic;
    }
}

void VelmorProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();

    // Also where versions from before the switch was a parameter look for it.
    state.setProperty (latencyCompensationId, getLatencyCompensation(), nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

bool VelmorProcessor::restoreStateFile (const void* data, size_t numBytes)
{
    if (startsWithBlockMagic (data, numBytes))
    {
        const auto document = readStateBlock (data, numBytes);

        if (document)
            restoreState (*document);

        return document.has_value();
    }

    std::string problem;
    const auto document = readStateDocument (static_cast<const char*> (data), numBytes, problem);

    if (document)
        restoreState (*document);

    return document.has_value();
}

void VelmorProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (const auto document = readStateBlock (data, sizeInBytes > 0 ? (size_t) sizeInBytes : 0))
        restoreState (*document);
}

void VelmorProcessor::restoreState (const StateDocument& document)
{
    // A parameter the block names takes its value (its default when the value is not a
    // number); one it does not name keeps its current value. The tree keeps its order, so a
    // state restored and saved again comes back byte for byte.
    auto newState = parameters.copyState();

    for (auto child : newState)
    {
        const auto id = child.getProperty ("id").toString();
        const auto index = parameterIndex (id.toRawUTF8());
        const auto row = switchIndex (id.toRawUTF8());

        if (index >= 0 && document.named[(size_t) index])
            child.setProperty ("value", document.values.plain[(size_t) index], nullptr);
        else if (row >= 0 && document.switches[(size_t) row])
            child.setProperty ("value", *document.switches[(size_t) row] ? 1.0f : 0.0f, nullptr);
        else if (id == VelmorParameterIds::bypass && document.bypass)
            child.setProperty ("value", *document.bypass ? 1.0f : 0.0f, nullptr);
    }

    parameters.replaceState (newState);
    reportLatency();
}
