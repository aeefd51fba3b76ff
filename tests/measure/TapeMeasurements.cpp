/*
 * Runs the tape engine offline on synthetic signals and reduces its output to curves and single
 * figures: frequency response, distortion, delay, transfer loop, pitch deviation and hiss. Each
 * recording goes through process, which builds a new engine, so no state passes from one
 * measurement to the next. Single tones are read by correlation with a complex exponential, hiss
 * bands by averaged spectra, and the start of a recording is skipped before anything is measured.
 * Other functions take no recording but condense the curves, such as cutoffFrequency and
 * loopWidth, and rely on the order in which their points were produced.
 */
#include "tests/measure/TapeMeasurements.h"

#include "engine/ReferenceTapeEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <complex>

namespace TapeMeasurements
{
    namespace
    {
        constexpr double pi = 3.14159265358979323846;
        // The engine is prepared for this length, and process never hands it a longer block.
        constexpr int blockSize = 512;

        int samplesFor (const Settings& s, double seconds)
        {
            return (int) std::lround (seconds * s.sampleRate);
        }

        // Sum of x[n] e^{-j w n} over a range, with an optional Hann window.
        std::complex<double> correlate (const std::vector<float>& x, int from, int count, double frequency,
                                        double sampleRate, bool hann, double& windowSum)
        {
            // The window sum is reset here, so a caller may pass the same variable to several
            // calls. The range from to from + count must lie inside x, as nothing checks it.
            std::complex<double> sum;
            windowSum = 0.0;
            const double w = 2.0 * pi * frequency / sampleRate;

            for (int n = 0; n < count; ++n)
            {
                // The half-sample offset makes the window symmetric and keeps its ends above zero.
                // For count = 4 the weights are about 0.146, 0.854, 0.854 and 0.146, which sum to
                // 2, half the count.
                const double window = hann ? 0.5 - 0.5 * std::cos (2.0 * pi * (n + 0.5) / count) : 1.0;
                windowSum += window;
                // The exponent counts from sample 0 of the signal and not from the start of the
                // range, so phases refer to the signal's own time axis.
                sum += window * (double) x[(size_t) from + (size_t) n] * std::polar (1.0, -w * (from + n));
            }

            return sum;
        }

        // Phase of a tone in the output relative to the same tone at the input.
        double phaseShift (const Settings& settings, double frequency, double peak)
        {
            const int settle = samplesFor (settings, 0.5);
            const int count = samplesFor (settings, 0.5);
            const auto input = sine (settings.sampleRate, frequency, peak, settle + count);
            // The engine works on a copy, so input stays dry for the comparison below.
            const auto output = process (settings, input);
            double windowSum = 0.0;
            const auto in = correlate (input, settle, count, frequency, settings.sampleRate, true, windowSum);
            const auto out = correlate (output, settle, count, frequency, settings.sampleRate, true, windowSum);
            // Dividing cancels the tone's own phase and the window's scale. The result lies
            // between -pi and pi, so whole turns are lost here and delaySamples has to restore
            // them.
            return std::arg (out / in);
        }

        // In-place forward radix-2 transform without scaling. The size must be a power of two,
        // because both the reordering and the doubling of length depend on it.
        void fft (std::vector<std::complex<double>>& data)
        {
            const size_t n = data.size();

            // Puts the data in bit-reversed order, with j as a counter that carries from the top
            // bit downwards. For n = 8, j runs through 4, 2, 6, 1, 5, 3, 7 while i runs from 1 to
            // 7.
            for (size_t i = 1, j = 0; i < n; ++i)
            {
                size_t bit = n >> 1;
                for (; (j & bit) != 0; bit >>= 1)
                    j ^= bit;
                j ^= bit;
                // Swapping only when i is below j handles each pair once; without the test the
                // second visit would undo the first.
                if (i < j)
                    std::swap (data[i], data[j]);
            }

            for (size_t length = 2; length <= n; length <<= 1)
            {
                const auto step = std::polar (1.0, -2.0 * pi / (double) length);
                for (size_t start = 0; start < n; start += length)
                {
                    // Restarting the factor in each block limits the rounding error that repeated
                    // multiplication builds up.
                    std::complex<double> twiddle (1.0);
                    for (size_t k = 0; k < length / 2; ++k)
                    {
                        // Both values are copied first, since the next two lines overwrite the
                        // places they came from.
                        const auto a = data[start + k];
                        const auto b = data[start + k + length / 2] * twiddle;
                        data[start + k] = a + b;
                        data[start + k + length / 2] = a - b;
                        twiddle *= step;
                    }
                }
            }
        }

        // Power spectral density (full scale squared per Hz) by averaging Hann-windowed frames
        // that overlap by half.
        std::vector<double> powerSpectralDensity (const std::vector<float>& x, int from, size_t frameSize,
                                                  double sampleRate)
        {
            // One-sided spectrum: bin 0 is DC and the last bin is half the sample rate.
            std::vector<double> psd (frameSize / 2 + 1, 0.0);
            std::vector<double> window (frameSize);
            double windowPower = 0.0;

            for (size_t n = 0; n < frameSize; ++n)
            {
                // This window divides by the full frame size, so it is periodic, unlike the one in
                // correlate. Its squares sum to 3/8 of the size, 12288 for a frame of 32768, and
                // the division at the end removes that gain.
                window[n] = 0.5 - 0.5 * std::cos (2.0 * pi * (double) n / (double) frameSize);
                windowPower += window[n] * window[n];
            }

            int frames = 0;
            std::vector<std::complex<double>> buffer (frameSize);

            // A remainder shorter than a frame is left out. Four seconds at 48 kHz, 192000
            // samples, give 10 frames of 32768.
            for (size_t start = (size_t) from; start + frameSize <= x.size(); start += frameSize / 2, ++frames)
            {
                for (size_t n = 0; n < frameSize; ++n)
                    buffer[n] = window[n] * (double) x[start + n];

                fft (buffer);

                // Doubling adds the power of the mirrored negative frequencies. DC and the top bin
                // have no mirror image and count once.
                for (size_t k = 0; k < psd.size(); ++k)
                    psd[k] += std::norm (buffer[k]) * ((k == 0 || k == frameSize / 2) ? 1.0 : 2.0);
            }

            // With a signal too short for one frame the divisor stays above zero and the densities
            // stay 0.
            for (auto& p : psd)
                p /= std::max (frames, 1) * windowPower * sampleRate;

            return psd;
        }

        // Five seconds of silence go in, so what comes out is the engine's own noise. Both callers
        // drop the first second.
        std::vector<float> hissRecording (const Settings& settings)
        {
            return process (settings, std::vector<float> ((size_t) samplesFor (settings, 5.0), 0.0f));
        }
    }

    // The input is taken by value, overwritten block by block and returned, so the caller's signal
    // is unchanged and the output has the same length. The last block may be shorter: 1000 samples
    // go through as 512 and 488.
    std::vector<float> process (const Settings& settings, std::vector<float> input)
    {
        // Flushes denormal numbers to zero until the function returns; decaying filter states can
        // otherwise slow the processing greatly.
        const juce::ScopedNoDenormals noDenormals;
        ReferenceTapeEngine engine;
        engine.prepare (settings.sampleRate, blockSize);
        engine.controls() = settings.controls();

        for (size_t start = 0; start < input.size(); start += blockSize)
            engine.process (input.data() + start, nullptr, (int) std::min<size_t> (blockSize, input.size() - start));

        return input;
    }

    // The tone starts at phase zero on sample 0. transferLoop relies on this when it recomputes
    // the input from a formula.
    std::vector<float> sine (double sampleRate, double frequency, double peak, int numSamples)
    {
        std::vector<float> out ((size_t) numSamples);
        for (int n = 0; n < numSamples; ++n)
            out[(size_t) n] = (float) (peak * std::sin (2.0 * pi * frequency * n / sampleRate));
        return out;
    }

    double toneAmplitude (const std::vector<float>& signal, int from, int count, double frequency, double sampleRate)
    {
        double windowSum = 0.0;
        const auto c = correlate (signal, from, count, frequency, sampleRate, true, windowSum);
        // A sine of amplitude A correlates to A / 2 times the window sum, hence the factor of 2.
        return 2.0 * std::abs (c) / windowSum;
    }

    // Both ends are included: 10 to 1000 with count 3 gives 10, 100 and 1000. The count must be at
    // least 2, because the exponent divides by count - 1.
    std::vector<double> logSpaced (double low, double high, int count)
    {
        std::vector<double> out;
        out.reserve ((size_t) count);
        for (int i = 0; i < count; ++i)
            out.push_back (low * std::pow (high / low, (double) i / (count - 1)));
        return out;
    }

    double toDecibels (double ratio)
    {
        // The floor keeps a ratio of zero finite, at -240 dB.
        return 20.0 * std::log10 (std::max (ratio, 1.0e-12));
    }

    std::vector<Point> frequencyResponse (const Settings& settings, const std::vector<double>& frequencies, double peak)
    {
        std::vector<Point> out;

        for (const auto f : frequencies)
        {
            // Long enough for the low-frequency filters to settle and for 20 cycles to be measured.
            const int settle = std::max (samplesFor (settings, 0.4), (int) (20.0 * settings.sampleRate / f));
            // The 20 cycles take over below 100 Hz here, and below 50 Hz for the settling time. At
            // 20 Hz and 48 kHz both lengths are 48000 samples.
            const int count = std::max (samplesFor (settings, 0.2), (int) (20.0 * settings.sampleRate / f));
            const auto output = process (settings, sine (settings.sampleRate, f, peak, settle + count));
            out.push_back ({ f, toDecibels (toneAmplitude (output, settle, count, f, settings.sampleRate) / peak) });
        }

        return out;
    }

    // Starts at the point nearest the reference on a logarithmic scale and walks upwards to the
    // first one at least 3 dB lower. The response must not be empty and must rise in frequency. If
    // the level never falls that far, the result is 0.
    double cutoffFrequency (const std::vector<Point>& response, double referenceFrequency)
    {
        auto reference = std::min_element (response.begin(), response.end(),
                                           [referenceFrequency] (const Point& a, const Point& b) {
                                               return std::abs (std::log (a.x / referenceFrequency)) <
                                                      std::abs (std::log (b.x / referenceFrequency));
                                           });

        const double target = reference->y - 3.0;

        for (auto it = reference; it + 1 != response.end(); ++it)
        {
            const auto next = it + 1;
            if (next->y <= target)
            {
                // Interpolates on logarithmic frequency. With a target of -3 dB, 10 kHz at -2 dB
                // and 20 kHz at -4 dB, t is 0.5 and the cutoff about 14142 Hz. The divisor is
                // positive, since the current point is still above the target and the next is not.
                const double t = (it->y - target) / (it->y - next->y);
                return std::exp (std::log (it->x) + t * (std::log (next->x) - std::log (it->x)));
            }
        }

        return 0.0;
    }

    double ripple (const std::vector<Point>& response, double low, double high)
    {
        double lowest = 1.0e9, highest = -1.0e9;

        for (const auto& p : response)
        {
            // The 0.1 % margin keeps points at the band's edges that rounding in logSpaced has
            // moved slightly outside. At least one point must fall in the band, or the start
            // values remain.
            if (p.x >= low * 0.999 && p.x <= high * 1.001)
            {
                lowest = std::min (lowest, p.y);
                highest = std::max (highest, p.y);
            }
        }

        return highest - lowest;
    }

    double totalHarmonicDistortion (const Settings& settings, double peak)
    {
        constexpr double fundamental = 1000.0;
        // 0.2 s holds a whole number of cycles of every harmonic, so a plain sum separates them.
        const int settle = samplesFor (settings, 0.5);
        const int count = samplesFor (settings, 0.2);
        const auto output = process (settings, sine (settings.sampleRate, fundamental, peak, settle + count));

        double windowSum = 0.0;
        const double f1 =
            std::abs (correlate (output, settle, count, fundamental, settings.sampleRate, false, windowSum));
        double harmonics = 0.0;

        // Stops at 20 kHz or 0.45 of the sample rate, whichever is lower: the 20th harmonic at 48
        // kHz, the 19th at 44.1 kHz.
        for (int k = 2; k * fundamental <= std::min (20000.0, 0.45 * settings.sampleRate); ++k)
            harmonics +=
                std::norm (correlate (output, settle, count, k * fundamental, settings.sampleRate, false, windowSum));

        // Harmonics add as powers. The result is a ratio, so 0.01 means 1 %, and the unscaled sums
        // need no correction because their common factor cancels.
        return std::sqrt (harmonics) / f1;
    }

    // Group delay around the frequency, from the phases of two quiet tones 20 Hz below and above
    // it.
    double delaySamples (const Settings& settings, double frequency)
    {
        constexpr double step = 20.0;
        double difference =
            phaseShift (settings, frequency + step, 0.01) - phaseShift (settings, frequency - step, 0.01);

        // Each phase is known only within one turn, so their difference is brought back to between
        // -pi and pi.
        while (difference > pi)
            difference -= 2.0 * pi;
        while (difference < -pi)
            difference += 2.0 * pi;

        // The phase falls by the delay times the angular frequency step; whole turns beyond the
        // first are supplied by the nominal 8 ms of the tape path.
        const double w = 2.0 * pi * 2.0 * step / settings.sampleRate;
        const double nominal = 0.008 * settings.sampleRate;
        // A whole turn of phase difference is worth sampleRate / 40 samples, 1200 at 48 kHz.
        const double turn = 2.0 * pi / w;
        double delay = -difference / w;
        // Chooses the candidate nearest the nominal delay. At 48 kHz a true delay of 700 samples
        // first reads as -500; with a nominal 384 one turn is added and 700 comes back. This holds
        // while the true delay is within half a turn, 12.5 ms, of the nominal.
        delay += turn * std::round ((nominal - delay) / turn);
        return delay;
    }

    // Pairs each output sample of the last period with the input that caused it, split by whether
    // that input was rising or falling.
    TransferLoop transferLoop (const Settings& settings, double frequency, double peak)
    {
        // The delay is measured at 1 kHz with wear and wobble at zero, so the alignment does not
        // depend on them and any shift they add stays visible in the loop.
        Settings reference = settings;
        reference.wear = 0.0f;
        reference.wobble = 0.0f;
        const double delay = delaySamples (reference, 1000.0);

        // One second to settle, plus a period rounded up so that the last period starts after that
        // second.
        const int total = samplesFor (settings, 1.0) + (int) std::ceil (settings.sampleRate / frequency);
        const auto output = process (settings, sine (settings.sampleRate, frequency, peak, total));
        const int period = (int) std::lround (settings.sampleRate / frequency);
        const double w = 2.0 * pi * frequency / settings.sampleRate;

        TransferLoop loop;
        for (int n = total - period; n < total; ++n)
        {
            // The delay is usually not a whole number of samples, so the delayed input is computed
            // and not looked up. The cosine of this phase gives the direction of the input.
            const double phase = w * (n - delay);
            const Point p { peak * std::sin (phase), (double) output[(size_t) n] };
            (std::cos (phase) >= 0.0 ? loop.rising : loop.falling).push_back (p);
        }

        // The period begins at an arbitrary phase, so a branch may be collected in two pieces.
        // loopWidth searches the falling branch by bisection and needs it in ascending order.
        auto byInput = [] (const Point& a, const Point& b) { return a.x < b.x; };
        std::sort (loop.rising.begin(), loop.rising.end(), byInput);
        std::sort (loop.falling.begin(), loop.falling.end(), byInput);
        return loop;
    }

    double loopWidth (const TransferLoop& loop, double range)
    {
        // The falling branch, interpolated at each input of the rising one.
        auto fallingAt = [&loop] (double x)
        {
            const auto& f = loop.falling;
            auto upper = std::lower_bound (f.begin(), f.end(), x, [] (const Point& p, double v) { return p.x < v; });
            // Inputs outside the falling branch take its end value; this test also ensures that
            // upper - 1 exists.
            if (upper == f.begin())
                return upper->y;
            if (upper == f.end())
                return f.back().y;
            const auto lower = upper - 1;
            // Between (0.2, 0.1) and (0.4, 0.3), an input of 0.25 gives t = 0.25 and an output of
            // 0.15.
            const double t = upper->x > lower->x ? (x - lower->x) / (upper->x - lower->x) : 0.0;
            return lower->y + t * (upper->y - lower->y);
        };

        double sum = 0.0;
        int count = 0;
        for (const auto& p : loop.rising)
        {
            // The check for an empty falling branch must come before fallingAt, which dereferences
            // its iterators. With no usable point the width is 0.
            if (std::abs (p.x) <= range && ! loop.falling.empty())
            {
                sum += std::abs (p.y - fallingAt (p.x));
                ++count;
            }
        }

        return count > 0 ? sum / count : 0.0;
    }

    std::vector<Point> pitchDeviation (const Settings& settings, double seconds)
    {
        constexpr double tone = 3000.0;
        const double fs = settings.sampleRate;
        const int total = samplesFor (settings, seconds + 1.0);
        const auto output = process (settings, sine (fs, tone, 0.5, total));

        // Down to baseband, then two 10 ms moving averages: their nulls at every multiple of
        // 100 Hz remove the image at twice the tone, and they smooth the sample-rate jitter.
        std::vector<std::complex<double>> baseband ((size_t) total);
        // Shifts the tone to 0 Hz, so that a pitch deviation remains as a slow rotation of the
        // complex value.
        for (int n = 0; n < total; ++n)
            baseband[(size_t) n] = (double) output[(size_t) n] * std::polar (1.0, -2.0 * pi * tone * n / fs);

        const int length = (int) std::lround (fs / 100.0);
        for (int pass = 0; pass < 2; ++pass)
        {
            std::vector<std::complex<double>> smoothed (baseband.size());
            std::complex<double> sum;
            for (size_t n = 0; n < baseband.size(); ++n)
            {
                // A running sum makes each average cheap at any length. It looks only backwards,
                // so the two passes delay the result by length - 1 samples, about 10 ms, which the
                // output times do not correct.
                sum += baseband[n];
                if (n >= (size_t) length)
                    sum -= baseband[n - (size_t) length];
                smoothed[n] = sum / (double) length;
            }
            baseband.swap (smoothed);
        }

        // The phase, unwrapped sample by sample (the baseband turns far less than half a turn per
        // sample), and its slope over 10 ms. Before the tone arrives there is no phase to follow.
        std::vector<double> phase (baseband.size());
        for (size_t n = 1; n < baseband.size(); ++n)
        {
            // The angle of this product is the phase step from the previous sample.
            const auto turn = baseband[n] * std::conj (baseband[n - 1]);
            phase[n] = phase[n - 1] + (std::norm (turn) > 0.0 ? std::arg (turn) : 0.0);
        }

        std::vector<Point> out;
        // Points are 5 ms apart, and each slope spans 5 ms on either side of its point.
        const int step = (int) std::lround (fs * 0.005);
        const int span = step;

        // Starting a second in skips the settling and keeps n - span from going negative. That
        // moment becomes time 0 in the result.
        for (int n = samplesFor (settings, 1.0); n + span < total; n += step)
        {
            const double slope = (phase[(size_t) n + (size_t) span] - phase[(size_t) (n - span)]) / (2.0 * span);
            // Radians per sample become hertz: at 48 kHz a slope of 0.003927 is 30 Hz, so 3030 Hz,
            // which is reported as 1 %.
            const double frequency = tone + slope / (2.0 * pi) * fs;
            out.push_back ({ (double) n / fs - 1.0, (frequency / tone - 1.0) * 100.0 });
        }

        return out;
    }

    // Amplitude of one sine in a series. Fitting a constant as well keeps an offset out of the
    // result, and the series need not hold whole cycles.
    double sineComponent (const std::vector<Point>& series, double frequency)
    {
        // Least squares on sine, cosine and a constant: the normal equations, solved directly.
        double m[3][4] = {};
        for (const auto& p : series)
        {
            const double basis[3] { std::sin (2.0 * pi * frequency * p.x), std::cos (2.0 * pi * frequency * p.x), 1.0 };
            for (int r = 0; r < 3; ++r)
            {
                for (int c = 0; c < 3; ++c)
                    m[r][c] += basis[r] * basis[c];
                m[r][3] += basis[r] * p.y;
            }
        }

        // Clears each column above and below its pivot, so that only the diagonal and the
        // right-hand side remain. A zero pivot is skipped, and an empty series gives 0.
        for (int pivot = 0; pivot < 3; ++pivot)
            for (int r = 0; r < 3; ++r)
                if (r != pivot && m[pivot][pivot] != 0.0)
                {
                    // The factor is kept in a variable because the loop below changes m[r][pivot]
                    // itself.
                    const double factor = m[r][pivot] / m[pivot][pivot];
                    for (int c = 0; c < 4; ++c)
                        m[r][c] -= factor * m[pivot][c];
                }

        const double a = m[0][0] != 0.0 ? m[0][3] / m[0][0] : 0.0;
        const double b = m[1][1] != 0.0 ? m[1][3] / m[1][1] : 0.0;
        // Combining both parts makes the amplitude independent of phase: 3 and 4 give 5.
        return std::hypot (a, b);
    }

    double peakOf (const std::vector<Point>& points)
    {
        double peak = 0.0;
        for (const auto& p : points)
            peak = std::max (peak, std::abs (p.y));
        return peak;
    }

    double hissLevelDb (const Settings& settings)
    {
        const auto output = hissRecording (settings);
        double sum = 0.0;
        const size_t from = (size_t) samplesFor (settings, 1.0);

        for (size_t n = from; n < output.size(); ++n)
            sum += (double) output[n] * output[n];

        // Mean square after the first second, in decibels. The floor on power matches the -240 dB
        // of toDecibels.
        return 10.0 * std::log10 (std::max (sum / (double) (output.size() - from), 1.0e-24));
    }

    std::vector<Point> hissSpectrum (const Settings& settings)
    {
        constexpr size_t frameSize = 32768; // bins of 1.5 Hz: several in even the lowest band
        const auto output = hissRecording (settings);
        const auto psd = powerSpectralDensity (output, samplesFor (settings, 1.0), frameSize, settings.sampleRate);
        const double binWidth = settings.sampleRate / (double) frameSize;

        std::vector<Point> bands;
        // Centres run from about 50 Hz to 20 kHz in steps of a tenth of a decade.
        for (int k = 17; k <= 43; ++k)
        {
            const double centre = std::pow (10.0, k / 10.0);
            // The edges lie a sixth of an octave either side: 891 to 1122 Hz around 1000 Hz.
            const double low = centre * std::pow (2.0, -1.0 / 6.0);
            const double high = centre * std::pow (2.0, 1.0 / 6.0);
            double power = 0.0;

            for (size_t bin = 1; bin < psd.size(); ++bin)
            {
                const double f = (double) bin * binWidth;
                // Multiplying by the bin width turns density back into power, so a band's level
                // does not depend on the frame size. Bin 0 is left out, which excludes DC.
                if (f >= low && f < high)
                    power += psd[bin] * binWidth;
            }

            bands.push_back ({ centre, 10.0 * std::log10 (std::max (power, 1.0e-24)) });
        }

        return bands;
    }
}
