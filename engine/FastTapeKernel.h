#pragma once

// The fast engine's block loop, written once for any vector type (SimdSse2, SimdAvx2) and
// compiled once per instruction set. A block is cut into chunks of up to 64 samples, and each
// stage runs over the whole chunk before the next one starts:
//
//   modulate      scalar, in sample order: control ramps, random draws, drift, jitter and the
//                 oscillator phases, with the clear engine's exact arithmetic
//   modulation    vector: modulation depths, wow and flutter sines, delay times, flutter gains
//   delay line    vector reads at the clear engine's read positions
//   tape in       scalar: head bump and envelope, both channels side by side
//   oversampling  vector: compression, the 4 x 16 interpolator, drive, the hysteresis
//                 direction, tanh and the 64-tap decimator; one short scalar recurrence
//                 carries the hysteresis follower from sample to sample
//   tape out      scalar: make-up, DC blocker, hiss and wear low-pass
//   output        vector: flutter, mix and the output level
//
// Vector lanes hold consecutive samples and every lane computes its sample by the same
// formula, so a sample's result never depends on where a block or chunk boundary falls.

#include "engine/FastTapeEngine.h"
#include "engine/FastVectorMath.h"
#include "engine/TapeCoefficients.h"
#include "engine/TapeRandom.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Fixed-length loops over taps, phases and lanes are unrolled so that their vectors stay in
// registers.
#define VELMOR_UNROLLED _Pragma ("GCC unroll 16")

template <typename Ops>
struct FastTapeKernel
{
    using V = typename Ops::V;
    using Math = FastVectorMath<Ops>;
    static constexpr int W = Ops::width;
    static constexpr int factor = TapeOversampler::factor;
    static constexpr int tapsPerPhase = TapeOversampler::tapsPerPhase;
    static constexpr int numTaps = TapeOversampler::numTaps;
    static constexpr int upHistory = FastTapeChannel::upHistory;
    static constexpr int downHistory = FastTapeChannel::downHistory;

    FastTapeEngine& e;
    FastTapeScratch& s;
    float* const buffers[2];
    const int channelCount;
    const float fs;
    const int tape;
    const TapeBlockConstants block;

    float wobbleNow = 0.0f, wearNow = 0.0f, mixNow = 0.0f, driveNow = 0.0f;
    float wobbleStep = 0.0f, wearStep = 0.0f, mixStep = 0.0f, driveStep = 0.0f;
    bool coefficientsRamp = false;

    // The draw ring's positions and the generator ahead of use (FastTapeEngine::drawRing).
    // Each loop works on a copy in locals, so that the ring's stores cannot be taken for
    // writes to them.
    struct Draws
    {
        std::uint32_t* ring;
        std::uint32_t read, write, producer;

        float take() { return tapeRandomValue (ring[read++ % FastTapeEngine::drawRingSize]); }

        void produce()
        {
            producer = stepTapeRandom (producer);
            ring[write++ % FastTapeEngine::drawRingSize] = producer;
        }
    };

    Draws draws;

    typename Ops::SquareSum inputSquares, outputSquares;
    double inputSum = 0.0;
    double outputSum = 0.0;

    FastTapeKernel (FastTapeEngine& engine, float* left, float* right)
        : e (engine),
          s (engine.scratch),
          buffers { left, right },
          channelCount (right != nullptr ? 2 : 1),
          fs (engine.sampleRate),
          // The owner clamps the tape type already; clamping again keeps the table reads in
          // bounds for any caller.
          tape (std::clamp (engine.tapeType, 0, TapeTables::numTapeTypes - 1)),
          block (TapeBlockConstants::make (engine.sampleRate, tape)),
          draws { engine.drawRing, engine.drawRead, engine.drawWrite, engine.producerState }
    {
    }

    static int vectorsFor (int n) { return (n + W - 1) / W; }

    void run (int numSamples)
    {
        if (e.lastWobble < 0.0f)
        {
            e.lastWobble = e.wobble;
            e.lastWear = e.wear;
            e.lastMix = e.mix;
            e.lastDrive = e.drive;
        }

        const float blockLength = (float) numSamples;
        wobbleStep = (e.wobble - e.lastWobble) / blockLength;
        wearStep = (e.wear - e.lastWear) / blockLength;
        mixStep = (e.mix - e.lastMix) / blockLength;
        driveStep = (e.drive - e.lastDrive) / blockLength;

        wobbleNow = e.lastWobble;
        wearNow = e.lastWear;
        mixNow = e.lastMix;
        driveNow = e.lastDrive;

        // Without a ramp, wearNow and driveNow stay exactly at their targets: the coefficients
        // are the same for every sample and are computed once.
        coefficientsRamp = wearStep != 0.0f || driveStep != 0.0f;

        if (! coefficientsRamp)
            fillCoefficients (TapeSampleCoefficients::make (wearNow, driveNow, tape, fs, block));

        for (int start = 0; start < numSamples; start += FastTapeEngine::chunkSize)
        {
            const int n = std::min (FastTapeEngine::chunkSize, numSamples - start);
            modulate (n);
            modulation (n);

            for (int c = 0; c < channelCount; ++c)
                readDelayLine (c, buffers[c] + start, n);

            tapeIn (n);

            for (int c = 0; c < channelCount; ++c)
            {
                compress (c, n);
                interpolate (c, n);
                directions (c, n);
            }

            follow (n);

            for (int c = 0; c < channelCount; ++c)
            {
                saturate (c, n);
                decimate (c, n);
            }

            tapeOut (n);

            for (int c = 0; c < channelCount; ++c)
                output (c, buffers[c] + start, n);

            auto ahead = draws;

            while (ahead.write - ahead.read < (std::uint32_t) FastTapeEngine::drawsAhead)
                ahead.produce();

            draws = ahead;
        }

        e.drawRead = draws.read;
        e.drawWrite = draws.write;
        e.producerState = draws.producer;

        e.lastWobble = e.wobble;
        e.lastWear = e.wear;
        e.lastMix = e.mix;
        e.lastDrive = e.drive;

        const double count = (double) channelCount * (double) numSamples;
        e.inputRms = (float) std::sqrt ((inputSquares.total() + inputSum) / count);
        e.outputRms = (float) std::sqrt ((outputSquares.total() + outputSum) / count);
    }

    void storeCoefficients (int i, const TapeSampleCoefficients& c)
    {
        s.bumpAmount[i] = c.bumpAmount;
        s.compression[i] = c.compression;
        s.preGain[i] = c.preGain;
        s.bias[i] = c.bias;
        s.hysteresisAmount[i] = c.hysteresisAmount;
        s.makeUp[i] = c.makeUp;
        s.kTone[i] = c.kTone;
        s.hissGain[i] = c.hissGain;
    }

    void fillCoefficients (const TapeSampleCoefficients& c)
    {
        for (int i = 0; i < FastTapeScratch::length; ++i)
            storeCoefficients (i, c);
    }

    // Control ramps, random draws and the modulation sources, in the clear engine's order
    // and arithmetic. The state lives in locals while the loop runs, so that the stores into
    // the scratch cannot be taken for writes to it. The draws come from the ring; the loop
    // makes two new ones per sample alongside.
    void modulate (int n)
    {
        auto random = draws;
        int driftCountdown = e.driftCountdown;
        float driftTarget = e.driftTarget;
        float drift = e.drift;
        float smoothNoise = e.smoothNoise;
        float jitterNoise = e.jitterNoise;
        float wowPhase = e.wowPhase;
        float flutterPhase = e.flutterPhase;
        float wobble = wobbleNow, wearRamp = wearNow, mixRamp = mixNow, driveRamp = driveNow;
        const float jitterWeight = 1.0f - block.k140;

        for (int i = 0; i < n; ++i)
        {
            wobble += wobbleStep;
            wearRamp += wearStep;
            mixRamp += mixStep;
            driveRamp += driveStep;

            if (coefficientsRamp)
                storeCoefficients (i, TapeSampleCoefficients::make (wearRamp, driveRamp, tape, fs, block));

            if (--driftCountdown < 1)
            {
                driftCountdown = block.driftInterval;
                driftTarget = random.take();
            }

            const float r1 = random.take();
            const float r2 = random.take();
            random.produce();
            random.produce();

            drift = drift + (driftTarget - drift) * 0.0006f;
            smoothNoise = smoothNoise + (r1 - smoothNoise) * 0.004f;
            jitterNoise = r2 * jitterWeight + block.k140 * jitterNoise;

            wowPhase += block.wowIncrement;
            if (wowPhase > TapeTables::twoPi)
                wowPhase -= TapeTables::twoPi;

            flutterPhase += block.flutterIncrement;
            if (flutterPhase > TapeTables::twoPi)
                flutterPhase -= TapeTables::twoPi;

            s.wobble[i] = wobble;
            s.mix[i] = mixRamp;
            s.drift[i] = drift;
            s.smoothNoise[i] = smoothNoise;
            s.jitterNoise[i] = jitterNoise;
            s.wowPhase[i] = wowPhase;
            s.flutterPhase[i] = flutterPhase;

            s.hissNoise[0][i] = random.take();

            if (channelCount == 2)
                s.hissNoise[1][i] = random.take();
        }

        draws = random;
        e.rngState = draws.ring[(draws.read - 1) % FastTapeEngine::drawRingSize];
        e.driftCountdown = driftCountdown;
        e.driftTarget = driftTarget;
        e.drift = drift;
        e.smoothNoise = smoothNoise;
        e.jitterNoise = jitterNoise;
        e.wowPhase = wowPhase;
        e.flutterPhase = flutterPhase;
        wobbleNow = wobble;
        wearNow = wearRamp;
        mixNow = mixRamp;
        driveNow = driveRamp;
    }

    // Modulation depths, the delay times (kept between 1 and length - 2 samples) and the
    // flutter gains, each by the clear engine's formula.
    void modulation (int n)
    {
        const auto one = Ops::set1 (1.0f);
        const auto rate = Ops::set1 (fs);
        const auto baseDelay = Ops::set1 (block.baseDelay);
        const auto longest = Ops::set1 ((float) (e.delayLength - 2));
        // The right channel's oscillators run ahead of the left's.
        const V wowOffset[2] { Ops::set1 (0.0f), Ops::set1 (0.9f) };
        const V flutterOffset[2] { Ops::set1 (0.0f), Ops::set1 (1.9f) };

        for (int v = 0; v < vectorsFor (n); ++v)
        {
            const int i = v * W;
            const auto wobble = Ops::load (s.wobble + i);

            const auto wowDepth = Ops::mul (Ops::mul (Ops::mul (Ops::add (wobble, wobble), Ops::set1 (0.001f)), rate),
                                            Ops::add (one, Ops::mul (Ops::set1 (0.3f), Ops::load (s.drift + i))));
            const auto jitterDepth =
                Ops::mul (Ops::mul (Ops::mul (Ops::mul (wobble, Ops::set1 (0.08f)), Ops::set1 (0.001f)), rate),
                          Ops::load (s.jitterNoise + i));
            const auto flutterDepth =
                Ops::mul (Ops::add (one, Ops::mul (Ops::set1 (0.4f), Ops::load (s.smoothNoise + i))),
                          Ops::mul (wobble, Ops::set1 (0.01f)));
            const auto wowPhase = Ops::load (s.wowPhase + i);
            const auto flutterPhase = Ops::load (s.flutterPhase + i);

            for (int c = 0; c < channelCount; ++c)
            {
                const auto wow = Ops::sin (Ops::add (wowPhase, wowOffset[c]));
                auto delay = Ops::add (Ops::add (Ops::mul (wow, wowDepth), baseDelay), jitterDepth);
                delay = Ops::max (Ops::min (delay, longest), one);
                Ops::store (s.delay[c] + i, delay);

                const auto flutter = Ops::sin (Ops::add (flutterPhase, flutterOffset[c]));
                Ops::store (s.flutterGain[c] + i, Ops::add (Ops::mul (flutter, flutterDepth), one));
            }
        }
    }

    // Sanitises the input, writes it into the delay line and reads the line at the delay
    // times, with the clear engine's read positions: their rounding decides the last bits.
    void readDelayLine (int c, const float* samples, int n)
    {
        auto& ch = e.channels[c];
        float* const line = ch.delayLine.data();
        const int length = e.delayLength;
        const int whole = n / W;

        // A stray NaN or infinity would otherwise live on in the delay line and every filter
        // state; one bad sample must not silence the effect for good.
        const auto zero = Ops::set1 (0.0f);

        for (int v = 0; v < whole; ++v)
        {
            const auto x = Ops::load (samples + v * W);
            const auto finite = Ops::greaterOrEqual (Ops::sub (x, x), zero);
            const auto clean = Ops::select (finite, x, zero);
            Ops::store (s.dry[c] + v * W, clean);
            inputSquares.add (clean);
        }

        for (int i = whole * W; i < n; ++i)
        {
            const float x = std::isfinite (samples[i]) ? samples[i] : 0.0f;
            s.dry[c][i] = x;
            inputSum += (double) x * (double) x;
        }

        // Writing the chunk first and reading after gives the same values as the clear
        // engine's write-then-read per sample as long as no read reaches back to a place
        // that a later sample of the chunk overwrites: delays below length - n.
        float longestDelay = 0.0f;

        for (int v = 0; v < vectorsFor (n); ++v)
            longestDelay = std::max (longestDelay, Ops::largest (Ops::load (s.delay[c] + v * W)));

        if (longestDelay >= (float) (length - n))
        {
            for (int i = 0; i < n; ++i)
                s.delayed[c][i] = readOneSample (ch, length, s.delay[c][i], s.dry[c][i]);

            return;
        }

        const int start = ch.writeIndex;

        for (int i = 0, w = start; i < n; ++i)
        {
            line[w] = s.dry[c][i];

            if (++w >= length)
                w = 0;
        }

        ch.writeIndex = (start + n) % length;

        const auto lengthV = Ops::set1 ((float) length);
        const auto one = Ops::set1 (1.0f);

        for (int v = 0; v < vectorsFor (n); ++v)
        {
            const int i = v * W;
            auto writePosition = Ops::add (Ops::set1 ((float) (start + i)), Ops::laneIndices());
            writePosition =
                Ops::select (Ops::less (writePosition, lengthV), writePosition, Ops::sub (writePosition, lengthV));

            auto readPosition = Ops::sub (writePosition, Ops::load (s.delay[c] + i));
            readPosition = Ops::select (Ops::less (readPosition, zero), Ops::add (readPosition, lengthV), readPosition);

            const auto whole0 = Ops::truncate (readPosition);
            const auto frac = Ops::sub (readPosition, whole0);
            const auto i0 = Ops::select (Ops::less (whole0, lengthV), whole0, Ops::sub (whole0, lengthV));
            const auto next = Ops::add (i0, one);
            const auto i1 = Ops::select (Ops::less (next, lengthV), next, zero);

            // Lanes past the chunk read valid places too: their positions come from the
            // scratch's finite delays, which stay inside the line.
            const auto y = Ops::add (Ops::mul (Ops::sub (one, frac), Ops::gather (line, i0)),
                                     Ops::mul (frac, Ops::gather (line, i1)));
            Ops::store (s.delayed[c] + i, y);
        }
    }

    static float readOneSample (FastTapeChannel& ch, int length, float delay, float x)
    {
        ch.delayLine[(size_t) ch.writeIndex] = x;

        float readPosition = (float) ch.writeIndex - delay;

        // The delay is below the length, so one turn brings the position into the line.
        if (readPosition < 0.0f)
            readPosition += (float) length;

        const int whole = (int) readPosition;
        const float frac = readPosition - (float) whole;
        const int i0 = whole < length ? whole : whole - length;
        const int i1 = i0 + 1 < length ? i0 + 1 : 0;
        const float y = (1.0f - frac) * ch.delayLine[(size_t) i0] + frac * ch.delayLine[(size_t) i1];

        if (++ch.writeIndex >= length)
            ch.writeIndex = 0;

        return y;
    }

    // Head bump and envelope of one channel, carried in a small record of locals.
    struct TapeInState
    {
        float bump, envelope;
    };

    void tapeInSample (int c, int i, TapeInState& state, float bumpRest, float attackRest, float releaseRest) const
    {
        float y = s.delayed[c][i];

        state.bump = Ops::maddScalar (state.bump, bumpRest, y * block.k110);
        y = y + state.bump * s.bumpAmount[i];
        s.bumped[c][i] = y;

        const float a = std::abs (y);
        const float rising = Ops::maddScalar (state.envelope, attackRest, a * block.k80);
        const float falling = Ops::maddScalar (state.envelope, releaseRest, a * block.k6);
        state.envelope = a > state.envelope ? rising : falling;
        s.level[c][i] = state.envelope;
    }

    void tapeIn (int n)
    {
        const float bumpRest = 1.0f - block.k110;
        const float attackRest = 1.0f - block.k80;
        const float releaseRest = 1.0f - block.k6;
        TapeInState left { e.channels[0].bumpState, e.channels[0].envelope };
        TapeInState right { e.channels[1].bumpState, e.channels[1].envelope };

        auto random = draws;

        if (channelCount == 1)
        {
            for (int i = 0; i < n; ++i)
            {
                tapeInSample (0, i, left, bumpRest, attackRest, releaseRest);
                random.produce();
            }
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                tapeInSample (0, i, left, bumpRest, attackRest, releaseRest);
                tapeInSample (1, i, right, bumpRest, attackRest, releaseRest);
                random.produce();
            }

            e.channels[1].bumpState = right.bump;
            e.channels[1].envelope = right.envelope;
        }

        e.channels[0].bumpState = left.bump;
        e.channels[0].envelope = left.envelope;
        draws = random;
    }

    // y / (envelope * compression + 1), into the interpolator's input.
    void compress (int c, int n)
    {
        auto& ch = e.channels[c];
        const auto one = Ops::set1 (1.0f);

        for (int v = 0; v < vectorsFor (n); ++v)
        {
            const int i = v * W;
            const auto divisor = Ops::add (Ops::mul (Ops::load (s.level[c] + i), Ops::load (s.compression + i)), one);
            Ops::store (ch.compressed + upHistory + i, Ops::mul (Ops::load (s.bumped[c] + i), Ops::div (one, divisor)));
        }
    }

    // The four phases of the interpolator, times the drive gain; two vectors share each tap.
    void interpolate (int c, int n)
    {
        auto& ch = e.channels[c];
        const int vectors = vectorsFor (n);

        for (int v = 0; v < vectors; v += 2)
        {
            const int i = v * W;
            V first[factor], second[factor];

            VELMOR_UNROLLED
            for (int p = 0; p < factor; ++p)
                first[p] = second[p] = Ops::set1 (0.0f);

            VELMOR_UNROLLED
            for (int k = 0; k < tapsPerPhase; ++k)
            {
                const auto u0 = Ops::load (ch.compressed + upHistory + i - k);
                const auto u1 = Ops::load (ch.compressed + upHistory + i + W - k);

                VELMOR_UNROLLED
                for (int p = 0; p < factor; ++p)
                {
                    const auto tap = Ops::set1 (e.interpolationTaps[k][p]);
                    first[p] = Ops::madd (tap, u0, first[p]);
                    second[p] = Ops::madd (tap, u1, second[p]);
                }
            }

            const auto gain0 = Ops::load (s.preGain + i);
            const auto gain1 = Ops::load (s.preGain + i + W);

            VELMOR_UNROLLED
            for (int p = 0; p < factor; ++p)
            {
                Ops::store (s.driven[c][p] + 1 + i, Ops::mul (gain0, first[p]));
                Ops::store (s.driven[c][p] + 1 + i + W, Ops::mul (gain1, second[p]));
            }
        }

        std::memmove (ch.compressed, ch.compressed + n, sizeof (float) * upHistory);
    }

    // The hysteresis follower moves toward +1 while the driven signal rises (or holds) and
    // toward -1 while it falls: h' = rest * h + kHys * direction. Within a sample the four
    // steps' pull (the part that does not depend on h) is summed lane by lane.
    void directions (int c, int n)
    {
        auto& ch = e.channels[c];
        auto& driven = s.driven[c];
        const auto zero = Ops::set1 (0.0f);
        const auto up = Ops::set1 (block.kHys);
        const auto down = Ops::set1 (-block.kHys);
        const auto rest = Ops::set1 (1.0f - block.kHys);

        driven[factor - 1][0] = ch.lastDriven;

        for (int v = 0; v < vectorsFor (n); ++v)
        {
            const int i = v * W;
            auto before = Ops::load (driven[factor - 1] + i);
            auto pull = zero;

            VELMOR_UNROLLED
            for (int p = 0; p < factor; ++p)
            {
                const auto now = Ops::load (driven[p] + 1 + i);
                const auto step = Ops::select (Ops::greaterOrEqual (Ops::sub (now, before), zero), up, down);
                pull = p == 0 ? step : Ops::madd (rest, pull, step);
                Ops::store (s.pull[c][p] + i, pull);
                before = now;
            }
        }

        ch.lastDriven = driven[factor - 1][n];
    }

    // The follower's value before each sample: the only sequential part of the hysteresis.
    void follow (int n)
    {
        const float rest = 1.0f - block.kHys;
        const float restPower4 = (rest * rest) * (rest * rest);
        float h0 = e.channels[0].hysteresisState;
        float h1 = e.channels[1].hysteresisState;

        if (channelCount == 1)
        {
            for (int i = 0; i < n; ++i)
            {
                s.hysteresisBefore[0][i] = h0;
                h0 = Ops::maddScalar (restPower4, h0, s.pull[0][factor - 1][i]);
            }
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                s.hysteresisBefore[0][i] = h0;
                s.hysteresisBefore[1][i] = h1;
                h0 = Ops::maddScalar (restPower4, h0, s.pull[0][factor - 1][i]);
                h1 = Ops::maddScalar (restPower4, h1, s.pull[1][factor - 1][i]);
            }

            e.channels[1].hysteresisState = h1;
        }

        e.channels[0].hysteresisState = h0;
    }

    // tanh (driven + bias - h * amount) - bias, written in time order.
    void saturate (int c, int n)
    {
        auto& ch = e.channels[c];
        const float rest = 1.0f - block.kHys;
        const V restPower[factor] { Ops::set1 (rest), Ops::set1 (rest * rest), Ops::set1 (rest * rest * rest),
                                    Ops::set1 ((rest * rest) * (rest * rest)) };

        for (int v = 0; v < vectorsFor (n); ++v)
        {
            const int i = v * W;
            const auto before = Ops::load (s.hysteresisBefore[c] + i);
            const auto bias = Ops::load (s.bias + i);
            const auto amount = Ops::load (s.hysteresisAmount + i);
            V z[factor];

            VELMOR_UNROLLED
            for (int p = 0; p < factor; ++p)
            {
                const auto state = Ops::madd (restPower[p], before, Ops::load (s.pull[c][p] + i));
                const auto driven = Ops::load (s.driven[c][p] + 1 + i);
                const auto argument = Ops::sub (Ops::add (driven, bias), Ops::mul (state, amount));
                z[p] = Ops::sub (Math::tanh (argument), bias);
            }

            Ops::interleave4 (z[0], z[1], z[2], z[3], ch.saturated + downHistory + factor * i);
        }
    }

    // Each output sample is the 64 newest sub-samples (the sample's own four among them)
    // weighed by the taps; then the newest 64 sub-samples move to the front.
    void decimate (int c, int n)
    {
        auto& ch = e.channels[c];
        constexpr int tapVectors = numTaps / W;
        V taps[tapVectors];

        VELMOR_UNROLLED
        for (int j = 0; j < tapVectors; ++j)
            taps[j] = Ops::load (e.decimationTaps + j * W);

        for (int v = 0; v < vectorsFor (n); ++v)
        {
            V sums[W];

            VELMOR_UNROLLED
            for (int lane = 0; lane < W; ++lane)
            {
                const float* oldest = ch.saturated + factor * (v * W + lane + 1);
                auto sum = Ops::mul (taps[0], Ops::load (oldest));

                VELMOR_UNROLLED
                for (int j = 1; j < tapVectors; ++j)
                    sum = Ops::madd (taps[j], Ops::load (oldest + j * W), sum);

                sums[lane] = sum;
            }

            Ops::store (s.decimated[c] + v * W, Ops::sumEach (sums));
        }

        std::memmove (ch.saturated, ch.saturated + factor * n, sizeof (float) * downHistory);
    }

    // Make-up, DC blocker, hiss and wear low-pass of one channel, carried in locals.
    struct TapeOutState
    {
        float dcInput, dcOutput, hiss, tone;

        explicit TapeOutState (const FastTapeChannel& ch)
            : dcInput (ch.dcInput),
              dcOutput (ch.dcOutput),
              hiss (ch.hissState),
              tone (ch.toneState)
        {
        }

        void storeInto (FastTapeChannel& ch) const
        {
            ch.dcInput = dcInput;
            ch.dcOutput = dcOutput;
            ch.hissState = hiss;
            ch.toneState = tone;
        }
    };

    void tapeOutSample (int c, int i, TapeOutState& state, float hissRest) const
    {
        const float y = s.decimated[c][i] * s.makeUp[i];

        const float blocked = (y - state.dcInput) + 0.9995f * state.dcOutput;
        state.dcInput = y;
        state.dcOutput = blocked;

        state.hiss = Ops::maddScalar (state.hiss, hissRest, s.hissNoise[c][i] * block.k2000);
        const float pre = state.hiss * s.hissGain[i] + blocked;

        const float kTone = s.kTone[i];
        state.tone = Ops::maddScalar (state.tone, 1.0f - kTone, pre * kTone);
        s.wet[c][i] = state.tone;
    }

    void tapeOut (int n)
    {
        const float hissRest = 1.0f - block.k2000;
        TapeOutState left (e.channels[0]);
        TapeOutState right (e.channels[1]);

        if (channelCount == 1)
        {
            for (int i = 0; i < n; ++i)
                tapeOutSample (0, i, left, hissRest);
        }
        else
        {
            auto random = draws;

            for (int i = 0; i < n; ++i)
            {
                tapeOutSample (0, i, left, hissRest);
                tapeOutSample (1, i, right, hissRest);
                random.produce();
            }

            draws = random;
            right.storeInto (e.channels[1]);
        }

        left.storeInto (e.channels[0]);
    }

    // ((flutter * wet) * mix) + (1 - mix) * dry.
    V mixed (int c, int i) const
    {
        const auto mix = Ops::load (s.mix + i);
        const auto wet = Ops::mul (Ops::mul (Ops::load (s.flutterGain[c] + i), Ops::load (s.wet[c] + i)), mix);
        return Ops::add (wet, Ops::mul (Ops::sub (Ops::set1 (1.0f), mix), Ops::load (s.dry[c] + i)));
    }

    // The mixed output, written over the input.
    void output (int c, float* samples, int n)
    {
        const int whole = n / W;

        for (int v = 0; v < whole; ++v)
        {
            const auto out = mixed (c, v * W);
            Ops::store (samples + v * W, out);
            outputSquares.add (out);
        }

        if (whole * W < n)
        {
            Ops::store (s.out, mixed (c, whole * W));

            for (int i = whole * W; i < n; ++i)
            {
                samples[i] = s.out[i - whole * W];
                outputSum += (double) samples[i] * (double) samples[i];
            }
        }
    }
};
