#pragma once

#include "core/BypassFade.h"
#include "core/CoreChannels.h"
#include "core/DryDelay.h"
#include "core/OutgoingTape.h"
#include "core/ParameterValues.h"
#include "core/TransportWatch.h"
#include "engine/TapeEngine.h"

#include <cstdint>
#include <vector>

// Everything the audio path does between a host's buffers and the tape engine, with no
// framework: parameter values to engine controls, blocks longer than prepared split into
// pieces, the bypass crossfade and the meter levels. Every format (the application, the
// plug-ins, the renderer) runs its audio through one of these.
class VelmorCore
{
public:
    static constexpr int maximumChannels = maximumCoreChannels;

    // How long the tape rings on after its input stops (the delay line and the filters).
    static constexpr double tailSeconds = 0.05;

    // Sizes the buffers for blocks of up to maximumBlockSize frames (longer blocks are run
    // in pieces of that size) and returns to the state of a new instance: the tape restarted
    // with its random generator at the seed, the bypass off, the meters at zero. Every start
    // of processing comes through here, so two runs of the same input give the same bits.
    // Allocates: not on the audio thread.
    void prepare (double sampleRate, int maximumBlockSize);

    // A parameter's plain value (a percentage, or the tape type's index) by its row in the
    // parameter table; anything else, NaN included, is made legal as the parameters do.
    void setParameter (int index, float plainValue) { values.set (index, plainValue); }

    // A value that a parameter container has made legal already, taken as it is.
    void setParameterUnchecked (int index, float value) { values.setUnchecked (index, value); }

    // Runs numSamples frames of one or two channels. The outputs may be the inputs' buffers,
    // in place or crosswise: every input sample is read before its output is written. An
    // unprepared core passes the input through.
    void process (const float* const* inputs, float* const* outputs, int numChannels, int numSamples, bool bypassed);

    // Linear RMS of the last piece's input and output, over its channels.
    float getMeterIn() const { return meterIn; }
    float getMeterOut() const { return meterOut; }

    // Latency compensation, off unless asked for: the unprocessed signal in the mix and the
    // bypassed output are delayed by the tape path's latency, which the formats then report
    // to the host. Switching allocates nothing; the delayed signal starts from silence.
    void setLatencyCompensation (bool shouldCompensate);
    bool getLatencyCompensation() const { return compensating; }

    // What the host should be told: the tape path's latency while compensating, else 0.
    int getLatencySamples() const { return compensating ? tapeLatency : 0; }

    // The tape path's nominal latency at a rate: the wow delay line's centre and the
    // oversampling filters' round trip.
    static int tapeLatencyAt (double sampleRate);

    // Repeatable playback, on unless switched off: when the host's transport starts rolling or
    // jumps, the wow, drift, jitter, flutter and random generator start again from the state of
    // a new instance. When the input was silent (every sample 0) for at least tailSeconds before,
    // the delay lines, filters and hysteresis start again too, so what follows is exactly what a
    // new instance would make of it (an export from the session start equals velmor-render of
    // the same audio). Otherwise the tape's memory is kept and the output crosses over from the
    // old modulation to the new one within the bypass fade's 10 ms.
    void setRepeatablePlayback (bool shouldRepeat) { repeatable = shouldRepeat; }
    bool getRepeatablePlayback() const { return repeatable; }

    // The host's transport at the next frame to be processed: whether it rolls and its position
    // in frames. Hosts without a transport never call this, and nothing restarts. A move while
    // the transport stands restarts only after silence (see TransportWatch: that is where a
    // host that compensates the latency starts feeding the audio of the start point).
    void setTransport (bool rolling, std::int64_t frame);

    // The tape engine; choose its kind before prepare().
    TapeEngine engine;

private:
    void restartPlayback (bool evenWithAudioFlowing);
    void countSilence (const float* const* inputs, int numChannels, int numSamples);

    // Whether an output's buffer shares memory with an input's other than its own channel's
    // exactly (in place).
    static bool outputsOverlapInputs (const float* const* inputs, const float* const* outputs, int numChannels,
                                      int numSamples);

    void processPiece (const float* const* inputs, float* const* outputs, int numChannels, int numSamples,
                       bool bypassed);
    void mixWithDelayedDry (float* const* outputs, const float* const* dry, int numChannels, int numSamples);

    ParameterValues values;
    BypassFade bypassFade;
    DryDelay dryDelay;
    bool compensating = false;
    int tapeLatency = 0;
    float lastMix = -1.0f; // the mix control of the last piece, while the core blends
    std::vector<float> input[maximumChannels];
    int maximumBlock = 0;
    float meterIn = 0.0f;
    float meterOut = 0.0f;
    bool started = false; // a piece was processed since prepare

    bool repeatable = true;
    TransportWatch transport;
    std::int64_t silentFrames = 0; // frames of silent input up to now
    std::int64_t silenceForRestart = 0;
    // After a restart with audio flowing: the engine as it was, faded out under the new one.
    OutgoingTape outgoing;
};
