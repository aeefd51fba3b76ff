/*
 * Connects the host to the audio core: each block takes the current parameter values, switches and
 * transport to the core, and brings its meter levels back. Both process callbacks end in runCore,
 * which reads the parameters through atomic pointers cached at construction, with no lookup by ID.
 * The reported latency takes a separate path, through prepareToPlay and reportLatency. Program
 * calls go to the preset manager and reach the factory bank only.
 */
#include "processor/VelmorProcessor.h"

#include "processor/VelmorParameters.h"
#include "velmor/Version.h"

VelmorProcessor::VelmorProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMS", createParameterLayout())
{
    // Cached in table order, because runCore uses the same index for the core's parameters. The
    // pointers belong to parameters, and runCore does not test them for null, so each ID here must
    // be in the layout.
    for (int i = 0; i < numParameters; ++i)
        rawValues[(size_t) i] = parameters.getRawParameterValue (parameterTable[i].id);

    latencyCompensation = parameters.getRawParameterValue (VelmorParameterIds::latencyCompensation);
    repeatablePlayback = parameters.getRawParameterValue (VelmorParameterIds::repeatablePlayback);
    bypass = parameters.getRawParameterValue (VelmorParameterIds::bypass);
}

VelmorProcessor::~VelmorProcessor() = default;

const juce::String VelmorProcessor::getName() const
{
    return VelmorProduct::name;
}

void VelmorProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    core.prepare (sampleRate, maximumExpectedSamplesPerBlock);
    preparedRate.store (sampleRate);
    // The core has its rate and this switch before its latency is asked for; keep that order, so
    // that a figure depending on either is up to date.
    core.setLatencyCompensation (getLatencyCompensation());
    setLatencySamples (core.getLatencySamples());
    // Clears the levels of an earlier run, which would otherwise show until the first new block.
    meterIn.store (0.0f);
    meterOut.store (0.0f);
}

void VelmorProcessor::releaseResources() {}

bool VelmorProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    // Input and output must match, since runCore processes the channels in place.
    return layouts.getMainInputChannelSet() == output;
}

void VelmorProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    runCore (buffer, bypass->load() > 0.5f);
}

void VelmorProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    runCore (buffer, true);
}

void VelmorProcessor::runCore (juce::AudioBuffer<float>& buffer, bool bypassed)
{
    // Decaying signals end in denormal numbers, which can be very slow to compute with; they count
    // as zero until this goes out of scope.
    juce::ScopedNoDenormals noDenormals;

    // Read once per block, so a change made during a block is heard from the next one.
    for (int i = 0; i < numParameters; ++i)
        core.setParameterUnchecked (i, rawValues[(size_t) i]->load());

    core.setLatencyCompensation (latencyCompensation->load() > 0.5f);
    core.setRepeatablePlayback (repeatablePlayback->load() > 0.5f);

    // The host's transport, where it has one (the application has none).
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto frame = position->getTimeInSamples())
                core.setTransport (position->getIsPlaying(), *frame);

    const int numChannels = juce::jmin (buffer.getNumChannels(), VelmorCore::maximumChannels);
    auto* const* channels = buffer.getArrayOfWritePointers();
    // The same pointers serve as input and output. Channels beyond maximumChannels are not passed
    // on and keep their contents.
    core.process (channels, channels, numChannels, buffer.getNumSamples(), bypassed);
    meterIn.store (core.getMeterIn());
    meterOut.store (core.getMeterOut());
}

juce::AudioProcessorParameter* VelmorProcessor::getBypassParameter() const
{
    return parameters.getParameter (VelmorParameterIds::bypass);
}

namespace
{
    void setSwitch (juce::AudioProcessorParameter& parameter, bool on)
    {
        // A switch already in the wanted position is left alone, so the host records no empty
        // gesture.
        if ((parameter.getValue() > 0.5f) != on)
        {
            parameter.beginChangeGesture();
            parameter.setValueNotifyingHost (on ? 1.0f : 0.0f);
            parameter.endChangeGesture();
        }
    }
}

void VelmorProcessor::setBypassed (bool shouldBypass)
{
    setSwitch (*getBypassParameter(), shouldBypass);
}

bool VelmorProcessor::isBypassed() const
{
    return bypass->load() > 0.5f;
}

void VelmorProcessor::setLatencyCompensation (bool shouldCompensate)
{
    setSwitch (*parameters.getParameter (VelmorParameterIds::latencyCompensation), shouldCompensate);
    // Reports at once; the update that the listener has queued for the same change then finds the
    // latency already right.
    reportLatency();
}

bool VelmorProcessor::getLatencyCompensation() const
{
    return latencyCompensation->load() > 0.5f;
}

void VelmorProcessor::reportLatency()
{
    // The rate prepared for: a host that only calls prepareToPlay has set no other.
    const auto rate = preparedRate.load() > 0.0 ? preparedRate.load() : getSampleRate();
    // Worked out from the rate and not read from the core, which hears of a changed switch only
    // with the next block.
    const auto samples = getLatencyCompensation() ? VelmorCore::tapeLatencyAt (rate) : 0;

    if (samples != getLatencySamples())
        setLatencySamples (samples);
}

// The owner declares this member after parameters, so the parameter exists when it is looked up
// here and still exists when the destructor removes the listener.
VelmorProcessor::LatencyReporter::LatencyReporter (VelmorProcessor& owner)
    : processor (owner),
      parameter (*owner.parameters.getParameter (VelmorParameterIds::latencyCompensation))
{
    parameter.addListener (this);
}

VelmorProcessor::LatencyReporter::~LatencyReporter()
{
    cancelPendingUpdate();
    parameter.removeListener (this);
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
    // Only the factory bank counts, so the number stays fixed while user presets come and go.
    return numFactoryPresets;
}
int VelmorProcessor::getCurrentProgram()
{
    return presets.currentFactoryIndex();
}
void VelmorProcessor::setCurrentProgram (int index)
{
    // An index outside the bank is ignored there, and the current preset stays.
    presets.loadFactory (index);
}
const juce::String VelmorProcessor::getProgramName (int index)
{
    return juce::isPositiveAndBelow (index, numFactoryPresets) ? factoryPresets[index].name : "";
}
// Factory names are fixed, so a new name from the host is dropped.
void VelmorProcessor::changeProgramName (int, const juce::String&) {}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VelmorProcessor();
}
