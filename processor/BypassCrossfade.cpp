/*
 * Crossfades between processed audio and a saved copy of the input. For each stretch of samples,
 * keepInput has to run before the processing overwrites the buffer, and blend afterwards with the
 * same start and length, at most capacity(). The copy is stored from index 0, whatever the start.
 */
#include "processor/BypassCrossfade.h"

#include <cmath>

void BypassCrossfade::prepare (double sampleRate, int maximumBlockSize, int numChannels)
{
    // 48000 Hz gives 480 steps; the minimum of 1 keeps blend from dividing by zero.
    fadeLength = juce::jmax (1, (int) std::lround (sampleRate * fadeSeconds));
    dry.setSize (juce::jmax (1, numChannels), juce::jmax (1, maximumBlockSize));
    dry.clear();
}

void BypassCrossfade::reset (bool bypassed)
{
    position = bypassed ? fadeLength : 0;
}

void BypassCrossfade::keepInput (const juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    const int channels = juce::jmin (buffer.getNumChannels(), dry.getNumChannels());

    for (int c = 0; c < channels; ++c)
        dry.copyFrom (c, 0, buffer, c, start, numSamples);
}

void BypassCrossfade::blend (juce::AudioBuffer<float>& buffer, int start, int numSamples, bool bypassed)
{
    const int channels = juce::jmin (buffer.getNumChannels(), dry.getNumChannels());
    const int target = bypassed ? fadeLength : 0;

    if (position == target && position == fadeLength)
    {
        for (int c = 0; c < channels; ++c)
            buffer.copyFrom (c, start, dry, c, 0, numSamples);

        return;
    }

    const int direction = target > position ? 1 : (target < position ? -1 : 0);
    const float scale = 1.0f / (float) fadeLength;
    const int startPosition = position;

    for (int c = 0; c < channels; ++c)
    {
        float* out = buffer.getWritePointer (c, start);
        const float* in = dry.getReadPointer (c);
        // Each channel replays the fade from the same position, so the channels stay in step.
        int p = startPosition;

        for (int i = 0; i < numSamples; ++i)
        {
            p = juce::jlimit (0, fadeLength, p + direction);
            // Smoothstep: the blend starts and ends without a kink.
            const float t = (float) p * scale;
            // A quarter of the way, t = 0.25 gives g = 0.15625.
            const float g = t * t * (3.0f - 2.0f * t);
            out[i] = out[i] * (1.0f - g) + in[i] * g;
        }

        position = p;
    }

    // Without channels the loop never ran, so the fade is advanced here.
    if (channels == 0)
        position = juce::jlimit (0, fadeLength, startPosition + direction * numSamples);
}
