#include "processor/VelmorProcessor.h"

// The persistent state is the parameter tree as XML ("PARAMS" with one "PARAM" per
// parameter) in the framework's binary wrapper; the engine's signal state is not saved.

namespace
{
    constexpr juce::uint32 stateBlockMagic = 0x21324356;

    // Strict UTF-8: no truncated or overlong sequences, no surrogates, nothing above U+10FFFF.
    bool isWellFormedUtf8 (const char* text, int numBytes)
    {
        const auto* bytes = reinterpret_cast<const juce::uint8*> (text);

        for (int i = 0; i < numBytes;)
        {
            const auto lead = bytes[i];

            if (lead < 0x80)
            {
                ++i;
                continue;
            }

            int extra = 0;
            juce::uint32 codePoint = 0, smallest = 0;

            if ((lead & 0xe0) == 0xc0)      { extra = 1; codePoint = lead & 0x1fu; smallest = 0x80; }
            else if ((lead & 0xf0) == 0xe0) { extra = 2; codePoint = lead & 0x0fu; smallest = 0x800; }
            else if ((lead & 0xf8) == 0xf0) { extra = 3; codePoint = lead & 0x07u; smallest = 0x10000; }
            else                            return false;

            if (numBytes - i <= extra)
                return false;

            for (int k = 1; k <= extra; ++k)
            {
                if ((bytes[i + k] & 0xc0) != 0x80)
                    return false;

                codePoint = (codePoint << 6) | (bytes[i + k] & 0x3fu);
            }

            if (codePoint < smallest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
                return false;

            i += extra + 1;
        }

        return true;
    }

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
    // decodes overlong forms that do not come back the same when written.
    std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes)
    {
        if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != stateBlockMagic)
            return {};

        const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

        if (length <= 0)
            return {};

        const auto* text = static_cast<const char*> (data) + 8;
        const auto numBytes = juce::jmin (sizeInBytes - 8, length);

        if (! isWellFormedUtf8 (text, numBytes))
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

void VelmorProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = parameters.copyState();

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void VelmorProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = readStateXml (data, sizeInBytes);

    // Anything that is not our tree is ignored; the root name is matched without regard to case.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (parameters.state.getType().toString())
        || hasDuplicateAttributes (*xml))
        return;

    auto newState = juce::ValueTree::fromXml (*xml);

    // A parameter the block does not mention keeps its current value; left alone, the
    // container would give it a fresh child and with that its default.
    for (auto* parameter : getParameters())
    {
        const auto& id = dynamic_cast<juce::AudioProcessorParameterWithID&> (*parameter).paramID;

        if (! newState.getChildWithProperty ("id", id).isValid())
            newState.appendChild (juce::ValueTree ("PARAM", { { "id", id },
                                                              { "value", parameters.getRawParameterValue (id)->load() } }),
                                  nullptr);
    }

    parameters.replaceState (newState);
}
