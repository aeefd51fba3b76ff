#pragma once

#include "core/BypassFade.h"
#include "core/CoreChannels.h"
#include "core/DryDelay.h"
#include "core/ParameterValues.h"
#include "engine/TapeEngine.h"

#include <vector>

// Everything the audio path does between a host's buffers and the tape engine, with no
// framework: parameter values to engine controls, blocks longer than prepared split into
// pieces, the bypass crossfade and the meter levels. Every format (the application, the
// plug-ins, the renderer) runs its audio through one of these.
class VelmorCore
{
public:
    static constexpr int maximumChannels = maximumCoreChannels;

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

    // The tape engine; choose its kind before prepare().
    TapeEngine engine;

private:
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
};
