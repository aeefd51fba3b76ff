// The fast engine's block loop, written once and compiled by Highway for every instruction
// set the engine supports; FastTapeEngine picks one at run time. A block is cut into chunks
// of up to 64 samples, and each stage runs over the whole chunk before the next one starts:
//
//   modulate      scalar, in sample order: control ramps, random draws, drift, jitter and the
//                 oscillator phases
//   modulation    vector: modulation depths, wow and flutter sines, delay times, flutter gains
//   delay line    vector reads at the reference engine's read positions
//   tape in       scalar: head bump and envelope, both channels side by side
//   oversampling  vector: compression, the 4 x 16 interpolator, drive and the hysteresis
//                 direction; then one scalar recurrence carries the hysteresis follower from
//                 sub-sample to sub-sample; then vector tanh and the 64-tap decimator
//   tape out      scalar: make-up, DC blocker, hiss and wear low-pass
//   output        vector: flutter, mix and the output level
//
// Every stage up to the tanh, and the tape-out stage, computes the reference engine's formulas in
// its order without fused operations (the library is built with -ffp-contract=off), so that
// every decision (the envelope's attack or release, the hysteresis direction) and every
// recurrence gets the reference engine's bits. Only the tanh, the decimator and the flutter's sine,
// whose results feed no decision, use faster forms. Vector lanes hold consecutive samples and
// every lane computes its sample by the same formula, so a sample's result never depends on
// where a block or chunk boundary falls.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/FastTapeKernel.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include "engine/FastTapeEngine.h"
#include "engine/FastVectorMath-inl.h"
#include "engine/TapeCoefficients.h"
#include "engine/TapeConstants.h"
#include "engine/TapeModulation.h"
#include "engine/TapeRandom.h"
#include "engine/WowFlutterDelay.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Fixed-length loops over taps, phases and lanes are unrolled so that their vectors stay in
// registers.
#define VELMOR_UNROLLED _Pragma ("GCC unroll 16")

HWY_BEFORE_NAMESPACE();

namespace velmor::HWY_NAMESPACE
{
    struct FastTapeKernel
    {
        using D = hn::ScalableTag<float>;
        using V = hn::Vec<D>;
        static constexpr int lanes = (int) hn::MaxLanes (D());
        static constexpr int factor = TapeOversampler::factor;
        static constexpr int tapsPerPhase = TapeOversampler::tapsPerPhase;
        static constexpr int upHistory = FastTapeChannel::upHistory;
        static constexpr int downHistory = FastTapeChannel::downHistory;

        const D d;
        FastTapeEngine& e;
        FastTapeScratch& s;
        float* const buffers[2];
        const int channelCount;
        const float fs;
        const int tape;
        const TapeBlockConstants block;

        TapeRamps ramp {};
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

        double inputSum = 0.0;
        double outputSum = 0.0;

        FastTapeKernel (FastTapeEngine& engine, float* left, float* right)
            : e (engine),
              s (engine.scratch),
              buffers { left, right },
              channelCount (right != nullptr ? 2 : 1),
              fs (engine.sampleRate),
              // The owner clamps the tape type already; clamping again keeps the table reads
              // in bounds for any caller.
              tape (std::clamp (engine.tapeType, 0, TapeTables::numTapeTypes - 1)),
              block (TapeBlockConstants::make (engine.sampleRate, tape)),
              draws { engine.drawRing, engine.drawRead, engine.drawWrite, engine.producerState }
        {
        }

        static int vectorsFor (int n) { return (n + lanes - 1) / lanes; }

        V load (const float* p) const { return hn::LoadU (d, p); }
        void store (float* p, V v) const { hn::StoreU (v, d, p); }
        V set (float x) const { return hn::Set (d, x); }

        // The sum of a chunk's squares: summed lane by lane, then across the lanes.
        double total (V squares) const { return (double) hn::GetLane (hn::SumOfLanes (d, squares)); }

        void run (int numSamples)
        {
            ramp = e.startRamps (numSamples);

            // Without a ramp, Wear and Drive stay exactly at their targets: the coefficients
            // are the same for every sample and are computed once.
            coefficientsRamp = ramp.wearStep != 0.0f || ramp.driveStep != 0.0f;

            if (! coefficientsRamp)
                fillCoefficients (TapeSampleCoefficients::make (ramp.wear, ramp.drive, tape, fs, block));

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

            e.endRamps();

            const double count = (double) channelCount * (double) numSamples;
            e.inputRms = (float) std::sqrt (inputSum / count);
            e.outputRms = (float) std::sqrt (outputSum / count);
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

        // Control ramps, random draws and the modulation sources, in the reference engine's order
        // and arithmetic. The state lives in locals while the loop runs, so that the stores
        // into the scratch cannot be taken for writes to it. The draws come from the ring; the
        // loop makes two new ones per sample alongside.
        void modulate (int n)
        {
            auto random = draws;
            auto modulation = e.modulation();
            auto now = ramp;

            for (int i = 0; i < n; ++i)
            {
                now.advance();

                if (coefficientsRamp)
                    storeCoefficients (i, TapeSampleCoefficients::make (now.wear, now.drive, tape, fs, block));

                if (modulation.driftTargetDue (block))
                    modulation.driftTarget = random.take();

                const float r1 = random.take();
                const float r2 = random.take();
                modulation.glide (block, r1, r2);
                random.produce();
                random.produce();

                s.wobble[i] = now.wobble;
                s.mix[i] = now.mix;
                s.drift[i] = modulation.drift;
                s.smoothNoise[i] = modulation.smoothNoise;
                s.jitterNoise[i] = modulation.jitterNoise;
                s.wowPhase[i] = modulation.wowPhase;
                s.flutterPhase[i] = modulation.flutterPhase;

                s.hissNoise[0][i] = random.take();

                if (channelCount == 2)
                    s.hissNoise[1][i] = random.take();
            }

            draws = random;
            e.rngState = draws.ring[(draws.read - 1) % FastTapeEngine::drawRingSize];
            e.modulation() = modulation;
            ramp = now;
        }

        // Modulation depths (TapeDepths, on vectors), the delay times (kept between 1 and
        // length - 2 samples) and the flutter gains, each by the reference engine's formula.
        void modulation (int n)
        {
            using namespace TapeConstants;
            const auto one = set (1.0f);
            const auto rate = set (fs);
            const auto ms = set (millisecond);
            const auto baseDelay = set (block.baseDelay);
            const auto longest = set ((float) (e.delayLength - 2));
            // The right channel's oscillators run ahead of the left's.
            const V wowOffsets[2] { set (wowOffset[0]), set (wowOffset[1]) };
            const V flutterOffsets[2] { set (flutterOffset[0]), set (flutterOffset[1]) };

            for (int v = 0; v < vectorsFor (n); ++v)
            {
                const int i = v * lanes;
                const auto wobble = load (s.wobble + i);

                const auto wowDepth = hn::Mul (hn::Mul (hn::Mul (hn::Mul (wobble, set (wowMilliseconds)), ms), rate),
                                               hn::Add (one, hn::Mul (set (driftDepth), load (s.drift + i))));
                const auto jitterDepth = hn::Mul (
                    hn::Mul (hn::Mul (hn::Mul (wobble, set (jitterMilliseconds)), ms), rate), load (s.jitterNoise + i));
                const auto flutterDepths =
                    hn::Mul (hn::Add (one, hn::Mul (set (flutterNoiseDepth), load (s.smoothNoise + i))),
                             hn::Mul (wobble, set (flutterDepth)));
                const auto wowPhase = load (s.wowPhase + i);
                const auto flutterPhase = load (s.flutterPhase + i);

                for (int c = 0; c < channelCount; ++c)
                {
                    const auto wow = sine (d, hn::Add (wowPhase, wowOffsets[c]));
                    auto delay = hn::Add (hn::Add (hn::Mul (wow, wowDepth), baseDelay), jitterDepth);
                    delay = hn::Max (hn::Min (delay, longest), one);
                    store (s.delay[c] + i, delay);

                    // The flutter gain feeds nothing but the output: rounding will do.
                    const auto flutter = sineToRounding (d, hn::Add (flutterPhase, flutterOffsets[c]));
                    store (s.flutterGain[c] + i, hn::Add (hn::Mul (flutter, flutterDepths), one));
                }
            }
        }

        // Sanitises the input, writes it into the delay line and reads the line at the delay
        // times, with the reference engine's read positions and interpolation.
        void readDelayLine (int c, const float* samples, int n)
        {
            auto& ch = e.channels[c];
            float* const line = ch.delayLine.data();
            const int length = e.delayLength;
            const int whole = n / lanes;

            // A stray NaN or infinity would otherwise live on in the delay line and every
            // filter state; one bad sample must not silence the effect for good.
            const auto zero = hn::Zero (d);
            auto squares = zero;

            for (int v = 0; v < whole; ++v)
            {
                const int i = v * lanes;
                const auto x = load (samples + i);
                const auto clean = hn::IfThenElseZero (hn::Ge (hn::Sub (x, x), zero), x);
                store (s.dry[c] + i, clean);
                squares = hn::MulAdd (clean, clean, squares);
            }

            inputSum += total (squares);

            for (int i = whole * lanes; i < n; ++i)
            {
                const float x = std::isfinite (samples[i]) ? samples[i] : 0.0f;
                s.dry[c][i] = x;
                inputSum += (double) x * (double) x;
            }

            // Writing the chunk first and reading after gives the same values as the reference
            // engine's write-then-read per sample as long as no read reaches back to a place
            // that a later sample of the chunk overwrites: delays below length - n.
            auto longestDelays = zero;

            for (int v = 0; v < vectorsFor (n); ++v)
            {
                const int i = v * lanes;
                longestDelays = hn::Max (longestDelays, load (s.delay[c] + i));
            }

            if (hn::GetLane (hn::MaxOfLanes (d, longestDelays)) >= (float) (length - n))
            {
                for (int i = 0; i < n; ++i)
                    s.delayed[c][i] = wowFlutterDelay (ch, length, s.delay[c][i], s.dry[c][i]);

                return;
            }

            const int start = ch.writeIndex;
            const int beforeEnd = std::min (n, length - start);
            std::memcpy (line + start, s.dry[c], sizeof (float) * (size_t) beforeEnd);
            std::memcpy (line, s.dry[c] + beforeEnd, sizeof (float) * (size_t) (n - beforeEnd));
            ch.writeIndex = (start + n) % length;

            const hn::RebindToSigned<D> di;
            const auto lengthV = set ((float) length);
            const auto one = set (1.0f);

            for (int v = 0; v < vectorsFor (n); ++v)
            {
                const int i = v * lanes;
                auto writePosition = hn::Add (set ((float) (start + i)), hn::Iota (d, 0.0f));
                writePosition =
                    hn::IfThenElse (hn::Lt (writePosition, lengthV), writePosition, hn::Sub (writePosition, lengthV));

                auto readPosition = hn::Sub (writePosition, load (s.delay[c] + i));
                readPosition =
                    hn::IfThenElse (hn::Lt (readPosition, zero), hn::Add (readPosition, lengthV), readPosition);

                const auto whole0 = hn::Trunc (readPosition);
                const auto frac = hn::Sub (readPosition, whole0);
                const auto i0 = hn::IfThenElse (hn::Lt (whole0, lengthV), whole0, hn::Sub (whole0, lengthV));
                const auto next = hn::Add (i0, one);
                const auto i1 = hn::IfThenElseZero (hn::Lt (next, lengthV), next);

                // Lanes past the chunk read valid places too: their positions come from the
                // scratch's finite delays, which stay inside the line.
                const auto y0 = hn::GatherIndex (d, line, hn::ConvertTo (di, i0));
                const auto y1 = hn::GatherIndex (d, line, hn::ConvertTo (di, i1));
                store (s.delayed[c] + i, hn::Add (hn::Mul (hn::Sub (one, frac), y0), hn::Mul (frac, y1)));
            }
        }

        // Head bump and envelope of one channel, carried in a small record of locals.
        struct TapeInState
        {
            float bump, envelope;
        };

        void tapeInSample (int c, int i, TapeInState& state) const
        {
            float y = s.delayed[c][i];

            state.bump = state.bump + (y - state.bump) * block.k110;
            y = y + state.bump * s.bumpAmount[i];
            s.bumped[c][i] = y;

            const float a = std::abs (y);
            const float rising = state.envelope + (a - state.envelope) * block.k80;
            const float falling = state.envelope + (a - state.envelope) * block.k6;
            state.envelope = a > state.envelope ? rising : falling;
            s.level[c][i] = state.envelope;
        }

        void tapeIn (int n)
        {
            TapeInState left { e.channels[0].bumpState, e.channels[0].envelope };
            TapeInState right { e.channels[1].bumpState, e.channels[1].envelope };

            auto random = draws;

            if (channelCount == 1)
            {
                for (int i = 0; i < n; ++i)
                {
                    tapeInSample (0, i, left);
                    random.produce();
                }
            }
            else
            {
                for (int i = 0; i < n; ++i)
                {
                    tapeInSample (0, i, left);
                    tapeInSample (1, i, right);
                    random.produce();
                }

                e.channels[1].bumpState = right.bump;
                e.channels[1].envelope = right.envelope;
            }

            e.channels[0].bumpState = left.bump;
            e.channels[0].envelope = left.envelope;
            draws = random;
        }

        // y * (1 / (envelope * compression + 1)), into the interpolator's input.
        void compress (int c, int n)
        {
            auto& ch = e.channels[c];
            const auto one = set (1.0f);

            for (int v = 0; v < vectorsFor (n); ++v)
            {
                const int i = v * lanes;
                const auto divisor = hn::Add (hn::Mul (load (s.level[c] + i), load (s.compression + i)), one);
                store (ch.compressed + upHistory + i, hn::Mul (load (s.bumped[c] + i), hn::Div (one, divisor)));
            }
        }

        // The four phases of the interpolator, newest tap first and unfused as in the reference
        // engine, times the drive gain; two vectors share each tap.
        void interpolate (int c, int n)
        {
            auto& ch = e.channels[c];
            const int vectors = vectorsFor (n);

            for (int v = 0; v < vectors; v += 2)
            {
                const int i = v * lanes;
                V first[factor], second[factor];

                VELMOR_UNROLLED
                for (int p = 0; p < factor; ++p)
                    first[p] = second[p] = hn::Zero (d);

                VELMOR_UNROLLED
                for (int k = 0; k < tapsPerPhase; ++k)
                {
                    const auto u0 = load (ch.compressed + upHistory + i - k);
                    const auto u1 = load (ch.compressed + upHistory + i + lanes - k);

                    VELMOR_UNROLLED
                    for (int p = 0; p < factor; ++p)
                    {
                        const auto tap = set (e.interpolationTaps[k][p]);
                        first[p] = hn::Add (first[p], hn::Mul (tap, u0));
                        second[p] = hn::Add (second[p], hn::Mul (tap, u1));
                    }
                }

                const auto gain0 = load (s.preGain + i);
                const auto gain1 = load (s.preGain + i + lanes);

                VELMOR_UNROLLED
                for (int p = 0; p < factor; ++p)
                {
                    store (s.driven[c][p] + 1 + i, hn::Mul (gain0, first[p]));
                    store (s.driven[c][p] + 1 + i + lanes, hn::Mul (gain1, second[p]));
                }
            }

            std::memmove (ch.compressed, ch.compressed + n, sizeof (float) * upHistory);
        }

        // The hysteresis direction of every sub-sample: +1 while the driven signal rises (or
        // holds), -1 while it falls.
        void directions (int c, int n)
        {
            auto& ch = e.channels[c];
            auto& driven = s.driven[c];
            const auto zero = hn::Zero (d);
            const auto up = set (1.0f);
            const auto down = set (-1.0f);

            driven[factor - 1][0] = ch.lastDriven;

            for (int v = 0; v < vectorsFor (n); ++v)
            {
                const int i = v * lanes;
                auto before = load (driven[factor - 1] + i);

                VELMOR_UNROLLED
                for (int p = 0; p < factor; ++p)
                {
                    const auto now = load (driven[p] + 1 + i);
                    store (s.direction[c][p] + i, hn::IfThenElse (hn::Ge (hn::Sub (now, before), zero), up, down));
                    before = now;
                }
            }

            ch.lastDriven = driven[factor - 1][n];
        }

        // The hysteresis follower, sub-sample by sub-sample in the reference engine's arithmetic:
        // the only sequential part of the saturation. Both channels run side by side.
        void follow (int n)
        {
            const float k = block.kHys;
            float h[2] { e.channels[0].hysteresisState, e.channels[1].hysteresisState };

            if (channelCount == 1)
            {
                for (int i = 0; i < n; ++i)
                {
                    VELMOR_UNROLLED
                    for (int p = 0; p < factor; ++p)
                    {
                        h[0] = h[0] + (s.direction[0][p][i] - h[0]) * k;
                        s.hysteresis[0][p][i] = h[0];
                    }
                }
            }
            else
            {
                for (int i = 0; i < n; ++i)
                {
                    VELMOR_UNROLLED
                    for (int p = 0; p < factor; ++p)
                    {
                        h[0] = h[0] + (s.direction[0][p][i] - h[0]) * k;
                        h[1] = h[1] + (s.direction[1][p][i] - h[1]) * k;
                        s.hysteresis[0][p][i] = h[0];
                        s.hysteresis[1][p][i] = h[1];
                    }
                }

                e.channels[1].hysteresisState = h[1];
            }

            e.channels[0].hysteresisState = h[0];
        }

        // tanh (driven + bias - h * amount) - bias, phase by phase.
        void saturate (int c, int n)
        {
            auto& ch = e.channels[c];

            for (int v = 0; v < vectorsFor (n); ++v)
            {
                const int i = v * lanes;
                const auto bias = load (s.bias + i);
                const auto amount = load (s.hysteresisAmount + i);

                VELMOR_UNROLLED
                for (int p = 0; p < factor; ++p)
                {
                    const auto driven = load (s.driven[c][p] + 1 + i);
                    const auto state = load (s.hysteresis[c][p] + i);
                    const auto argument = hn::Sub (hn::Add (driven, bias), hn::Mul (state, amount));
                    store (ch.saturated[p] + downHistory + i, hn::Sub (hyperbolicTangent (d, argument), bias));
                }
            }
        }

        // Each output sample weighs the 16 newest samples' four phases (its own among them) by
        // the taps; then the newest 15 samples of each phase move to the front.
        void decimate (int c, int n)
        {
            auto& ch = e.channels[c];
            const int vectors = vectorsFor (n);

            for (int v = 0; v < vectors; v += 2)
            {
                const int i = v * lanes;
                V first[factor], second[factor];

                VELMOR_UNROLLED
                for (int p = 0; p < factor; ++p)
                    first[p] = second[p] = hn::Zero (d);

                VELMOR_UNROLLED
                for (int r = 0; r < tapsPerPhase; ++r)
                {
                    VELMOR_UNROLLED
                    for (int p = 0; p < factor; ++p)
                    {
                        const auto tap = set (e.decimationTaps[r][p]);
                        const float* newest = ch.saturated[p] + downHistory + i - r;
                        first[p] = hn::MulAdd (tap, load (newest), first[p]);
                        second[p] = hn::MulAdd (tap, load (newest + lanes), second[p]);
                    }
                }

                store (s.decimated[c] + i, hn::Add (hn::Add (first[0], first[1]), hn::Add (first[2], first[3])));
                store (s.decimated[c] + i + lanes,
                       hn::Add (hn::Add (second[0], second[1]), hn::Add (second[2], second[3])));
            }

            for (auto& phase : ch.saturated)
                std::memmove (phase, phase + n, sizeof (float) * downHistory);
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

        void tapeOutSample (int c, int i, TapeOutState& state) const
        {
            const float y = s.decimated[c][i] * s.makeUp[i];

            const float blocked = (y - state.dcInput) + TapeConstants::dcBlockerPole * state.dcOutput;
            state.dcInput = y;
            state.dcOutput = blocked;

            state.hiss = state.hiss + (s.hissNoise[c][i] - state.hiss) * block.k2000;
            const float pre = state.hiss * s.hissGain[i] + blocked;

            state.tone = state.tone + (pre - state.tone) * s.kTone[i];
            s.wet[c][i] = state.tone;
        }

        void tapeOut (int n)
        {
            TapeOutState left (e.channels[0]);
            TapeOutState right (e.channels[1]);

            if (channelCount == 1)
            {
                for (int i = 0; i < n; ++i)
                    tapeOutSample (0, i, left);
            }
            else
            {
                auto random = draws;

                for (int i = 0; i < n; ++i)
                {
                    tapeOutSample (0, i, left);
                    tapeOutSample (1, i, right);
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
            const auto mix = load (s.mix + i);
            const auto wet = hn::Mul (hn::Mul (load (s.flutterGain[c] + i), load (s.wet[c] + i)), mix);
            return hn::Add (wet, hn::Mul (hn::Sub (set (1.0f), mix), load (s.dry[c] + i)));
        }

        // The mixed output, written over the input.
        void output (int c, float* samples, int n)
        {
            const int whole = n / lanes;
            auto squares = hn::Zero (d);

            for (int v = 0; v < whole; ++v)
            {
                const int i = v * lanes;
                const auto out = mixed (c, i);
                store (samples + i, out);
                squares = hn::MulAdd (out, out, squares);
            }

            outputSum += total (squares);

            if (whole * lanes < n)
            {
                store (s.out, mixed (c, whole * lanes));

                for (int i = whole * lanes; i < n; ++i)
                {
                    samples[i] = s.out[i - whole * lanes];
                    outputSum += (double) samples[i] * (double) samples[i];
                }
            }
        }
    };

    void processFastTape (FastTapeEngine& engine, float* left, float* right, int numSamples)
    {
        FastTapeKernel (engine, left, right).run (numSamples);
    }

    std::int64_t compiledTarget()
    {
        return HWY_TARGET;
    }

    void sineOfEach (const float* x, float* out, int n)
    {
        const hn::ScalableTag<float> d;
        const int w = (int) hn::Lanes (d);
        int i = 0;

        for (; i + w <= n; i += w)
            hn::StoreU (sine (d, hn::LoadU (d, x + i)), d, out + i);

        for (; i < n; ++i)
        {
            const hn::CappedTag<float, 1> one;
            hn::StoreU (sine (one, hn::LoadU (one, x + i)), one, out + i);
        }
    }
}

HWY_AFTER_NAMESPACE();

#if HWY_ONCE

namespace velmor
{
    HWY_EXPORT (processFastTape);
    HWY_EXPORT (compiledTarget);
    HWY_EXPORT (sineOfEach);

    // The entry of a dispatch table that runs the given target (the scalar fallback for a
    // target that is not compiled in).
    static std::size_t tableIndexOf ([[maybe_unused]] std::int64_t target)
    {
#if (HWY_TARGETS & (HWY_TARGETS - 1)) == 0
        // A build with a single target has tables of one entry.
        return 0;
#else
        hwy::ChosenTarget chosen;
        chosen.Update (target);
        return chosen.GetIndex();
#endif
    }

    static std::int64_t dispatchedTarget()
    {
        return HWY_DYNAMIC_DISPATCH (compiledTarget)();
    }
}

std::vector<std::int64_t> FastTapeEngine::availableTargets()
{
    std::vector<std::int64_t> targets;
    const std::int64_t runnable = hwy::SupportedTargets() & HWY_TARGETS;

    // Highway numbers the better targets with the lower bits.
    for (int bit = 0; bit < 63; ++bit)
        if ((runnable >> bit) & 1)
            targets.push_back ((std::int64_t) 1 << bit);

    return targets;
}

std::int64_t FastTapeEngine::bestTarget()
{
    return velmor::dispatchedTarget();
}

std::string FastTapeEngine::targetName (std::int64_t wanted)
{
    std::string name = hwy::TargetName (wanted);

    for (auto& letter : name)
        letter = (char) std::tolower ((unsigned char) letter);

    return name;
}

std::int64_t FastTapeEngine::defaultTarget()
{
    if (const char* forced = std::getenv ("VELMOR_ENGINE_PATH"))
        for (const auto candidate : availableTargets())
            if (targetName (candidate) == forced)
                return candidate;

    return bestTarget();
}

void FastTapeEngine::useTarget (std::int64_t wanted)
{
    const auto targets = availableTargets();
    target = std::find (targets.begin(), targets.end(), wanted) != targets.end() ? wanted : bestTarget();
    kernel = HWY_DISPATCH_TABLE (velmor::processFastTape)[velmor::tableIndexOf (target)];
}

void FastTapeEngine::sineOnTarget (std::int64_t wanted, const float* x, float* out, int n)
{
    HWY_DISPATCH_TABLE (velmor::sineOfEach)[velmor::tableIndexOf (wanted)](x, out, n);
}

#endif
