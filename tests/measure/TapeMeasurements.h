#pragma once

#include "engine/TapeControls.h"

#include <vector>

// Measurements of the tape engine with test signals, as a tape-deck reviewer would make them:
// the figures in docs/ are drawn from these numbers and the tests check the same numbers.
// Every run starts from a freshly prepared engine, so every result is reproducible.
namespace TapeMeasurements
{
    // The engine's controls, starting from a clean Chrome tape, and the rate to measure at.
    struct Settings : TapeControls
    {
        Settings()
        {
            wobble = 0.0f;
            wear = 0.0f;
            tapeType = 1;
        }

        double sampleRate = 48000.0;
    };

    struct Point
    {
        double x = 0.0, y = 0.0;
    };

    // Runs a mono signal through a freshly prepared engine in blocks of 512 samples.
    std::vector<float> process (const Settings& settings, std::vector<float> input);

    std::vector<float> sine (double sampleRate, double frequency, double peak, int numSamples);

    // Amplitude of the component at one frequency in samples [from, from + count), through a
    // Hann window (exact for a steady sine several cycles long).
    double toneAmplitude (const std::vector<float>& signal, int from, int count, double frequency, double sampleRate);

    // Logarithmically spaced frequencies from low to high, both included.
    std::vector<double> logSpaced (double low, double high, int count);

    // Gain in dB of the engine for a steady sine of the given peak level at each frequency.
    std::vector<Point> frequencyResponse (const Settings& settings, const std::vector<double>& frequencies,
                                          double peak);

    // The frequency above the reference frequency where the response has fallen 3 dB below its
    // level there (interpolated on a log axis); 0 if it never does within the response.
    double cutoffFrequency (const std::vector<Point>& response, double referenceFrequency);

    // Largest minus smallest gain in dB between two frequencies (both included).
    double ripple (const std::vector<Point>& response, double low, double high);

    // Total harmonic distortion of a 1 kHz sine at a peak level: the harmonics up to 20 kHz
    // against the fundamental, as a ratio.
    double totalHarmonicDistortion (const Settings& settings, double peak);

    // One period of a slow sine after it has settled: input and output side by side, the output
    // moved back by the chain's delay so that each pair belongs to the same moment.
    struct TransferLoop
    {
        std::vector<Point> rising, falling; // output against input while the input rises / falls
    };
    TransferLoop transferLoop (const Settings& settings, double frequency, double peak);

    // Mean vertical distance between the two branches of a loop for inputs within +-range.
    double loopWidth (const TransferLoop& loop, double range);

    // How far the output trails the input for a quiet tone at a frequency, in samples (from the
    // phase difference of two neighbouring tones).
    double delaySamples (const Settings& settings, double frequency);

    // Pitch deviation of a 3 kHz tone in percent over time (seconds), demodulated in steps of
    // 5 ms after the first second.
    std::vector<Point> pitchDeviation (const Settings& settings, double seconds);

    // Amplitude of the sine at one frequency that best fits a series over time (least squares).
    double sineComponent (const std::vector<Point>& series, double frequency);

    // Largest absolute value of the y coordinates.
    double peakOf (const std::vector<Point>& points);

    // RMS level of the output in dBFS with silence in (the hiss), after the first second.
    double hissLevelDb (const Settings& settings);

    // Level of the hiss in dBFS per third-octave band from 50 Hz to 20 kHz (band centres as x).
    std::vector<Point> hissSpectrum (const Settings& settings);

    double toDecibels (double ratio);
}
