// Cost of the faceplate window's repaints: what one meter tick costs (the meter's area:
// the faceplate blitted from its cache, then the meter drawn over it) against repainting the
// whole window, at the design size and at 1.5x.

#include "editor/VelmorEditor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
    struct EditorFixture
    {
        explicit EditorFixture (float scaleToUse)
            : scale (scaleToUse),
              target (juce::Image::RGB, juce::roundToInt (750 * scale), juce::roundToInt (480 * scale), true)
        {
            editor.setSize (target.getWidth(), target.getHeight());
            editor.vuOut.stopTimer();
            paint (editor.getLocalBounds()); // builds the cached faceplate
        }

        void paint (juce::Rectangle<int> area)
        {
            juce::Graphics g (target);
            g.reduceClipRegion (area);
            editor.paintEntireComponent (g, true);
        }

        // The update check of the frame goes to a closed port on this machine.
        static bool environmentSet;
        juce::ScopedJuceInitialiser_GUI juceRuntime;
        float scale;
        juce::Image target;
        VelmorProcessor processor;
        VelmorEditor editor { processor };
    };

    bool EditorFixture::environmentSet = []
    {
        const auto dir =
            juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velmor-bench-updates");
        setenv ("BRIMWOLD_UPDATE_FEED", "http://127.0.0.1:9/updates.json", 0);
        setenv ("BRIMWOLD_UPDATE_DIR", dir.getFullPathName().toRawUTF8(), 0);
        return true;
    }();

    void BM_MeterTickRepaint (benchmark::State& state)
    {
        EditorFixture fixture ((float) state.range (0) / 100.0f);
        auto& vu = fixture.editor.vuOut;
        const auto area = fixture.editor.getLocalArea (&vu, vu.getLocalBounds());

        float level = 0.0f;
        for (auto _ : state)
        {
            level = level > 0.9f ? 0.1f : level + 0.01f; // the needle moves every tick
            vu.level = level;
            fixture.paint (area);
            benchmark::DoNotOptimize (fixture.target.getPixelData());
        }
    }

    void BM_WholeWindowRepaint (benchmark::State& state)
    {
        EditorFixture fixture ((float) state.range (0) / 100.0f);
        for (auto _ : state)
        {
            fixture.paint (fixture.editor.getLocalBounds());
            benchmark::DoNotOptimize (fixture.target.getPixelData());
        }
    }
} // namespace

BENCHMARK (BM_MeterTickRepaint)->Arg (100)->Arg (150)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_WholeWindowRepaint)->Arg (100)->Arg (150)->Unit (benchmark::kMicrosecond);
