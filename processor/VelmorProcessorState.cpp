#include "processor/VelmorProcessor.h"

#include "processor/ShallowXml.h"

#include <cmath>

// The persistent state is the parameter tree as XML ("PARAMS" with one "PARAM" per
// parameter, and the latency compensation setting as an attribute of the root) in the
// framework's binary wrapper; the engine's signal state is not saved.

namespace
{
    constexpr juce::uint32 stateBlockMagic = 0x21324356;

    // The framework's parser loops for ever on a processing instruction followed by text
    // inside an element. The only one a state block carries is the declaration at the start.
    bool hasStrayProcessingInstruction (const juce::String& xmlText)
    {
        auto rest = xmlText.trimStart();

        if (rest.startsWith ("<?xml"))
            rest = rest.fromFirstOccurrenceOf ("?>", false, false);

        return rest.contains ("<?");
    }

    // The framework's binary wrapper, read with more checks than the framework makes. The
    // text must be well-formed UTF-8. Its decoder reads past the end of a malformed sequence,
    // so a damaged or hostile state file could otherwise read outside the block, and it
    // decodes overlong forms that do not come back the same when written. It must also be
    // shallow: the parser and the trees recurse once per level of nesting.
    std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes)
    {
        if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != stateBlockMagic)
            return {};

        const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

        if (length <= 0)
            return {};

        const auto* text = static_cast<const char*> (data) + 8;
        const auto numBytes = juce::jmin (sizeInBytes - 8, length);

        if (! isWellFormedUtf8 (text, (size_t) numBytes) || ! isShallowXml (text, (size_t) numBytes))
            return {};

        const auto xmlText = juce::String::fromUTF8 (text, numBytes);

        if (hasStrayProcessingInstruction (xmlText))
            return {};

        return juce::parseXML (xmlText);
    }

    // An element that names an attribute twice is not well-formed XML; the framework's parser
    // keeps both, and the tree built from it would not come back the same from its own save.
    bool hasDuplicateAttributes (const juce::XmlElement& element)
    {
        juce::StringArray names;

        for (int i = 0; i < element.getNumAttributes(); ++i)
        {
            if (names.contains (element.getAttributeName (i)))
                return true;

            names.add (element.getAttributeName (i));
        }

        for (auto* child : element.getChildIterator())
            if (hasDuplicateAttributes (*child))
                return true;

        return false;
    }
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

    // Anything that is not our tree is ignored; the root name is matched without regard to case.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (parameters.state.getType().toString()) ||
        hasDuplicateAttributes (*xml))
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
