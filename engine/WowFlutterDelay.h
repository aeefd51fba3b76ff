#pragma once

#include <algorithm>

// Writes x into the channel's circular delay line and reads it back delaySamples earlier,
// with linear interpolation (a channel of either engine). The delay is kept between 1 and length - 2 samples so that
// every read stays inside the line whatever the modulation does.
template <typename Channel>
inline float wowFlutterDelay (Channel& ch, int length, float delaySamples, float x)
{
    float delay = std::min (delaySamples, (float) (length - 2));
    delay = std::max (delay, 1.0f);

    ch.delayLine[(size_t) ch.writeIndex] = x;

    float readPosition = (float) ch.writeIndex - delay;

    while (readPosition < 0.0f)
        readPosition += (float) length;

    const int n = (int) readPosition;
    const float frac = readPosition - (float) n;
    const int i0 = n % length;
    const int i1 = (i0 + 1) % length;
    const float y = (1.0f - frac) * ch.delayLine[(size_t) i0] + frac * ch.delayLine[(size_t) i1];

    if (++ch.writeIndex >= length)
        ch.writeIndex = 0;

    return y;
}
