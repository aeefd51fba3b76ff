/*
 * Crossfades between processed and unprocessed audio by walking a position between 0 and the fade
 * length. The position outlasts each call, so a fade can span several blocks and turn round midway
 * from where it stands. Preparing sets the length, and resetting jumps to either end.
 */
#include "core/BypassFade.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void BypassFade::prepare (double sampleRate)
{
    // 480 steps at 48 kHz; the minimum of 1 keeps the division in blend defined.
    fadeLength = std::max (1, (int) std::lround (sampleRate * fadeSeconds));
    position = std::min (position, fadeLength);
}

void BypassFade::reset (bool bypassed)
{
    position = bypassed ? fadeLength : 0;
}

void BypassFade::blend (float* const* processed, const float* const* input, int numChannels, int numSamples,
                        bool bypassed)
{
    const int target = bypassed ? fadeLength : 0;

    // Fully bypassed, the input is copied bit for bit, without blend arithmetic.
    if (position == target && position == fadeLength)
    {
        for (int c = 0; c < numChannels; ++c)
            std::memcpy (processed[c], input[c], sizeof (float) * (std::size_t) numSamples);

        return;
    }

    const int direction = target > position ? 1 : (target < position ? -1 : 0);
    const float scale = 1.0f / (float) fadeLength;
    const int startPosition = position;

    for (int c = 0; c < numChannels; ++c)
    {
        float* out = processed[c];
        const float* in = input[c];
        // Each channel restarts from the same position, so all get identical gains.
        int p = startPosition;

        for (int i = 0; i < numSamples; ++i)
        {
            p = std::clamp (p + direction, 0, fadeLength);
            // Smoothstep: the blend starts and ends without a kink.
            const float t = (float) p * scale;
            // A quarter of the way, t = 0.25 gives g = 0.15625.
            const float g = t * t * (3.0f - 2.0f * t);
            out[i] = out[i] * (1.0f - g) + in[i] * g;
        }

        position = p;
    }

    if (numChannels == 0)
        position = std::clamp (startPosition + direction * numSamples, 0, fadeLength);
}
