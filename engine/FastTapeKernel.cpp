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
#include <type_traits>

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
        using Late = FastTapeScratch::Late;
        using Middle = FastTapeScratch::Middle;
        static constexpr int lanes = (int) hn::MaxLanes (D());
        static constexpr int factor = TapeOversampler::factor;
        static constexpr int tapsPerPhase = TapeOversampler::tapsPerPhase;
        static constexpr int upHistory = FastTapeChannel::upHistory;
        static constexpr int downHistory = FastTapeChannel::downHistory;
        static constexpr int chunkSize = FastTapeEngine::chunkSize;

        const D d;
        FastTapeEngine& e;
        FastTapeScratch& s;
        float* const buffers[2];
        const int channelCount;
        const int numSamples;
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

        // SSE4 has no load that sets every lane: each tap set from the engine's tables costs a
        // load and a shuffle at every use, and the compiler keeps the results on the stack. With
        // every tap written out across the lanes once a block, the interpolator and the
        // decimator read them as the operands of their multiplications.
        static constexpr bool spreadTaps = HWY_TARGET == HWY_SSE4;
        enum Taps
        {
            interpolation,
            decimation
        };
        alignas (16) float spread[2][tapsPerPhase][factor][spreadTaps ? lanes : 1];

        FastTapeKernel (FastTapeEngine& engine, float* left, float* right, int length)
            : e (engine),
              s (engine.scratch.front()),
              buffers { left, right },
              channelCount (right != nullptr ? 2 : 1),
              numSamples (length),
              fs (engine.sampleRate),
              // The owner clamps the tape type already; clamping again keeps the table reads
              // in bounds for any caller.
              tape (std::clamp (engine.tapeType, 0, TapeTables::numTapeTypes - 1)),
              block (constantsFor (engine, engine.sampleRate, tape)),
              draws { engine.drawRing, engine.drawRead, engine.drawWrite, engine.producerState }
        {
        }

        // The block constants, made again only when the rate or the tape type has changed.
        static const TapeBlockConstants& constantsFor (FastTapeEngine& engine, float rate, int tapeType)
        {
            auto& cache = engine.blockCache;

            if (! cache.constantsValid || cache.rate != rate || cache.tape != tapeType)
            {
                cache.constants = TapeBlockConstants::make (rate, tapeType);
                cache.rate = rate;
                cache.tape = tapeType;
                cache.constantsValid = true;
            }

            return cache.constants;
        }

        static int vectorsFor (int n) { return (n + lanes - 1) / lanes; }

        V load (const float* p) const { return hn::LoadU (d, p); }
        void store (float* p, V v) const { hn::StoreU (v, d, p); }
        V set (float x) const { return hn::Set (d, x); }

        // The sum of a chunk's squares: summed lane by lane, then across the lanes.
        double total (V squares) const { return (double) hn::GetLane (hn::SumOfLanes (d, squares)); }

        int chunks() const { return (numSamples + chunkSize - 1) / chunkSize; }
        int lengthOf (int chunk) const { return std::min (chunkSize, numSamples - chunk * chunkSize); }
        Late& late (int chunk) const { return s.late[chunk % 3]; }
        Middle& middle (int chunk) const { return s.middle[chunk % 2]; }

        // Step t runs chunk t + 1's modulation and delay line, chunk t's vector stages before
        // its follower, then one loop with chunk t + 1's head bump and envelope, chunk t's
        // follower and chunk t - 1's tape-out stage, then chunk t - 1's output and chunk t's
        // saturation. Every stage still meets each chunk in order, and the draws are taken in
        // the reference engine's order by the modulation alone.
        //
        // The interpolator and the decimator read their input shifted by each tap, right after
        // the compression and the saturation stored it: the processor cannot forward stores to
        // loads at other offsets, so those loads wait until the stores are done. With 16 lanes
        // a chunk is two vectors, too little work in between to hide that wait: there the
        // compression runs at the end of the step before (chunk t + 1's) and the decimation at
        // the start of the step after (chunk t - 1's, after the modulation).
        static constexpr bool keepApart = lanes >= 16;
        void run()
        {
            ramp = e.rampsForRun (numSamples);
            spreadOutTaps();

            // Without a ramp, Wear and Drive stay exactly at their targets: the coefficients
            // are the same for every sample; they are computed and written once, and kept
            // while the next blocks keep them.
            coefficientsRamp = ramp.wearStep != 0.0f || ramp.driveStep != 0.0f;
            auto& filled = s.filled;

            if (coefficientsRamp)
                filled.valid = false;
            else if (! filled.valid || filled.rate != fs || filled.tape != tape || filled.wear != ramp.wear ||
                     filled.drive != ramp.drive)
            {
                fillCoefficients (TapeSampleCoefficients::make (ramp.wear, ramp.drive, tape, fs, block));
                filled = { true, fs, tape, ramp.wear, ramp.drive };
            }

            const int count = chunks();

            for (int t = -1; t <= count; ++t)
            {
                if (t + 1 < count)
                {
                    const int next = t + 1;
                    const int n = lengthOf (next);
                    modulate (next, n);

                    if (channelCount == 2)
                        modulation<2> (next, n);
                    else
                        modulation<1> (next, n);

                    const int first = next * chunkSize;

                    for (int c = 0; c < channelCount; ++c)
                        readDelayLine (c, buffers[c] + first, n, next);
                }

                if (keepApart && t >= 1)
                    decimate (lengthOf (t - 1), t - 1);

                if (t >= 0 && t < count)
                {
                    if constexpr (keepApart)
                    {
                        for (int c = 0; c < channelCount; ++c)
                            interpolate (c, lengthOf (t), t);

                        for (int c = 0; c < channelCount; ++c)
                            directions (c, lengthOf (t));
                    }
                    else
                        for (int c = 0; c < channelCount; ++c)
                        {
                            compress (c, lengthOf (t), t);
                            interpolate (c, lengthOf (t), t);
                            directions (c, lengthOf (t));
                        }
                }

                const int bumpLength = t + 1 < count ? lengthOf (t + 1) : 0;
                const int followLength = t >= 0 && t < count ? lengthOf (t) : 0;
                const int outLength = t >= 1 ? lengthOf (t - 1) : 0;

                if (channelCount == 2)
                    serialStages<2> (t, bumpLength, followLength, outLength);
                else
                    serialStages<1> (t, bumpLength, followLength, outLength);

                if (t >= 1)
                {
                    const int first = (t - 1) * chunkSize;

                    for (int c = 0; c < channelCount; ++c)
                        output (c, buffers[c] + first, lengthOf (t - 1), t - 1);
                }

                if (t >= 0 && t < count)
                {
                    for (int c = 0; c < channelCount; ++c)
                        saturate (c, lengthOf (t), t);

                    if constexpr (! keepApart)
                        decimate (lengthOf (t), t);
                }

                if (keepApart && t + 1 < count)
                    for (int c = 0; c < channelCount; ++c)
                        compress (c, lengthOf (t + 1), t + 1);

                auto ahead = draws;

                while (ahead.write - ahead.read < (std::uint32_t) FastTapeEngine::drawsAhead)
                    ahead.produce();

                draws = ahead;
            }

            e.drawRead = draws.read;
            e.drawWrite = draws.write;
            e.producerState = draws.producer;

            e.endRun (ramp, numSamples);

            const double all = (double) channelCount * (double) numSamples;
            e.inputRms = (float) std::sqrt (inputSum / all);
            e.outputRms = (float) std::sqrt (outputSum / all);
        }

        void spreadOutTaps()
        {
            if constexpr (spreadTaps)
                for (int k = 0; k < tapsPerPhase; ++k)
                    for (int p = 0; p < factor; ++p)
                    {
                        store (spread[interpolation][k][p], set (e.interpolationTaps[k][p]));
                        store (spread[decimation][k][p], set (e.decimationTaps[k][p]));
                    }
        }

        // Tap k of phase p in every lane.
        V tapOf (Taps taps, int k, int p) const
        {
            if constexpr (spreadTaps)
                return hn::Load (d, spread[taps][k][p]);
            else
                return set (taps == interpolation ? e.interpolationTaps[k][p] : e.decimationTaps[k][p]);
        }

        void storeCoefficients (int chunk, int i, const TapeSampleCoefficients& c)
        {
            auto& m = middle (chunk);
            auto& l = late (chunk);
            s.bumpAmount[i] = c.bumpAmount;
            m.compression[i] = c.compression;
            m.preGain[i] = c.preGain;
            m.bias[i] = c.bias;
            m.hysteresisAmount[i] = c.hysteresisAmount;
            l.makeUp[i] = c.makeUp;
            l.kTone[i] = c.kTone;
            l.hissGain[i] = c.hissGain;
        }

        // Every slot of every ring: any chunk of the block reads them.
        void fillCoefficients (const TapeSampleCoefficients& c)
        {
            for (int chunk = 0; chunk < 6; ++chunk)
                for (int i = 0; i < FastTapeScratch::length; ++i)
                    storeCoefficients (chunk, i, c);
        }

        // Control ramps, random draws and the modulation sources, in the reference engine's order
        // and arithmetic. The state lives in locals while the loop runs, so that the stores
        // into the scratch cannot be taken for writes to it. The draws come from the ring; the
        // loop makes two new ones per sample alongside.
        void modulate (int chunk, int n)
        {
            if (coefficientsRamp)
                rampCoefficients (chunk, n);

            if (channelCount == 2)
                modulateSources<2> (chunk, n);
            else
                modulateSources<1> (chunk, n);
        }

        // The coefficients of each sample while Wear or Drive ramps, on a copy of the ramps: a
        // loop of its own, so that the sources' loop keeps its state in registers.
        void rampCoefficients (int chunk, int n)
        {
            auto now = ramp;

            for (int i = 0; i < n; ++i)
            {
                now.advance();
                storeCoefficients (chunk, i, TapeSampleCoefficients::make (now.wear, now.drive, tape, fs, block));
            }
        }

        template <int channels>
        void modulateSources (int chunk, int n)
        {
            auto random = draws;
            auto modulation = e.modulation();
            auto now = ramp;
            const TapeBlockConstants constants = block;
            auto& l = late (chunk);

            for (int i = 0; i < n; ++i)
            {
                now.advance();

                if (modulation.driftTargetDue (constants))
                    modulation.driftTarget = random.take();

                const float r1 = random.take();
                const float r2 = random.take();
                modulation.glide (constants, r1, r2);

                s.wobble[i] = now.wobble;
                l.mix[i] = now.mix;
                s.drift[i] = modulation.drift;
                s.smoothNoise[i] = modulation.smoothNoise;
                s.jitterNoise[i] = modulation.jitterNoise;
                s.wowPhase[i] = modulation.wowPhase;
                s.flutterPhase[i] = modulation.flutterPhase;

                for (int c = 0; c < channels; ++c)
                    l.hissNoise[c][i] = random.take();
            }

            draws = random;
            e.rngState = draws.ring[(draws.read - 1) % FastTapeEngine::drawRingSize];
            e.modulation() = modulation;
            ramp = now;
        }

        // Modulation depths (TapeDepths, on vectors), the delay times (kept between 1 and
        // length - 2 samples) and the flutter gains, each by the reference engine's formula.
        template <int channels>
        void modulation (int chunk, int n)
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
            auto& l = late (chunk);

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

                V wow[channels], flutter[channels];

                for (int c = 0; c < channels; ++c)
                {
                    wow[c] = hn::Add (wowPhase, wowOffsets[c]);
                    flutter[c] = hn::Add (flutterPhase, flutterOffsets[c]);
                }

                // The flutter gain feeds nothing but the output: rounding will do. With 8 lanes
                // or fewer the channels' sines step side by side; AVX-512's 16 lanes have work
                // enough in one.
                if constexpr (lanes <= 8)
                {
                    sines (d, wow);
                    sinesToRounding (d, flutter);
                }
                else
                    for (int c = 0; c < channels; ++c)
                    {
                        wow[c] = sine (d, wow[c]);
                        flutter[c] = sineToRounding (d, flutter[c]);
                    }

                for (int c = 0; c < channels; ++c)
                {
                    auto delay = hn::Add (hn::Add (hn::Mul (wow[c], wowDepth), baseDelay), jitterDepth);
                    delay = hn::Max (hn::Min (delay, longest), one);
                    store (s.delay[c] + i, delay);
                    store (l.flutterGain[c] + i, hn::Add (hn::Mul (flutter[c], flutterDepths), one));
                }
            }
        }

        // Sanitises the input, writes it into the delay line and reads the line at the delay
        // times, with the reference engine's read positions and interpolation.
        void readDelayLine (int c, const float* samples, int n, int chunk)
        {
            auto& ch = e.channels[c];
            float* const line = ch.delayLine.data();
            float* const dry = late (chunk).dry[c];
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
                store (dry + i, clean);
                squares = hn::MulAdd (clean, clean, squares);
            }

            inputSum += total (squares);

            for (int i = whole * lanes; i < n; ++i)
            {
                const float x = std::isfinite (samples[i]) ? samples[i] : 0.0f;
                dry[i] = x;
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
                    s.delayed[c][i] = wowFlutterDelay (ch, length, s.delay[c][i], dry[i]);

                return;
            }

            const int start = ch.writeIndex;
            const int beforeEnd = std::min (n, length - start);
            std::memcpy (line + start, dry, sizeof (float) * (size_t) beforeEnd);
            std::memcpy (line, dry + beforeEnd, sizeof (float) * (size_t) (n - beforeEnd));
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
                const auto places = hn::ConvertTo (di, i0);
                V y0, y1;

                if (! readWindow (d, line, length, places, y0, y1))
                {
                    y0 = hn::GatherIndex (d, line, places);
                    y1 = hn::GatherIndex (d, line, hn::ConvertTo (di, i1));
                }

                store (s.delayed[c] + i, hn::Add (hn::Mul (hn::Sub (one, frac), y0), hn::Mul (frac, y1)));
            }
        }

        // Neighbouring samples read neighbouring places of the line, a little more or less than
        // one apart as the delay moves. Where every lane's place and the one after it lie
        // within two vectors of the line from the first lane's place, and those two vectors do
        // not reach round the line's end, two loads and lane permutes read the same values as
        // gathers would, at a fraction of the cost. With 4 lanes, where a gather is a lane at a
        // time through memory, each lane's place and the next one are one load of a pair
        // instead, wherever no lane reads the line's last place.
        template <class Tag>
        bool readWindow (Tag tag, const float* line, int length, hn::Vec<hn::RebindToSigned<Tag>> places, V& y0,
                         V& y1) const
        {
            if constexpr (lanes < 4)
            {
                (void) line, (void) length, (void) places, (void) y0, (void) y1;
                return false;
            }
            else if constexpr (lanes == 4)
            {
                const hn::RebindToSigned<D> di;

                if (! hn::AllTrue (di, hn::Lt (places, hn::Set (di, length - 1))))
                    return false;

                // Unqualified, found through the vector's namespace: the scalar target has none
                // of these.
                const hn::Half<Tag> pairs;
                const auto pair = [&] (size_t lane)
                { return hn::LoadU (pairs, line + hn::ExtractLane (places, lane)); };
                const auto low = Combine (tag, pair (1), pair (0));
                const auto high = Combine (tag, pair (3), pair (2));
                y0 = ConcatEven (tag, high, low);
                y1 = ConcatOdd (tag, high, low);
                return true;
            }
            else
            {
                const hn::RebindToSigned<D> di;
                const int base = hn::GetLane (places);

                if (base + 2 * lanes > length)
                    return false;

                const auto offsets = hn::Sub (places, hn::Set (di, base));
                const auto inside =
                    hn::And (hn::Gt (offsets, hn::Set (di, -1)), hn::Lt (offsets, hn::Set (di, 2 * lanes - 1)));

                if (! hn::AllTrue (di, inside))
                    return false;

                const auto low = load (line + base);
                const auto high = load (line + base + lanes);
                y0 = fromWindow (low, high, offsets);
                y1 = fromWindow (low, high, hn::Add (offsets, hn::Set (di, 1)));
                return true;
            }
        }

        // Lane k of the result is lane offsets[k] of the two vectors low, high (0 to 2 * lanes - 1).
        V fromWindow (V low, V high, hn::Vec<hn::RebindToSigned<D>> offsets) const
        {
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX3
            return V { _mm512_permutex2var_ps (low.raw, offsets.raw, high.raw) };
#else
            const hn::RebindToSigned<D> di;
            const auto within = hn::IndicesFromVec (d, hn::And (offsets, hn::Set (di, lanes - 1)));
            const auto fromLow = hn::RebindMask (d, hn::Lt (offsets, hn::Set (di, lanes)));
            return hn::IfThenElse (fromLow, hn::TableLookupLanes (low, within), hn::TableLookupLanes (high, within));
#endif
        }

        // The envelope is carried in lane 0 of a vector, so that its choice between attack and
        // release stays in the vector registers: a trip through the integer registers, or
        // moving the value into and out of a vector every sample, would lengthen its
        // sample-to-sample chain, which a short block cannot hide behind the follower.
        using One = hn::CappedTag<float, 1>;
        using Envelope = hn::Vec<One>;

        // rising where a > envelope, else falling, chosen without a branch: the envelope's
        // choice follows the music, which a branch predictor cannot.
        static Envelope chooseAbove (Envelope a, Envelope envelope, Envelope rising, Envelope falling)
        {
#if HWY_TARGET == HWY_SCALAR || HWY_TARGET == HWY_EMU128
            const float x = hn::GetLane (rising), y = hn::GetLane (falling);
            std::uint32_t risingBits, fallingBits;
            std::memcpy (&risingBits, &x, sizeof risingBits);
            std::memcpy (&fallingBits, &y, sizeof fallingBits);
            const std::uint32_t mask = 0u - (std::uint32_t) (hn::GetLane (a) > hn::GetLane (envelope));
            const std::uint32_t bits = (risingBits & mask) | (fallingBits & ~mask);
            float chosen;
            std::memcpy (&chosen, &bits, sizeof chosen);
            return hn::Set (One(), chosen);
#else
            return hn::IfThenElse (hn::Gt (a, envelope), rising, falling);
#endif
        }

        // The serial stages' state, carried in locals through the loop: head bump and envelope,
        // hysteresis follower, and make-up, DC blocker, hiss and wear low-pass, per channel.
        struct SerialState
        {
            float bump[2];
            Envelope envelope[2];
            float hysteresis[2];
            float dcInput[2], dcOutput[2], hiss[2], tone[2];
        };

        SerialState loadSerialState() const
        {
            SerialState state {};

            for (int c = 0; c < 2; ++c)
            {
                const auto& ch = e.channels[c];
                state.bump[c] = ch.bumpState;
                state.envelope[c] = hn::Set (One(), ch.envelope);
                state.hysteresis[c] = ch.hysteresisState;
                state.dcInput[c] = ch.dcInput;
                state.dcOutput[c] = ch.dcOutput;
                state.hiss[c] = ch.hissState;
                state.tone[c] = ch.toneState;
            }

            return state;
        }

        void storeSerialState (const SerialState& state)
        {
            for (int c = 0; c < channelCount; ++c)
            {
                auto& ch = e.channels[c];
                ch.bumpState = state.bump[c];
                ch.envelope = hn::GetLane (state.envelope[c]);
                ch.hysteresisState = state.hysteresis[c];
                ch.dcInput = state.dcInput[c];
                ch.dcOutput = state.dcOutput[c];
                ch.hissState = state.hiss[c];
                ch.toneState = state.tone[c];
            }
        }

        // Head bump and envelope of one sample of the chunk ahead.
        template <int channels>
        void tapeInSample (Middle& m, int i, SerialState& state) const
        {
            for (int c = 0; c < channels; ++c)
            {
                float y = s.delayed[c][i];

                state.bump[c] = state.bump[c] + (y - state.bump[c]) * block.k110;
                y = y + state.bump[c] * s.bumpAmount[i];
                m.bumped[c][i] = y;

                const One one;
                const auto a = hn::Set (one, std::abs (y));
                const auto envelope = state.envelope[c];
                const auto rising = hn::Add (envelope, hn::Mul (hn::Sub (a, envelope), hn::Set (one, block.k80)));
                const auto falling = hn::Add (envelope, hn::Mul (hn::Sub (a, envelope), hn::Set (one, block.k6)));
                state.envelope[c] = chooseAbove (a, envelope, rising, falling);
                m.level[c][i] = hn::GetLane (state.envelope[c]);
            }
        }

        // The hysteresis follower over one sample's sub-samples, in the reference engine's
        // arithmetic: the only sequential part of the saturation.
        template <int channels>
        void followSample (int i, SerialState& state) const
        {
            const float k = block.kHys;

            VELMOR_UNROLLED
            for (int p = 0; p < factor; ++p)
                for (int c = 0; c < channels; ++c)
                {
                    state.hysteresis[c] = state.hysteresis[c] + (s.direction[c][p][i] - state.hysteresis[c]) * k;
                    s.hysteresis[c][p][i] = state.hysteresis[c];
                }
        }

        // Make-up, DC blocker, hiss and wear low-pass of one sample of the chunk behind.
        template <int channels>
        void tapeOutSample (const Middle& m, const Late& l, int i, SerialState& state) const
        {
            for (int c = 0; c < channels; ++c)
            {
                const float y = m.decimated[c][i] * l.makeUp[i];

                const float blocked = (y - state.dcInput[c]) + TapeConstants::dcBlockerPole * state.dcOutput[c];
                state.dcInput[c] = y;
                state.dcOutput[c] = blocked;

                state.hiss[c] = state.hiss[c] + (l.hissNoise[c][i] - state.hiss[c]) * block.k2000;
                const float pre = state.hiss[c] * l.hissGain[i] + blocked;

                state.tone[c] = state.tone[c] + (pre - state.tone[c]) * l.kTone[i];
                s.wet[c][i] = state.tone[c];
            }
        }

        // Samples from..to of the three serial stages, those whose flags are set. The loop
        // makes new draws alongside: one per sample for the head stage, and one for the
        // tape-out stage in stereo.
        template <int channels, bool bump, bool follow, bool out>
        void serialLoop (Middle& bumpInto, const Middle& outFrom, const Late& outLate, int from, int to,
                         SerialState& state, Draws& random) const
        {
            for (int i = from; i < to; ++i)
            {
                if constexpr (bump)
                {
                    tapeInSample<channels> (bumpInto, i, state);
                    random.produce();
                }

                if constexpr (follow)
                {
                    followSample<channels> (i, state);
                    random.produce();
                    random.produce();
                }

                if constexpr (out)
                {
                    tapeOutSample<channels> (outFrom, outLate, i, state);

                    if constexpr (channels == 2)
                        random.produce();
                }
            }
        }

        // Step t's serial stages: chunk t + 1's head bump and envelope, chunk t's follower and
        // chunk t - 1's tape-out stage, side by side while all three have samples, then each
        // on its own. Only the last chunk of a block is shorter than the others.
        template <int channels>
        void serialStages (int t, int bumpLength, int followLength, int outLength)
        {
            auto state = loadSerialState();
            auto random = draws;
            Middle& bumpInto = middle (t + 1);
            const Middle& outFrom = middle (t + 1); // chunk t - 1's slot of the ring of two
            const Late& outLate = late (t + 2);     // and of the ring of three
            const int together =
                std::min ({ bumpLength > 0 ? bumpLength : chunkSize, followLength > 0 ? followLength : chunkSize,
                            outLength > 0 ? outLength : chunkSize });
            const bool b = bumpLength > 0, f = followLength > 0, o = outLength > 0;
            int done = 0;

            if (b && f && o)
            {
                serialLoop<channels, true, true, true> (bumpInto, outFrom, outLate, 0, together, state, random);
                done = together;
            }
            else if (b && f)
            {
                serialLoop<channels, true, true, false> (bumpInto, outFrom, outLate, 0, together, state, random);
                done = together;
            }
            else if (f && o)
            {
                serialLoop<channels, false, true, true> (bumpInto, outFrom, outLate, 0, together, state, random);
                done = together;
            }

            serialLoop<channels, true, false, false> (bumpInto, outFrom, outLate, b ? done : 0, bumpLength, state,
                                                      random);
            serialLoop<channels, false, true, false> (bumpInto, outFrom, outLate, f ? done : 0, followLength, state,
                                                      random);
            serialLoop<channels, false, false, true> (bumpInto, outFrom, outLate, o ? done : 0, outLength, state,
                                                      random);

            storeSerialState (state);
            draws = random;
        }

        // y * (1 / (envelope * compression + 1)), into the interpolator's input.
        void compress (int c, int n, int chunk)
        {
            auto& ch = e.channels[c];
            const auto& m = middle (chunk);
            const auto one = set (1.0f);

            for (int v = 0; v < vectorsFor (n); ++v)
            {
                const int i = v * lanes;
                const auto divisor = hn::Add (hn::Mul (load (m.level[c] + i), load (m.compression + i)), one);
                store (ch.compressed + upHistory + i, hn::Mul (load (m.bumped[c] + i), hn::Div (one, divisor)));
            }
        }

        // The four phases of the interpolator at `count` vectors from sample i (one or two, which
        // share each tap), newest tap first and unfused as in the reference engine, times the
        // drive gain.
        template <int count>
        void interpolateAt (int c, int i, const float* preGain)
        {
            const auto& ch = e.channels[c];
            V sums[count][factor];
            clear (sums);

            VELMOR_UNROLLED
            for (int k = 0; k < tapsPerPhase; ++k)
            {
                V u[count];

                VELMOR_UNROLLED
                for (int j = 0; j < count; ++j)
                {
                    const int at = upHistory + i + j * lanes - k;
                    u[j] = load (ch.compressed + at);
                }

                VELMOR_UNROLLED
                for (int p = 0; p < factor; ++p)
                {
                    const auto tap = tapOf (interpolation, k, p);

                    VELMOR_UNROLLED
                    for (int j = 0; j < count; ++j)
                        sums[j][p] = hn::Add (sums[j][p], hn::Mul (tap, u[j]));
                }

                for (auto& sum : sums)
                    stepTogether (sum);
            }

            VELMOR_UNROLLED
            for (int j = 0; j < count; ++j)
            {
                const int at = i + j * lanes;
                const auto gain = load (preGain + at);

                VELMOR_UNROLLED
                for (int p = 0; p < factor; ++p)
                {
                    const auto driven = hn::Mul (gain, sums[j][p]);
                    store (s.driven[c][p] + 1 + at, driven);

                    if constexpr (directionsFromRegisters)
                        sums[j][p] = driven;
                }
            }

            if constexpr (directionsFromRegisters)
            {
                // The sample before the first: the previous vector's newest, stored just
                // before at the same place and width (so forwarded), or the last chunk's.
                auto previous =
                    i == 0 ? set (e.channels[c].lastDriven) : load (s.driven[c][factor - 1] + 1 + i - lanes);

                VELMOR_UNROLLED
                for (int j = 0; j < count; ++j)
                {
                    const int at = i + j * lanes;
                    auto before = afterLastOf (previous, sums[j][factor - 1]);

                    VELMOR_UNROLLED
                    for (int p = 0; p < factor; ++p)
                    {
                        store (s.direction[c][p] + at, directionFrom (before, sums[j][p]));
                        before = sums[j][p];
                    }

                    previous = sums[j][factor - 1];
                }
            }
        }

        // The hysteresis direction of a driven sub-sample after another: +1 while the signal
        // rises (or holds), -1 while it falls.
        V directionFrom (V before, V now) const
        {
            return hn::IfThenElse (hn::Ge (hn::Sub (now, before), hn::Zero (d)), set (1.0f), set (-1.0f));
        }

        // On AVX-512 the interpolator takes the directions from its registers: reading its
        // newest phase back one sample later would load across two vectors just stored, which
        // the processor cannot forward. Lane k of the result is lane k - 1 of `newest`, lane 0
        // the last lane of `previous`.
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX3
        static constexpr bool directionsFromRegisters = true;

        static V afterLastOf (V previous, V newest)
        {
            return V { _mm512_castsi512_ps (_mm512_alignr_epi32 (_mm512_castps_si512 (newest.raw),
                                                                 _mm512_castps_si512 (previous.raw), lanes - 1)) };
        }
#else
        static constexpr bool directionsFromRegisters = false;

        static V afterLastOf (V previous, V)
        {
            return previous;
        }
#endif

        template <int count>
        void clear (V (&sums)[count][factor]) const
        {
            VELMOR_UNROLLED
            for (int j = 0; j < count; ++j)
                VELMOR_UNROLLED
            for (int p = 0; p < factor; ++p)
                sums[j][p] = hn::Zero (d);
        }

        // Calls step (std::integral_constant<int, 2>, i) for two vectors at a time from sample
        // i, and step (std::integral_constant<int, 1>, i) for an odd last one.
        template <typename Step>
        static void inPairs (int n, Step&& step)
        {
            const int vectors = vectorsFor (n);
            int v = 0;

            for (; v + 2 <= vectors; v += 2)
                step (std::integral_constant<int, 2> {}, v * lanes);

            if (v < vectors)
                step (std::integral_constant<int, 1> {}, v * lanes);
        }

        void interpolate (int c, int n, int chunk)
        {
            auto& ch = e.channels[c];
            const float* preGain = middle (chunk).preGain;
            inPairs (n, [&] (auto count, int i) { interpolateAt<decltype (count)::value> (c, i, preGain); });

            std::memmove (ch.compressed, ch.compressed + n, sizeof (float) * upHistory);
        }

        // The hysteresis direction of every sub-sample: +1 while the driven signal rises (or
        // holds), -1 while it falls.
        void directions (int c, int n)
        {
            auto& ch = e.channels[c];
            auto& driven = s.driven[c];
            driven[factor - 1][0] = ch.lastDriven;

            for (int v = 0; v < vectorsFor (n) && ! directionsFromRegisters; ++v)
            {
                const int i = v * lanes;
                auto before = load (driven[factor - 1] + i);

                VELMOR_UNROLLED
                for (int p = 0; p < factor; ++p)
                {
                    const auto now = load (driven[p] + 1 + i);
                    store (s.direction[c][p] + i, directionFrom (before, now));
                    before = now;
                }
            }

            ch.lastDriven = driven[factor - 1][n];
        }

        // tanh (driven + bias - h * amount) - bias, phase by phase.
        void saturate (int c, int n, int chunk)
        {
            auto& ch = e.channels[c];
            const auto& m = middle (chunk);

            for (int v = 0; v < vectorsFor (n); ++v)
            {
                const int i = v * lanes;
                const auto bias = load (m.bias + i);
                const auto amount = load (m.hysteresisAmount + i);

                V argument[factor];

                VELMOR_UNROLLED
                for (int p = 0; p < factor; ++p)
                {
                    const auto driven = load (s.driven[c][p] + 1 + i);
                    const auto state = load (s.hysteresis[c][p] + i);
                    argument[p] = hn::Sub (hn::Add (driven, bias), hn::Mul (state, amount));
                }

                hyperbolicTangents (d, argument);

                VELMOR_UNROLLED
                for (int p = 0; p < factor; ++p)
                    store (ch.saturated[p] + downHistory + i, hn::Sub (argument[p], bias));
            }
        }

        // Each output sample weighs the 16 newest samples' four phases (its own among them) by
        // the taps, for `count` vectors at once (which share each tap): vector j is channel
        // channel[j]'s from sample at[j].
        template <int count>
        void decimateAt (const int (&channel)[count], const int (&at)[count], Middle& m)
        {
            V sums[count][factor];
            clear (sums);

            // On SSE4 two phases at a time: a vector of a phase is read again four taps later,
            // by the next vector of the pair, and the two phases' inputs of those four taps
            // stay in registers, where four phases' would not. Elsewhere all four at once.
            constexpr int together = spreadTaps ? 2 : factor;

            VELMOR_UNROLLED
            for (int first = 0; first < factor; first += together)
                VELMOR_UNROLLED
            for (int r = 0; r < tapsPerPhase; ++r)
            {
                VELMOR_UNROLLED
                for (int p = first; p < first + together; ++p)
                {
                    const auto tap = tapOf (decimation, r, p);

                    VELMOR_UNROLLED
                    for (int j = 0; j < count; ++j)
                    {
                        const float* newest = e.channels[channel[j]].saturated[p] + downHistory + at[j] - r;
                        sums[j][p] = hn::MulAdd (tap, load (newest), sums[j][p]);
                    }
                }

                for (auto& sum : sums)
                    stepTogether (sum);
            }

            VELMOR_UNROLLED
            for (int j = 0; j < count; ++j)
                store (m.decimated[channel[j]] + at[j],
                       hn::Add (hn::Add (sums[j][0], sums[j][1]), hn::Add (sums[j][2], sums[j][3])));
        }

        // Both channels, two vectors at a time. In stereo an odd last vector of each channel is
        // done together with the other channel's: one vector alone is four chains of 16
        // dependent sums, too few to keep the processor busy, and a one-vector chunk's tape-out
        // stage waits for them. Then the newest 15 samples of each phase move to the front.
        void decimate (int n, int chunk)
        {
            Middle& m = middle (chunk);
            const int vectors = vectorsFor (n);
            const int pairs = vectors / 2;

            for (int c = 0; c < channelCount; ++c)
                for (int v = 0; v < 2 * pairs; v += 2)
                    decimateAt<2> ({ c, c }, { v * lanes, (v + 1) * lanes }, m);

            if (vectors % 2 != 0)
            {
                const int last = (vectors - 1) * lanes;

                if (channelCount == 2)
                    decimateAt<2> ({ 0, 1 }, { last, last }, m);
                else
                    decimateAt<1> ({ 0 }, { last }, m);
            }

            for (int c = 0; c < channelCount; ++c)
                for (auto& phase : e.channels[c].saturated)
                    std::memmove (phase, phase + n, sizeof (float) * downHistory);
        }

        // ((flutter * wet) * mix) + (1 - mix) * dry.
        V mixed (const Late& l, int c, int i) const
        {
            const auto mix = load (l.mix + i);
            const auto wet = hn::Mul (hn::Mul (load (l.flutterGain[c] + i), load (s.wet[c] + i)), mix);
            return hn::Add (wet, hn::Mul (hn::Sub (set (1.0f), mix), load (l.dry[c] + i)));
        }

        // The mixed output, written over the input.
        void output (int c, float* samples, int n, int chunk)
        {
            const auto& l = late (chunk);
            const int whole = n / lanes;
            auto squares = hn::Zero (d);

            for (int v = 0; v < whole; ++v)
            {
                const int i = v * lanes;
                const auto out = mixed (l, c, i);
                store (samples + i, out);
                squares = hn::MulAdd (out, out, squares);
            }

            outputSum += total (squares);

            if (whole * lanes < n)
            {
                store (s.out, mixed (l, c, whole * lanes));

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
        FastTapeKernel (engine, left, right, numSamples).run();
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
