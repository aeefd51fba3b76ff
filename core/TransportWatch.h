#pragma once

#include <cstdint>

// Follows the host's transport from what it reports before each run of frames, and says when
// playback starts anew: the transport starts rolling, or it rolls from somewhere other than
// where the frames already run would have taken it (a locate, a loop, a jump).
//
// Hosts run a stretch of frames before a start with the transport standing: Ardour locates
// before the start point and runs the plug-in up to it, reporting those frames as positions
// before it, and rolls on from there. While it compensates the plug-in's latency, the last
// `latency` frames of that stretch already carry the audio after the start point. So a move
// while the transport stands may start playback, where nothing sounded before it, and so may
// the roll that follows on from it, unless the move was just the latency before the roll.
// Through its VST3 play head Ardour shows the same stretch as rolling with the position held
// at the start: a roll that holds its position may start playback, where nothing sounded
// before, unless it held it over just the latency. A roll whose positions advance goes on
// while each lies within the frames run since the last one of where they led: at another speed
// than 1 (varispeed, shuttle) positions advance by more or fewer frames than were run, and
// that is no jump.
class TransportWatch
{
public:
    enum class Start
    {
        none,
        always,  // playback starts anew
        ifSilent // playback may start here: where the input was silent before
    };

    // Forgets the transport, as before the host first reported it.
    void reset() { known = false; }

    // The transport as the host reports it for the next frame, and the latency the host
    // compensates for this plug-in.
    Start report (bool nowRolling, std::int64_t frame, int latency)
    {
        const bool continues = known && frame == expected;
        const auto run = expected - lastFrame;
        const bool rollsOn = known && (frame > expected ? frame - expected : expected - frame) <= run;
        auto start = Start::none;

        if (nowRolling && rolling && known && frame == lastFrame && run > 0)
            start = latency > 0 && run == latency ? Start::none : Start::ifSilent;
        else if (nowRolling && rolling && rollsOn)
            start = Start::none;
        else if (nowRolling && continues && moved)
            start = frame - movedTo == latency ? Start::none : Start::ifSilent;
        else if (nowRolling)
            start = Start::always;
        else if (! known || frame == lastFrame)
            moved = false;
        else
        {
            start = Start::ifSilent;
            moved = true;
            movedTo = frame;
        }

        known = true;
        rolling = nowRolling;
        lastFrame = frame;
        expected = frame;
        return start;
    }

    // numFrames were processed since the last report.
    void advance (int numFrames) { expected += numFrames; }

private:
    bool known = false;
    bool rolling = false;
    bool moved = false; // the transport moved while standing, and the frames since follow on
    std::int64_t lastFrame = 0;
    std::int64_t expected = 0;
    std::int64_t movedTo = 0;
};
