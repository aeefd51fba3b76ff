#include "processor/VelmorProcessor.h"

#include "processor/VelmorParameters.h"

#include <algorithm>
#include <cmath>

VelmorProcessor::VelmorProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMS", createParameterLayout())
{
}

VelmorProcessor::~VelmorProcessor() = default;

const juce::String VelmorProcessor::getName() const
{
    return "Velmor";
}

void VelmorProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    engine.prepare (sampleRate, maximumExpectedSamplesPerBlock);
    bypassFade.prepare (sampleRate, maximumExpectedSamplesPerBlock, 2);
    bypassFade.reset (hostBypassed);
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

namespace
{
    // std::clamp lets a NaN through, and from the engine it would reach every later sample;
    // a parameter that holds one leaves the engine's control as it was.
    float readPercent (const juce::AudioProcessorValueTreeState& parameters, const char* id, float current)
    {
        const auto value = parameters.getRawParameterValue (id)->load() * 0.01f;
        return std::isnan (value) ? current : std::clamp (value, 0.0f, 1.0f);
    }

    // Limited as a float first: a float outside int's range has no defined int conversion.
    int readTapeType (const juce::AudioProcessorValueTreeState& parameters, int current)
    {
        const auto value = parameters.getRawParameterValue (VelmorParameterIds::tape)->load();
        return std::isnan (value) ? current : (int) std::clamp (value, 0.0f, 2.0f);
    }
}

void VelmorProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    runTape (buffer, false);
}

void VelmorProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    runTape (buffer, true);
}

void VelmorProcessor::runTape (juce::AudioBuffer<float>& buffer, bool bypassed)
{
    juce::ScopedNoDenormals noDenormals;

    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    hostBypassed = bypassed;

    engine.wobble = readPercent (parameters, VelmorParameterIds::wobble, engine.wobble);
    engine.wear = readPercent (parameters, VelmorParameterIds::wear, engine.wear);
    engine.mix = readPercent (parameters, VelmorParameterIds::mix, engine.mix);
    engine.drive = readPercent (parameters, VelmorParameterIds::drive, engine.drive);
    engine.tapeType = readTapeType (parameters, engine.tapeType);

    float* left = numChannels > 0 ? buffer.getWritePointer (0) : nullptr;
    float* right = numChannels >= 2 ? buffer.getWritePointer (1) : nullptr;

    if (! bypassFade.isActive (bypassed) || left == nullptr || numSamples == 0)
    {
        engine.process (left, right, numSamples);
        meterIn.store (engine.inputRms);
        meterOut.store (engine.outputRms);
        return;
    }

    // Bypassed or fading: the engine runs on, so that leaving the bypass picks the tape up
    // where it is, and its output is blended with a copy of the input.
    const int chunkSize = bypassFade.capacity();

    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int count = juce::jmin (chunkSize, numSamples - start);
        bypassFade.keepInput (buffer, start, count);
        engine.process (left != nullptr ? left + start : nullptr, right != nullptr ? right + start : nullptr, count);
        bypassFade.blend (buffer, start, count, bypassed);
    }

    double sum = 0.0;

    for (int c = 0; c < juce::jmin (numChannels, 2); ++c)
        for (int i = 0; i < numSamples; ++i)
            sum += (double) buffer.getSample (c, i) * buffer.getSample (c, i);

    const int counted = juce::jmin (numChannels, 2) * numSamples;
    meterIn.store (engine.inputRms);
    meterOut.store (counted > 0 ? (float) std::sqrt (sum / counted) : 0.0f);
}

double VelmorProcessor::getTailLengthSeconds() const
{
    return 0.05;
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
