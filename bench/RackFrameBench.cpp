// Cost of the rack frame: building its cache (the whole frame art, once per scale change)
// against an ordinary repaint (one image blit), at the design size and at 1.5x.

#include "kit/RackPanel.h"
#include "velmor/Version.h"

#include <benchmark/benchmark.h>

namespace
{
    void paintRack (RackPanel& rack, juce::Image& target, float scale)
    {
        juce::Graphics g (target);
        // The panel keeps its 750 by 480 layout and the transform enlarges the drawing: at 1.5 it
        // fills a 1125 by 720 image.
        g.addTransform (juce::AffineTransform::scale (scale));
        rack.paint (g);
    }

    void BM_RackFrameCacheBuild (benchmark::State& state)
    {
        // Benchmark arguments are integers, so the scale travels as a percentage: 150 becomes 1.5.
        const auto scale = (float) state.range (0) / 100.0f;
        RackPanel rack ("Velmor", "CASSETTE EMULATOR", VelmorProduct::version, RackTheme {});
        rack.setBounds (0, 0, 750, 480);
        juce::Image target (juce::Image::RGB, juce::roundToInt (750 * scale), juce::roundToInt (480 * scale), false);

        for (auto _ : state)
        {
            // Emptied on every pass; otherwise only the first pass would build the frame and the
            // rest would measure the blit.
            rack.cache = {};
            paintRack (rack, target, scale);
            benchmark::DoNotOptimize (target.getPixelData());
        }
    }

    void BM_RackFrameCachedRepaint (benchmark::State& state)
    {
        const auto scale = (float) state.range (0) / 100.0f;
        RackPanel rack ("Velmor", "CASSETTE EMULATOR", VelmorProduct::version, RackTheme {});
        rack.setBounds (0, 0, 750, 480);
        juce::Image target (juce::Image::RGB, juce::roundToInt (750 * scale), juce::roundToInt (480 * scale), false);
        // This untimed paint fills the cache, so the loop measures repaints alone.
        paintRack (rack, target, scale);

        for (auto _ : state)
        {
            paintRack (rack, target, scale);
            benchmark::DoNotOptimize (target.getPixelData());
        }
    }
} // namespace

// The two report in different units: 1 ms here equals 1000 µs in the cached figure.
BENCHMARK (BM_RackFrameCacheBuild)->Arg (100)->Arg (150)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_RackFrameCachedRepaint)->Arg (100)->Arg (150)->Unit (benchmark::kMicrosecond);
