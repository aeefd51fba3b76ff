#include "processor/VelmorProcessor.h"

#include "processor/VelmorParameters.h"
#include "velmor/Version.h"

VelmorProcessor::VelmorProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMS", createParameterLayout())
{
    for (int i = 0; i < numParameters; ++i)
        rawValues[(size_t) i] = parameters.getRawParameterValue (parameterTable[i].id);

    repeatablePlayback = parameters.getRawParameterValue (VelmorParameterIds::repeatablePlayback);
}

VelmorProcessor::~VelmorProcessor() = default;

const juce::String VelmorProcessor::getName() const
{
    return VelmorProduct::name;
}

void VelmorProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    core.prepare (sampleRate, maximumExpectedSamplesPerBlock);
    core.setLatencyCompensation (latencyCompensation.load());
    setLatencySamples (core.getLatencySamples());
    meterIn.store (0.0f);
    meterOut.store (0.0f);
}

void VelmorProcessor::releaseResources() {}

bool VelmorProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

void VelmorProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    runCore (buffer, false);
}

void VelmorProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    runCore (buffer, true);
}

void VelmorProcessor::runCore (juce::AudioBuffer<float>& buffer, bool bypassed)
{
    juce::ScopedNoDenormals noDenormals;

    for (int i = 0; i < numParameters; ++i)
        core.setParameterUnchecked (i, rawValues[(size_t) i]->load());

    core.setLatencyCompensation (latencyCompensation.load());
    core.setRepeatablePlayback (repeatablePlayback->load() > 0.5f);

    // The host's transport, where it has one (the application has none).
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto frame = position->getTimeInSamples())
                core.setTransport (position->getIsPlaying(), *frame);

    const int numChannels = juce::jmin (buffer.getNumChannels(), VelmorCore::maximumChannels);
    auto* const* channels = buffer.getArrayOfWritePointers();
    core.process (channels, channels, numChannels, buffer.getNumSamples(), bypassed);
    meterIn.store (core.getMeterIn());
    meterOut.store (core.getMeterOut());
}

void VelmorProcessor::setLatencyCompensation (bool shouldCompensate)
{
    latencyCompensation.store (shouldCompensate);
    setLatencySamples (shouldCompensate ? VelmorCore::tapeLatencyAt (getSampleRate()) : 0);
}

double VelmorProcessor::getTailLengthSeconds() const
{
    return VelmorCore::tailSeconds;
}
bool VelmorProcessor::acceptsMidi() const
{
    return false;
}
bool VelmorProcessor::producesMidi() const
{
    return false;
}

bool VelmorProcessor::hasEditor() const
{
    return true;
}

int VelmorProcessor::getNumPrograms()
{
    return numFactoryPresets;
}
int VelmorProcessor::getCurrentProgram()
{
    return presets.currentFactoryIndex();
}
void VelmorProcessor::setCurrentProgram (int index)
{
    presets.loadFactory (index);
}
const juce::String VelmorProcessor::getProgramName (int index)
{
    return juce::isPositiveAndBelow (index, numFactoryPresets) ? factoryPresets[index].name : "";
}
void VelmorProcessor::changeProgramName (int, const juce::String&) {}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VelmorProcessor();
}
