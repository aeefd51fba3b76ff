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

const juce::String VelmorProcessor::getName() const { return "Velmor"; }

void VelmorProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    engine.prepare (sampleRate, maximumExpectedSamplesPerBlock);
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
    juce::ScopedNoDenormals noDenormals;

    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    engine.wobble = readPercent (parameters, VelmorParameterIds::wobble, engine.wobble);
    engine.wear = readPercent (parameters, VelmorParameterIds::wear, engine.wear);
    engine.mix = readPercent (parameters, VelmorParameterIds::mix, engine.mix);
    engine.drive = readPercent (parameters, VelmorParameterIds::drive, engine.drive);
    engine.tapeType = readTapeType (parameters, engine.tapeType);

    float* left = numChannels > 0 ? buffer.getWritePointer (0) : nullptr;
    float* right = numChannels >= 2 ? buffer.getWritePointer (1) : nullptr;

    engine.process (left, right, numSamples);

    meterIn.store (engine.inputRms);
    meterOut.store (engine.outputRms);
}

double VelmorProcessor::getTailLengthSeconds() const { return 0.05; }
bool VelmorProcessor::acceptsMidi() const { return false; }
bool VelmorProcessor::producesMidi() const { return false; }

bool VelmorProcessor::hasEditor() const { return true; }

int VelmorProcessor::getNumPrograms() { return 1; }
int VelmorProcessor::getCurrentProgram() { return 0; }
void VelmorProcessor::setCurrentProgram (int) {}
const juce::String VelmorProcessor::getProgramName (int) { return "Default"; }
void VelmorProcessor::changeProgramName (int, const juce::String&) {}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VelmorProcessor();
}
