/*
 * Helpers shared by the processor tests: they set and read parameters by plain value, fill buffers
 * with repeatable noise, count bad samples and save the state. They hold no state of their own;
 * the caller owns the processor, the buffer and the random generator.
 */
#pragma once

#include "processor/VelmorProcessor.h"

#include <cmath>
#include <cstring>
#include <random>

namespace ProcessorTestSupport
{
    // Sets a parameter by its plain value the way a host or an attachment does.
    inline void setPlain (VelmorProcessor& processor, const char* id, float plainValue)
    {
        auto* parameter = processor.parameters.getParameter (id);
        // The host-facing setter expects a normalised value, hence the conversion. The id must
        // name an existing parameter, because getParameter returns null for others.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    inline float plain (VelmorProcessor& processor, const char* id)
    {
        return processor.parameters.getRawParameterValue (id)->load();
    }

    inline void fillNoise (juce::AudioBuffer<float>& buffer, std::minstd_rand& random, float amplitude)
    {
        std::uniform_real_distribution<float> noise (-amplitude, amplitude);

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, noise (random));
    }

    // Counts samples that are NaN, infinite or subnormal.
    inline int countBadSamples (const juce::AudioBuffer<float>& buffer)
    {
        int bad = 0;

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto kind = std::fpclassify (buffer.getSample (ch, i));

                // Exact zero has its own class, FP_ZERO, so true silence is not counted as bad.
                if (kind == FP_NAN || kind == FP_INFINITE || kind == FP_SUBNORMAL)
                    ++bad;
            }

        return bad;
    }

    inline juce::MemoryBlock stateOf (VelmorProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }
}
