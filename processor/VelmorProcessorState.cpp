#include "processor/VelmorProcessor.h"

#include "processor/StateXml.h"
#include "model/XmlCheck.h"

#include <cmath>
#include <limits>

// The persistent state is the parameter tree as XML ("PARAMS" with one "PARAM" per
// parameter, and the latency compensation setting as an attribute of the root) in the
// framework's binary wrapper; the engine's signal state is not saved.

namespace
{
    constexpr juce::uint32 stateBlockMagic = 0x21324356;

    // The framework's binary wrapper around the state's XML text.
    std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes)
    {
        if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != stateBlockMagic)
            return {};

        const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

        if (length <= 0)
            return {};

        return readStrictStateXml (static_cast<const char*> (data) + 8, (size_t) juce::jmin (sizeInBytes - 8, length));
    }
}

// Read with more checks than the framework makes (findXmlProblem's). The framework's UTF-8
// decoder reads past the end of a malformed sequence, so a damaged or hostile block could
// otherwise read outside itself, and it decodes overlong forms that do not come back the same
// when written; its parser keeps an attribute named twice, which would not come back the same
// from its own save either.
std::unique_ptr<juce::XmlElement> readStrictStateXml (const char* text, size_t numBytes)
{
    if (text == nullptr || numBytes == 0 || numBytes > (size_t) std::numeric_limits<int>::max() ||
        ! findXmlProblem (text, numBytes).empty())
        return {};

    auto xml = juce::parseXML (juce::String::fromUTF8 (text, (int) numBytes));

    // Anything that is not our tree is refused; the root name is matched without regard to case.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (stateRootName))
        return {};

    return xml;
}

namespace
{
    const juce::Identifier latencyCompensationId { "latencyCompensation" };
}

void VelmorProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    state.setProperty (latencyCompensationId, getLatencyCompensation(), nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void VelmorProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = readStateXml (data, sizeInBytes);

    if (xml == nullptr)
        return;

    auto newState = juce::ValueTree::fromXml (*xml);

    // The container reads "nan", "inf" or "1e39" as a non-finite float, which its range would
    // let through; such a value becomes the parameter's default before the tree is taken, so it
    // is neither applied nor saved back.
    for (auto child : newState)
    {
        if (auto* parameter = parameters.getParameter (child.getProperty ("id").toString()))
            if (child.hasProperty ("value") && ! std::isfinite ((float) child.getProperty ("value")))
                child.setProperty ("value", parameter->convertFrom0to1 (parameter->getDefaultValue()), nullptr);
    }

    // A parameter the block does not mention keeps its current value; left alone, the
    // container would give it a fresh child and with that its default.
    for (auto* parameter : getParameters())
    {
        const auto& id = dynamic_cast<juce::AudioProcessorParameterWithID&> (*parameter).paramID;

        if (! newState.getChildWithProperty ("id", id).isValid())
            newState.appendChild (
                juce::ValueTree ("PARAM", { { "id", id }, { "value", parameters.getRawParameterValue (id)->load() } }),
                nullptr);
    }

    // A block without the setting (saved before it existed) leaves it as it is.
    if (newState.hasProperty (latencyCompensationId))
    {
        setLatencyCompensation ((bool) newState.getProperty (latencyCompensationId));
        newState.removeProperty (latencyCompensationId, nullptr);
    }

    parameters.replaceState (newState);
}
