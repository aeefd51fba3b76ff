#pragma once

#include <cstdint>

// Follows the host's transport from what it reports before each run of frames, and says when
// playback starts anew: the transport starts rolling, or it rolls from somewhere other than
// where the frames already run would have taken it (a locate, a loop, a jump).
class TransportWatch
{
public:
    // Forgets the transport, as before the host first reported it.
    void reset() { rolling = false; }

    // The transport as the host reports it for the next frame; true when playback starts anew.
    bool report (bool nowRolling, std::int64_t frame)
    {
        const bool startsAnew = nowRolling && (! rolling || frame != expected);
        rolling = nowRolling;
        expected = frame;
        return startsAnew;
    }

    // numFrames were processed since the last report.
    void advance (int numFrames)
    {
        if (rolling)
            expected += numFrames;
    }

private:
    bool rolling = false;
    std::int64_t expected = 0;
};
