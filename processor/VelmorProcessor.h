#pragma once

#include "core/VelmorCore.h"
#include "processor/EditHistory.h"
#include "processor/PresetManager.h"
#include "processor/HostValueEcho.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

struct StateDocument;

// The product's one audio processor: the framework's parameters, state and editor around the
// audio core, which runs the tape engine over every block; the block's input and output RMS
// are published for the meters.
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

    // Bypass: the tape keeps running and the output fades to the unprocessed input. The bypass
    // parameter is the host's bypass in the plug-ins and the window's in the application; a
    // host that bypasses on its own calls processBlockBypassed.
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    juce::AudioProcessorParameter* getBypassParameter() const override;

    // Message thread.
    void setBypassed (bool shouldBypass);
    bool isBypassed() const;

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

    // A saved state file's contents: the state's XML as it is, or the framework's binary block
    // (files of earlier versions). False, with nothing changed, when it is neither.
    bool restoreStateFile (const void* data, size_t numBytes);

    // Latency compensation: a switch parameter, saved in the state. When on, the dry path is
    // delayed to meet the tape and the host is told the latency (a change from the host reaches
    // the reported latency on the message thread). Message thread.
    void setLatencyCompensation (bool shouldCompensate);
    bool getLatencyCompensation() const;

    juce::AudioProcessorValueTreeState parameters;
    std::atomic<float> meterIn { 0.0f };
    std::atomic<float> meterOut { 0.0f };
    PresetManager presets { *this };        // the factory bank is the plug-ins' programs
    EditHistory history { *this, presets }; // the editors' undo and redo

private:
    VelmorCore core;

public:
    TapeEngine& engine { core.engine }; // the fast engine unless a tool asks for the reference one

private:
    void restoreState (const StateDocument& document);
    void runCore (juce::AudioBuffer<float>& buffer, bool bypassed);
    void reportLatency();

    // Tells the host the latency after the switch changed, from whichever thread changed it.
    struct LatencyReporter : private juce::AudioProcessorParameter::Listener, private juce::AsyncUpdater
    {
        explicit LatencyReporter (VelmorProcessor& owner);
        ~LatencyReporter() override;

        void parameterValueChanged (int, float) override { triggerAsyncUpdate(); }
        void parameterGestureChanged (int, bool) override {}
        void handleAsyncUpdate() override { processor.reportLatency(); }

        VelmorProcessor& processor;
        juce::AudioProcessorParameter& parameter;
    };

    std::array<std::atomic<float>*, numParameters> rawValues {};
    std::atomic<float>* latencyCompensation = nullptr;
    std::atomic<float>* repeatablePlayback = nullptr;
    std::atomic<float>* bypass = nullptr;
    std::atomic<double> preparedRate { 0.0 };
    HostValueEcho hostValueEcho { *this };
    LatencyReporter latencyReporter { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmorProcessor)
};
