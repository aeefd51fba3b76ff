#pragma once

#include "engine/SelectableTapeEngine.h"
#include "processor/BypassCrossfade.h"
#include "processor/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The product's one audio processor: five parameters, the tape engine run in place over
// every block, and the block's input and output RMS published for the meters.
class VelmorProcessor : public juce::AudioProcessor
{
public:
    VelmorProcessor();
    ~VelmorProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    // Host bypass: the tape keeps running and the output fades to the unprocessed input.
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    juce::AudioProcessorValueTreeState parameters;
    std::atomic<float> meterIn { 0.0f };
    std::atomic<float> meterOut { 0.0f };
    SelectableTapeEngine engine; // the fast engine unless a tool asks for the clear one
    PresetManager presets { *this }; // the factory bank is the plug-ins' programs

private:
    void runTape (juce::AudioBuffer<float>& buffer, bool bypassed);

    BypassCrossfade bypassFade;
    bool hostBypassed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmorProcessor)
};
