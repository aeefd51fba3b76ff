#include "processor/VelmorProcessor.h"

// The persistent state is the parameter tree as XML ("PARAMS" with one "PARAM" per
// parameter) in the framework's binary wrapper; the engine's signal state is not saved.

void VelmorProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = parameters.copyState();

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void VelmorProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);

    // Anything that is not our tree is ignored; the root name is matched without regard to case.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (parameters.state.getType().toString()))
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
