#pragma once

// The factory presets as plain data, in the order hosts and the preset bar list them. The
// LV2 Turtle generator, the plug-ins' programs, the faceplate's preset bar and the renderer
// all read this table. Plain C++ on purpose: programs without JUCE include it too.

#include "model/ParameterTable.h"

#include <cstddef>

// A preset is a value per parameter, in the parameter table's order: a new parameter is a new
// column in every row.
struct FactoryPreset
{
    const char* name;
    float params[std::size (parameterTable)]; // plain values: percent, a choice's index
};

// Columns: Wobble, Wear, Mix, Tape Type (0 Ferric, 1 Chrome, 2 Metal), Drive.
inline constexpr FactoryPreset factoryPresets[] = {
    // The parameters' defaults, as a new instance starts.
    { "Default", { 25.0f, 30.0f, 100.0f, 0.0f, 0.0f } },
    // A good deck on fresh tape: barely moving, bright, the level untouched.
    { "Clean Deck", { 6.0f, 5.0f, 100.0f, 2.0f, 0.0f } },
    // Bus or mix glue: a touch of compression and roundness, blended in.
    { "Subtle Glue", { 4.0f, 20.0f, 55.0f, 1.0f, 25.0f } },
    // A warm master: chrome tape driven a little, no audible wobble.
    { "Warm Master", { 3.0f, 15.0f, 100.0f, 1.0f, 35.0f } },
    // The battery-powered portable: audible wow, dull top, hiss.
    { "Worn Portable", { 65.0f, 70.0f, 100.0f, 0.0f, 30.0f } },
    // Hazy, dark and hissy, for beats and pads.
    { "Lo-Fi Haze", { 50.0f, 85.0f, 100.0f, 0.0f, 45.0f } },
    // Pushed hard into the saturator, the metal tape keeps it bright.
    { "Hot Metal", { 12.0f, 25.0f, 100.0f, 2.0f, 85.0f } },
    // Chrome pushed until it crunches.
    { "Saturated Chrome", { 15.0f, 40.0f, 100.0f, 1.0f, 70.0f } },
    // The whole transport swaying: for pads and sound design.
    { "Seasick", { 100.0f, 40.0f, 100.0f, 0.0f, 10.0f } },
    // Heavy tape blended under the dry track, so the attack stays in front.
    { "Parallel Grit", { 20.0f, 60.0f, 40.0f, 0.0f, 100.0f } },
    // Everything worn out: a message tape played once too often.
    { "Answering Machine", { 45.0f, 100.0f, 100.0f, 0.0f, 70.0f } },
};

inline constexpr int numFactoryPresets = (int) std::size (factoryPresets);

// A preset's value for a parameter as a plain value (a choice's index), by parameter ID; 0 for
// an ID the table does not know.
constexpr float presetValue (const FactoryPreset& preset, const char* id)
{
    const auto* info = findParameterInfo (id);
    return info == nullptr ? 0.0f : preset.params[info - parameterTable];
}

// The factory preset of this name (exact, as listed), or null.
constexpr const FactoryPreset* findFactoryPreset (const char* name)
{
    for (const auto& preset : factoryPresets)
    {
        auto a = preset.name;
        auto b = name;

        while (*a != 0 && *a == *b)
        {
            ++a;
            ++b;
        }

        if (*a == *b)
            return &preset;
    }

    return nullptr;
}

// The first entry is what a new instance starts with. By index: a sanitizer build cannot
// compare addresses at compile time.
constexpr bool startsWithTheDefaults()
{
    for (std::size_t i = 0; i < std::size (parameterTable); ++i)
        if (factoryPresets[0].params[i] != parameterTable[i].defaultValue)
            return false;

    return true;
}

static_assert (startsWithTheDefaults(), "the first factory preset is the parameters' defaults");
