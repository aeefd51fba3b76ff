#pragma once

#include "model/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cmath>

// A host that sends a parameter a value that is not a number (VST3's setParamNormalized with
// NaN) gets the parameter's default, but the framework's VST3 wrapper keeps the NaN as the
// value it reports back to the host, and skips telling the host while it is the one setting.
// On the next turn of the message loop, each such parameter announces the value it really
// took, so the host's copy becomes finite again.
class HostValueEcho : private juce::AudioProcessorParameter::Listener, private juce::AsyncUpdater
{
public:
    explicit HostValueEcho (juce::AudioProcessor& processorToWatch)
        : processor (processorToWatch)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~HostValueEcho() override
    {
        cancelPendingUpdate();

        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

private:
    void parameterValueChanged (int index, float newValue) override
    {
        if (std::isfinite (newValue) || index < 0 || index >= (int) pending.size())
            return;

        pending[(size_t) index] = true;
        triggerAsyncUpdate();
    }

    void parameterGestureChanged (int, bool) override {}

    void handleAsyncUpdate() override
    {
        const auto& all = processor.getParameters();

        // A switch keeps a NaN as it came (its own range does not snap it): it takes its
        // default instead.
        for (int i = 0; i < all.size() && i < (int) pending.size(); ++i)
            if (pending[(size_t) i].exchange (false))
            {
                const auto value = all[i]->getValue();
                all[i]->setValueNotifyingHost (std::isfinite (value) ? value : all[i]->getDefaultValue());
            }
    }

    juce::AudioProcessor& processor;
    std::array<std::atomic<bool>, numHostParameters> pending {};
};
